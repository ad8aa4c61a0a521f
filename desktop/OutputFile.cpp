/*
 * Opens the files named on the command line, writes them and keeps a run-wide list of those that
 * failed. open() resolves links, looks at what sits at the target and picks one of two ways: a
 * descriptor on the target itself, or a temporary file beside it. write() sends bytes to that
 * descriptor, and close() settles the outcome, moving a temporary file into place or deleting it.
 * The first failure sets failed_, which turns later writes into no-ops and makes close() return
 * false. Failures go into one static list shared by all instances, without a lock.
 */
#include "desktop/OutputFile.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// At 40 links the loop in followLinks() still succeeds, since its 41st pass only has to find
// something that is not a link; a chain of 41 fails.
constexpr int kMaxLinks = 40;  // as the kernel allows when it follows links itself

std::vector<OutputFile::Failure>& failureList() {
    static std::vector<OutputFile::Failure> list;
    return list;
}

// Follows symbolic links to the name that is finally written: a link to a link to a device ends
// at the device. A link to nothing ends at the name it points to, which is then made.
bool followLinks(std::string path, std::string& target, std::string& reason) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        // A failed lstat also ends the walk with success: the name may not exist yet, and any
        // other trouble shows up when it is opened.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        char buffer[PATH_MAX];
        // readlink adds no terminating zero, so the string is built from the returned length.
        ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (n < 0) {
            reason = std::strerror(errno);
            return false;
        }
        std::string next(buffer, static_cast<std::size_t>(n));
        // A relative link counts from the folder that holds the link, not from the working
        // directory: out/a.json pointing to b.json leads to out/b.json.
        path = next.front() == '/' ? next : eng::FileUtils::parentOf(path) + "/" + next;
    }
    reason = std::strerror(ELOOP);
    return false;
}

}  // namespace

// ---------------------------------------------------------------- opening

std::unique_ptr<OutputFile> OutputFile::open(const std::string& what, const std::string& path, Mode mode) {
    std::unique_ptr<OutputFile> file(new OutputFile(what, path));
    std::string reason;
    if (path.empty() || path.back() == '/') {
        file->fail("not a file name");
        return nullptr;
    }
    if (!followLinks(path, file->target_, reason)) {
        file->fail(reason);
        return nullptr;
    }
    const std::string& target = file->target_;
    struct stat st {};
    // Links are already resolved, so this describes the thing that will be written. When it fails,
    // the file is treated as new and the opening below finds the real reason.
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        file->fail("a folder is in its place");
        return nullptr;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device, a pipe or a socket: written into, never truncated or replaced.
        file->fd_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } else if (mode == Mode::AsItGoes) {
        // The old content is gone from this point, even if nothing is written afterwards.
        file->fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
    } else {
        // The temporary file must share the target's folder, because rename() cannot cross file
        // systems. mkstemp replaces the six X in the string itself, so temporary_ then holds the
        // real name.
        file->temporary_ =
            eng::FileUtils::parentOf(target) + "/." + eng::FileUtils::baseNameOf(target) + ".tmpXXXXXX";
        file->fd_ = ::mkstemp(file->temporary_.data());
        if (file->fd_ < 0) {
            file->temporary_.clear();
        } else {
            // The replacement keeps the permissions and the owner the old file had.
            ::fchmod(file->fd_, exists ? (st.st_mode & 07777) : 0644);
            // Only root may hand a file to another owner, so other users skip the call.
            if (exists && ::geteuid() == 0 && ::fchown(file->fd_, st.st_uid, st.st_gid) != 0) {
                // a file system without owners: the new file is ours, which is no loss
            }
        }
    }
    if (file->fd_ < 0) {
        file->fail(std::strerror(errno));
        return nullptr;
    }
    return file;
}

OutputFile::~OutputFile() {
    // Closing here also puts a replacement in place if no write failed, with whatever was written
    // so far.
    if (fd_ >= 0) close();
}

// ---------------------------------------------------------------- writing

bool OutputFile::write(const void* data, std::size_t size) {
    if (failed_ || fd_ < 0) return false;
    int error = 0;
    if (!eng::FileUtils::writeAll(fd_, data, size, error)) {
        fail(std::strerror(error));
        return false;
    }
    return true;
}

// The order matters: the bytes are synced before the rename, so that a crash cannot leave the new
// name on missing content, and the rename waits for a successful close. After any failure the
// temporary file is removed and the old target stays. A second call finds fd_ at -1 and repeats
// the first result.
bool OutputFile::close() {
    if (fd_ < 0) return !failed_;
    if (!failed_ && !temporary_.empty() && ::fsync(fd_) != 0) fail(std::strerror(errno));
    if (::close(fd_) != 0 && !failed_) fail(std::strerror(errno));
    fd_ = -1;
    if (temporary_.empty()) return !failed_;
    if (!failed_ && ::rename(temporary_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
    if (failed_) ::unlink(temporary_.c_str());
    temporary_.clear();
    return !failed_;
}

bool OutputFile::writeWhole(const std::string& what, const std::string& path, std::string_view bytes) {
    std::unique_ptr<OutputFile> file = open(what, path);
    if (!file) return false;
    // The result can be ignored, as close() returns false after a failed write.
    file->write(bytes);
    return file->close();
}

bool OutputFile::writeScreenshot(const std::string& path, const std::optional<std::vector<uint8_t>>& png) {
    if (!png) {
        reportFailure("--screenshot", path, "the picture could not be encoded");
        return false;
    }
    return writeWhole("--screenshot", path,
                      std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

// Later errors usually follow from the first, so only that one is logged and listed.
void OutputFile::fail(const std::string& reason) {
    if (failed_) return;
    failed_ = true;
    reportFailure(what_, path_, reason);
}

// ---------------------------------------------------------------- failures of the run

void OutputFile::reportFailure(const std::string& what, const std::string& path, const std::string& reason) {
    ENG_LOG("%s: '%s' cannot be written: %s", what.c_str(), path.c_str(), reason.c_str());
    failureList().push_back({what, path, reason});
}

const std::vector<OutputFile::Failure>& OutputFile::failures() { return failureList(); }

void OutputFile::clearFailures() { failureList().clear(); }
