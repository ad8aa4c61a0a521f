/*
 * Resolves asset names to paths, reads whole files with a size cap, and replaces files through a
 * temporary and a rename. Lookups walk the search paths in order, while the writable directory is
 * chosen on first use unless setWritablePath came earlier. Both kinds of directory are stored with
 * a trailing slash, so callers can append a name directly. Failures are mostly logged here and
 * returned as false, an empty string or nullopt, not thrown.
 */
#include "engine/FileUtils.h"

#include "engine/AppName.h"
#include "engine/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// An empty path stays empty: turning it into "/" would make a relative search entry point at the
// root.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils files;
    return files;
}

// Purely textual, the disk is not consulted: "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt"
// gives ".". A trailing slash counts as a separator, so "a/b/" gives "a/b".
std::string FileUtils::parentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A path ending in "/" yields an empty name, which is why writeBytes turns such paths away first.
std::string FileUtils::baseNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `error` is set only when the result is false. A size of 0 succeeds without calling write at all.
bool FileUtils::writeAll(int fd, const void* data, std::size_t size, int& error) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            // A signal arrived before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (written == 0) {  // no progress and no reason: treat as a full disk rather than spin
            error = ENOSPC;
            return false;
        }
        // After a short write, say 3000 of 8000 bytes, the next round starts at byte 3000 with
        // 5000 left.
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// --- writable directory

std::string FileUtils::defaultWritablePath() {
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return withTrailingSlash(data) + AppName::get() + "/";
    if (const char* home = std::getenv("HOME"); home && *home)
        return withTrailingSlash(home) + ".local/share/" + AppName::get() + "/";
    // With neither variable usable, the data goes below the current working directory.
    return std::string("./") + AppName::get() + "-data/";
}

// The member is assigned only after the directory exists, so a refused path leaves the earlier one
// in force.
bool FileUtils::setWritablePath(const std::string& directory) {
    if (directory.empty()) {
        ENG_LOG("FileUtils: an empty writable path is refused; keeping \"%s\"", writablePath_.c_str());
        return false;
    }
    std::string path = withTrailingSlash(directory);
    if (!createDirectory(path)) {
        ENG_LOG("FileUtils: writable path \"%s\" cannot be created; keeping \"%s\"", path.c_str(),
                writablePath_.c_str());
        return false;
    }
    writablePath_ = path;
    return true;
}

// The default is chosen once and kept even if its directory could not be created; later calls
// return the same path without trying again.
std::string FileUtils::getWritablePath() {
    if (writablePath_.empty()) {
        std::string path = defaultWritablePath();
        if (!createDirectory(path)) ENG_LOG("FileUtils: writable path \"%s\" cannot be created", path.c_str());
        writablePath_ = path;
    }
    return writablePath_;
}

// --- asset lookup

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const std::string& path : paths) searchPaths_.push_back(withTrailingSlash(path));
}

// A front entry is searched before all present ones, so its files hide equally named files further
// back.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string entry = withTrailingSlash(path);
    if (front) searchPaths_.insert(searchPaths_.begin(), entry);
    else searchPaths_.push_back(entry);
}

// The first directory holding a regular file of that name wins. With "hd/" before "sd/", "a.png"
// resolves to "hd/a.png" if both have it.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    // An absolute name bypasses the search paths; prefixing a directory would produce a different
    // file.
    if (filename.front() == '/') return isFileExist(filename) ? filename : "";
    for (const std::string& directory : searchPaths_) {
        std::string candidate = directory + filename;
        if (isFileExist(candidate)) return candidate;
    }
    // As a last resort the name is taken as it stands, relative to the working directory.
    return isFileExist(filename) ? filename : "";
}

// --- queries

bool FileUtils::isFileExist(const std::string& path) const {
    // stat follows symbolic links, so a link to a regular file counts as a file.
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    if (isDirectoryExist(path)) return true;
    // Each missing ancestor in turn, so a fresh install can point at a deep path.
    std::size_t from = path.front() == '/' ? 1 : 0;
    // For "/a/b/" the prefixes tried are "/a", "/a/b" and "/a/b/". The `<=` lets a path without a
    // final slash still have its last component made.
    while (from <= path.size()) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        std::string prefix = path.substr(0, slash);
        // EEXIST is the normal answer for ancestors already there, and also covers another process
        // creating the same directory meanwhile.
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            ENG_LOG("FileUtils: cannot create directory \"%s\": %s", prefix.c_str(), std::strerror(errno));
            return false;
        }
        from = slash + 1;
    }
    // EEXIST is also reported when a plain file has the name, so the result rests on a final look
    // at what is there.
    return isDirectoryExist(path);
}

// --- reading

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& path) const {
    if (path.empty()) {
        ENG_LOG("FileUtils: cannot read a file without a name");
        return std::nullopt;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ENG_LOG("FileUtils: cannot open \"%s\": %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    // The open descriptor is examined, not the path, so the checks concern the very file that is
    // read below even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ENG_LOG("FileUtils: \"%s\" is not a regular file", path.c_str());
        ::close(fd);
        return std::nullopt;
    }
    // A file of exactly kMaxFileSize passes; one byte more is refused before memory is reserved
    // for it.
    if (static_cast<uint64_t>(info.st_size) > kMaxFileSize) {
        ENG_LOG("FileUtils: \"%s\" is %lld bytes, more than the %zu this engine reads", path.c_str(),
                static_cast<long long>(info.st_size), kMaxFileSize);
        ::close(fd);
        return std::nullopt;
    }

    // The size is a hint: a file that grows while being read is still capped.
    std::vector<uint8_t> data;
    data.reserve(static_cast<std::size_t>(info.st_size));
    uint8_t chunk[64 * 1024];
    // Reads until end of file, whatever size was reported. An empty file therefore gives an empty
    // vector, distinct from nullopt for a failure.
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            ENG_LOG("FileUtils: reading \"%s\" failed: %s", path.c_str(), std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        // Tested before the append, so the buffer never exceeds the cap: 1024 full chunks of 64
        // KiB fit exactly, and any further byte ends the read.
        if (data.size() + static_cast<std::size_t>(got) > kMaxFileSize) {
            ENG_LOG("FileUtils: \"%s\" grew past the %zu bytes this engine reads", path.c_str(), kMaxFileSize);
            ::close(fd);
            return std::nullopt;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    ::close(fd);
    return data;
}

// Bytes are copied by length, so embedded zero bytes survive and no encoding is checked.
std::optional<std::string> FileUtils::getStringFromFile(const std::string& path) const {
    auto data = getDataFromFile(path);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

// --- writing

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const {
    return writeBytes(data.data(), data.size(), path);
}

bool FileUtils::writeStringToFile(std::string_view text, const std::string& path) const {
    return writeBytes(text.data(), text.size(), path);
}

// The new content goes to a hidden file beside the target, reaches the disk, and only then
// replaces the target in one rename; the directory is synced so the rename survives a power
// cut too. Whatever fails on the way, the target keeps its old content.
bool FileUtils::writeBytes(const void* bytes, std::size_t size, const std::string& path) const {
    if (path.empty() || path.back() == '/') {
        ENG_LOG("FileUtils: cannot write to \"%s\": not a file name", path.c_str());
        return false;
    }
    if (isDirectoryExist(path)) {
        ENG_LOG("FileUtils: cannot write to \"%s\": a directory is in its place", path.c_str());
        return false;
    }
    std::string directory = parentOf(path);
    // The temporary shares the target's directory because rename cannot cross filesystems. For
    // "save/db" the template is "save/.db.tmpXXXXXX"; mkstemp fills in the six X's, and
    // removeStaleTemporaries relies on this exact shape.
    std::string temporary = withTrailingSlash(directory) + "." + baseNameOf(path) + ".tmpXXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        ENG_LOG("FileUtils: cannot write \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Held while the replacement is written, so that a later start can tell a temporary file
    // left by a killed process from one another process is writing now.
    ::flock(fd, LOCK_EX | LOCK_NB);

    // Captures fd by reference to see whether it is still open. The error is passed by value,
    // since logging and closing may change errno.
    auto fail = [&](const char* step, int error) {
        ENG_LOG("FileUtils: writing \"%s\" failed while %s: %s; the file keeps its old content", path.c_str(),
                step, std::strerror(error));
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };

    // Keep the permissions an existing file had; a new one is readable like any other file.
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // mkstemp creates the file for its owner alone, so the mode must be set before the rename
    // exposes it under the target's name.
    if (::fchmod(fd, mode) != 0) return fail("setting its permissions", errno);

    int error = 0;
    if (!writeAll(fd, bytes, size, error)) return fail("writing", error);
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name on incomplete content.
    if (::fsync(fd) != 0) return fail("syncing", errno);
    int closing = ::close(fd);
    // Cleared even when close failed, so that the failure path does not close the same descriptor
    // number twice.
    fd = -1;
    if (closing != 0) return fail("closing", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("replacing the old file", errno);

    // The rename is a change to the directory, so syncing the file alone does not make it durable.
    int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        // The new content is in place but may not survive a power cut: say so, so a caller that
        // keeps state in memory writes again later.
        ENG_LOG("FileUtils: \"%s\" was written but its directory could not be synced: %s", path.c_str(),
                std::strerror(errno));
        if (dirFd >= 0) ::close(dirFd);
        return false;
    }
    ::close(dirFd);
    return true;
}

int FileUtils::removeStaleTemporaries(const std::string& directory, const std::string& name) const {
    const std::string prefix = "." + name + ".tmp";
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        // Only the prefix plus exactly six characters matches: for "db" that is ".db.tmp" and 13
        // characters in total. Longer or shorter names are left alone.
        if (file.size() != prefix.size() + 6 || file.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = withTrailingSlash(directory) + file;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a pipe of that name from
        // hanging the open.
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // A writer holds its lock until the rename: a file nobody locks was left by a killed one.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    if (removed > 0)
        ENG_LOG("FileUtils: removed %d temporary file(s) of \"%s\" that a stopped process left in \"%s\"", removed,
                name.c_str(), directory.c_str());
    return removed;
}

// A missing file counts as a failure and is logged, so a caller that does not care must ignore the
// result.
bool FileUtils::removeFile(const std::string& path) const {
    if (isDirectoryExist(path)) {
        ENG_LOG("FileUtils: \"%s\" is a directory, not removed", path.c_str());
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        ENG_LOG("FileUtils: cannot remove \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace eng
