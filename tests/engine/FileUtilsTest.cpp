/*
 * Drives the eng::FileUtils singleton against real files in a temporary directory: the writable
 * path, asset lookup, reading, existence checks, writing and removal. The fixture gives each test
 * its own directory and log capture, and saves and restores the search paths around it. Files are
 * mostly laid out with plain streams or std::filesystem, so a broken writer does not spoil the
 * set-up of other tests. Log lines are counted as well as results, because a refused operation has
 * to say so and a successful one stays quiet.
 */
#include "engine/FileUtils.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void put(const std::string& path, const std::string& content) {
    // Binary mode keeps the bytes as given, and trunc drops whatever the file held before.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string contentOf(const std::string& path) {
    // This reads through the class under test, and a refused read logs a line of its own, so check
    // log counts before calling it. The marker text makes a failed read show up as a mismatch
    // instead of dereferencing an empty optional.
    auto text = eng::FileUtils::instance().getStringFromFile(path);
    return text ? *text : "<unreadable>";
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    // Directory iteration has no guaranteed order; sorting lets callers compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The singleton's lookup configuration is shared by every test: put it back afterwards.
class FileUtils : public ::testing::Test {
protected:
    void SetUp() override { savedSearchPaths_ = files().getSearchPaths(); }
    void TearDown() override { files().setSearchPaths(savedSearchPaths_); }
    static eng::FileUtils& files() { return eng::FileUtils::instance(); }

    test::TempDir dir_;
    test::LogCapture log_;

private:
    std::vector<std::string> savedSearchPaths_;
};

// --- writable directory

TEST_F(FileUtils, WritablePathIsCreatedWithItsParentsAndEndsWithASlash) {
    std::string deep = dir_.file("data/profile");
    ASSERT_TRUE(files().setWritablePath(deep));
    EXPECT_EQ(files().getWritablePath(), deep + "/");
    EXPECT_TRUE(files().isDirectoryExist(deep));

    // The directory exists by now and the name already ends in a slash: the call must accept the
    // first and not add a second slash.
    ASSERT_TRUE(files().setWritablePath(deep + "/"));
    EXPECT_EQ(files().getWritablePath(), deep + "/");
}

TEST_F(FileUtils, WritablePathThatCannotBeCreatedIsRefusedAndTheOldOneKept) {
    ASSERT_TRUE(files().setWritablePath(dir_.path()));
    // A regular file used as a parent makes the directory impossible to create for any user, root
    // included.
    put(dir_.file("plain"), "x");

    EXPECT_FALSE(files().setWritablePath(dir_.file("plain/inside")));
    EXPECT_FALSE(files().setWritablePath(""));
    EXPECT_EQ(files().getWritablePath(), dir_.path() + "/");
    // One mention for each of the two refusals, none for the successful call at the top.
    EXPECT_EQ(log_.count("writable path"), 2u);
}

// --- asset lookup

TEST_F(FileUtils, FullPathTakesTheFirstSearchPathHoldingTheFile) {
    fs::create_directories(dir_.file("mod"));
    fs::create_directories(dir_.file("base/sub"));
    // A directory named like an image, to show that lookup tests for a file and not just for an
    // existing name.
    fs::create_directories(dir_.file("base/folder.png"));
    put(dir_.file("mod/both.png"), "m");
    put(dir_.file("base/both.png"), "b");
    put(dir_.file("base/only_base.png"), "b");
    put(dir_.file("base/sub/nested.png"), "n");
    put(dir_.file("loose.png"), "l");
    // One path comes without a trailing slash and one with it; the expected results below hold a
    // single slash either way. The order matters too: both.png exists in both directories, and mod
    // wins because it is listed first.
    files().setSearchPaths({dir_.file("mod"), dir_.file("base/")});

    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"both.png", dir_.file("mod/both.png")},
        {"only_base.png", dir_.file("base/only_base.png")},
        {"sub/nested.png", dir_.file("base/sub/nested.png")},
        {dir_.file("loose.png"), dir_.file("loose.png")},  // an absolute path that exists
        {dir_.file("absent.png"), ""},
        {"absent.png", ""},
        {"folder.png", ""},  // a directory is no asset
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(files().fullPathForFilename(c.name), c.expected) << c.name;
}

TEST_F(FileUtils, FullPathFallsBackToAnExistingRelativePath) {
    put(dir_.file("here.png"), "h");
    // The working directory belongs to the whole process, so both lookups are stored and the old
    // directory is put back before anything is checked.
    fs::path previous = fs::current_path();
    fs::current_path(dir_.path());
    // This search path holds nothing, so only the fallback can find here.png, and it returns the
    // relative name unchanged.
    files().setSearchPaths({dir_.file("nowhere")});
    std::string found = files().fullPathForFilename("here.png");
    std::string missing = files().fullPathForFilename("gone.png");
    fs::current_path(previous);

    EXPECT_EQ(found, "here.png");
    EXPECT_EQ(missing, "");
}

TEST_F(FileUtils, AddSearchPathAppendsOrPutsInFront) {
    // A missing trailing slash is added and an existing one kept. The list grows from {"b/"} to
    // {"b/", "c/"}, and the true flag then puts "a/" in front.
    files().setSearchPaths({"b"});
    files().addSearchPath("c");
    files().addSearchPath("a/", true);
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"a/", "b/", "c/"}));
}

// --- reading

TEST_F(FileUtils, ReadsBackExactlyWhatWasWritten) {
    // Zero bytes, 0xff and a newline would expose a reader that stops at a terminator or
    // translates text.
    std::vector<uint8_t> binary = {0, 1, 2, 0xff, '\n', 0, 'z'};
    ASSERT_TRUE(files().writeDataToFile(binary, dir_.file("blob.bin")));
    EXPECT_EQ(files().getDataFromFile(dir_.file("blob.bin")), binary);

    ASSERT_TRUE(files().writeDataToFile({}, dir_.file("empty.bin")));
    auto empty = files().getDataFromFile(dir_.file("empty.bin"));
    // An empty file is a successful read of zero bytes, which differs from the empty optional of a
    // failed read.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    ASSERT_TRUE(files().writeStringToFile("line one\nline two", dir_.file("text.txt")));
    EXPECT_EQ(files().getStringFromFile(dir_.file("text.txt")), "line one\nline two");
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(FileUtils, ReadRefusesWhatIsNoReadableFileWithALogLine) {
    fs::create_directories(dir_.file("folder"));
    // A sparse file just over the cap costs no disk space.
    {
        std::ofstream make(dir_.file("huge.bin"));
    }
    // The empty file grows to one byte more than kMaxFileSize. The cast comes before the addition,
    // so the sum is done in off_t.
    ASSERT_EQ(::truncate(dir_.file("huge.bin").c_str(), static_cast<off_t>(eng::FileUtils::kMaxFileSize) + 1), 0);

    const std::string refused[] = {dir_.file("missing.bin"), dir_.file("folder"), dir_.file("huge.bin"), ""};
    for (const std::string& path : refused) {
        // Cleared for each path, so the count of 2 below means one line from each of the two
        // reads.
        log_.clear();
        EXPECT_FALSE(files().getDataFromFile(path).has_value()) << path;
        EXPECT_FALSE(files().getStringFromFile(path).has_value()) << path;
        EXPECT_EQ(log_.lines().size(), 2u) << path;
    }
}

TEST_F(FileUtils, ExistenceTellsFilesFromDirectories) {
    fs::create_directories(dir_.file("folder"));
    put(dir_.file("file"), "f");
    EXPECT_TRUE(files().isFileExist(dir_.file("file")));
    EXPECT_FALSE(files().isFileExist(dir_.file("folder")));
    EXPECT_FALSE(files().isFileExist(dir_.file("none")));
    EXPECT_TRUE(files().isDirectoryExist(dir_.file("folder")));
    EXPECT_FALSE(files().isDirectoryExist(dir_.file("file")));
    EXPECT_FALSE(files().isDirectoryExist(""));
}

// --- writing

TEST_F(FileUtils, WriteReplacesTheWholeFileAndLeavesNothingBesideIt) {
    std::string target = dir_.file("save.txt");
    // The longer text goes first: if the second write only overwrote the start, the tail of the
    // first would remain after "short".
    ASSERT_TRUE(files().writeStringToFile("a much longer first version", target));
    ASSERT_TRUE(files().writeStringToFile("short", target));
    EXPECT_EQ(contentOf(target), "short");
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"save.txt"});
}

TEST_F(FileUtils, WriteKeepsTheFilesPermissions) {
    std::string target = dir_.file("private.txt");
    put(target, "old");
    // 0600 is tighter than the mode a newly created file usually gets, so a replacement that
    // ignored the old mode would be noticed.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_TRUE(files().writeStringToFile("new", target));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Each way a write can fail must report false, say why, keep the old content and leave no
// temporary file behind.
TEST_F(FileUtils, FailedWriteReportsFalseAndKeepsTheOldContent) {
    struct Case {
        const char* what;
        // Each case works inside "slot", since that is the directory the loop lists afterwards.
        std::function<std::string(const test::TempDir&)> prepare;  // returns the target
        std::function<bool(const std::string&)> write;             // the failing write
        std::vector<std::string> left;                             // what the directory holds after
    };
    auto plainWrite = [](const std::string& target) {
        return eng::FileUtils::instance().writeStringToFile("new content that is long enough", target);
    };
    const Case cases[] = {
        {"a directory in the target's place",
         [](const test::TempDir& d) {
             // This makes save.txt itself a directory, so the loop finds no old content to
             // compare.
             fs::create_directories(d.file("slot/save.txt"));
             return d.file("slot/save.txt");
         },
         plainWrite, {"save.txt"}},
        {"a missing directory",
         [](const test::TempDir& d) {
             fs::create_directories(d.file("slot"));
             // The parent "absent" is never created, and the write must not create it: slot has to
             // stay empty.
             return d.file("slot/absent/save.txt");
         },
         plainWrite, {}},
        {"a read-only directory",
         [](const test::TempDir& d) {
             // The old file is put in place before slot loses its write permission. The outer
             // directory is opened to 0755 so that another user can still pass through it.
             fs::create_directories(d.file("slot"));
             put(d.file("slot/save.txt"), "old");
             ::chmod(d.path().c_str(), 0755);
             ::chmod(d.file("slot").c_str(), 0555);
             return d.file("slot/save.txt");
         },
         [&](const std::string& target) {
             // Root ignores permission bits, so the write has to run while this object is alive.
             // If it is not active, the case is reported as a failure rather than passing for the
             // wrong reason.
             test::UnprivilegedFiles unprivileged;
             if (!unprivileged.active()) ADD_FAILURE() << "permissions cannot be made to apply here";
             return plainWrite(target);
         },
         {"save.txt"}},
        {"a disk that fills up in the middle",
         [](const test::TempDir& d) {
             fs::create_directories(d.file("slot"));
             put(d.file("slot/save.txt"), "old");
             return d.file("slot/save.txt");
         },
         [](const std::string& target) {
             // The file size limit stands in for a full disk: the write stops part-way.
             auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
             rlimit saved {};
             ::getrlimit(RLIMIT_FSIZE, &saved);
             rlimit tiny = saved;
             // Only the soft limit drops, to 8 bytes against the 4096 written. An ordinary process
             // may raise it again up to the hard limit, but could not undo a lowered hard limit.
             tiny.rlim_cur = 8;
             ::setrlimit(RLIMIT_FSIZE, &tiny);
             bool ok = eng::FileUtils::instance().writeStringToFile(std::string(4096, 'n'), target);
             ::setrlimit(RLIMIT_FSIZE, &saved);
             // The signal's default action ends the process, so the handler comes back only after
             // the limit has been restored.
             std::signal(SIGXFSZ, previousHandler);
             return ok;
         },
         {"save.txt"}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        std::string target = c.prepare(dir);
        // Asked before the write, as a file lost by the write would otherwise skip the content
        // check. It is true for the read-only and the full disk cases.
        bool hadOldContent = files().isFileExist(target);
        log_.clear();

        EXPECT_FALSE(c.write(target)) << c.what;
        // Counted before contentOf runs, as a failed read there would add a line.
        EXPECT_EQ(log_.lines().size(), 1u) << c.what;
        if (hadOldContent) {
            EXPECT_EQ(contentOf(target), "old") << c.what;
        }
        ::chmod(dir.file("slot").c_str(), 0755);
        // With its write bit back, slot's entries can be deleted again by an ordinary user. An
        // extra name in this list would be a leftover temporary file.
        EXPECT_EQ(namesIn(dir.file("slot")), c.left) << c.what;
    }
}

TEST_F(FileUtils, RemoveFileRemovesFilesOnly) {
    put(dir_.file("file"), "f");
    fs::create_directories(dir_.file("folder"));
    EXPECT_TRUE(files().removeFile(dir_.file("file")));
    EXPECT_FALSE(files().isFileExist(dir_.file("file")));
    EXPECT_FALSE(files().removeFile(dir_.file("file")));
    EXPECT_FALSE(files().removeFile(dir_.file("folder")));
    EXPECT_TRUE(files().isDirectoryExist(dir_.file("folder")));
    // The second removal of the file and the attempt on the folder log one line each; the
    // existence checks add none.
    EXPECT_EQ(log_.lines().size(), 2u);
}

}  // namespace
