/*
 * Checks the preferences store from both ends: through its get, set, delete and flush calls, and
 * through the exact bytes of the file it keeps in the writable directory. The store is a single
 * shared instance that loads on first use, so the tests reset or reload it whenever they want
 * values to come from the disk instead of memory. A log capture beside it shows that trouble is
 * reported and that ordinary use stays silent. The later tests damage the file, pass unusable keys
 * and block the write, and check that the values in memory and the old file survive.
 */
#include "engine/KeyValueStore.h"

#include "engine/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A store with three keys as the engine writes it; the checksum was worked out independently.
const std::string kSampleFile =
    "zelbrin-preferences 1\n"
    "first_start=1\n"
    "game_count=-15\n"
    "less_cost=2147483647\n"
    "crc32 25615b8a\n";

// Binary mode writes the bytes as given, which the cases with carriage returns and NUL bytes
// depend on.
void put(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// A missing file reads as an empty string, so tests that care about the difference ask whether the
// file exists.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The store outlives a single test, so it is reset before and after each one; otherwise values
// loaded from one temporary directory would show up in the next test.
class KeyValueStore : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setWritablePath(dir_.path());
        store().resetForTests();
    }
    void TearDown() override { store().resetForTests(); }
    static eng::KeyValueStore& store() { return eng::KeyValueStore::instance(); }
    std::string file() const { return dir_.file(eng::KeyValueStore::kFileName); }

    test::TempDir dir_;
    test::LogCapture log_;
};

// --- round trip

TEST_F(KeyValueStore, FlushedValuesComeBackAfterAReload) {
    store().setIntegerForKey("first_start", 1);
    store().setIntegerForKey("less_cost", INT_MAX);
    store().setIntegerForKey("game_count", -15);
    ASSERT_TRUE(store().flush());
    // The keys come out sorted, not in the order they were set: game_count was set last but stands
    // before less_cost.
    EXPECT_EQ(contentOf(file()), kSampleFile);

    // Forgets the values in memory, so the reads below have to come from the file.
    store().resetForTests();
    EXPECT_EQ(store().getIntegerForKey("first_start"), 1);
    EXPECT_EQ(store().getIntegerForKey("game_count"), -15);
    // A stored value wins over the caller's default of 5000; the default counts for a missing key,
    // as with gameover below.
    EXPECT_EQ(store().getIntegerForKey("less_cost", 5000), INT_MAX);
    EXPECT_TRUE(store().hasKey("game_count"));
    EXPECT_FALSE(store().hasKey("gameover"));
    EXPECT_EQ(store().getIntegerForKey("gameover"), 0);
    EXPECT_EQ(store().getIntegerForKey("gameover", 5000), 5000);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(KeyValueStore, ExtremeValuesAndUnusualKeysSurviveTheFile) {
    // Both ends of the int range, a key whose trailing space must not be trimmed, and a key of 128
    // characters, the longest that is accepted: 129 are refused in the test of bad keys.
    const std::pair<std::string, int> entries[] = {
        {"min", INT_MIN}, {"zero", 0}, {"with spaces ", 7}, {"ünïcode", 3}, {std::string(128, 'k'), 9},
    };
    for (const auto& [key, value] : entries) store().setIntegerForKey(key, value);
    ASSERT_TRUE(store().flush());
    store().reload();
    for (const auto& [key, value] : entries) {
        EXPECT_TRUE(store().hasKey(key)) << key;
        // The default 42 is none of the stored values, so a lost key cannot pass unnoticed; with a
        // default of 0 the entry "zero" could.
        EXPECT_EQ(store().getIntegerForKey(key, 42), value) << key;
    }
    EXPECT_TRUE(log_.lines().empty());
}

// A process killed during a flush leaves its hidden replacement behind; the next start removes
// those, but not one that another process holds while it writes, nor other files.
TEST_F(KeyValueStore, AStartRemovesTheTemporaryFilesAKilledFlushLeft) {
    // The first two carry the name of the preferences file and differ in their ending; the third
    // belongs to another file and has to be left alone.
    const std::string stale = dir_.file(".preferences.txt.tmpAb12Cd"), busy = dir_.file(".preferences.txt.tmpXyZ987");
    const std::string other = dir_.file(".cmfile.cm.tmpAb12Cd");
    for (const std::string& path : {stale, busy, other}) std::ofstream(path) << "k=1";
    // A flock belongs to the open file, not to the process, so this descriptor conflicts with a
    // second open in the same process just as another process would.
    const int writer = ::open(busy.c_str(), O_RDONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);  // as a writing process holds it

    store().setIntegerForKey("game_count", 3);  // the first use loads the store
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(busy));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(log_.contains("removed 1 temporary file"));
    ::close(writer);
}

// Both kinds of unsaved change go: coin falls back from 20 to the flushed 10, and the new key
// disappears.
TEST_F(KeyValueStore, ReloadDropsWhatWasNeverFlushed) {
    store().setIntegerForKey("coin", 10);
    ASSERT_TRUE(store().flush());
    store().setIntegerForKey("coin", 20);
    store().setIntegerForKey("extra", 1);
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("coin"), 10);
    EXPECT_FALSE(store().hasKey("extra"));
}

TEST_F(KeyValueStore, DeletedKeysStayDeletedAfterAReload) {
    store().setIntegerForKey("keep", 1);
    store().setIntegerForKey("drop", 2);
    ASSERT_TRUE(store().flush());
    store().deleteValueForKey("drop");
    // Deleting a key that does not exist is harmless, and the flush after it still succeeds.
    store().deleteValueForKey("never_there");
    ASSERT_TRUE(store().flush());
    store().reload();
    EXPECT_TRUE(store().hasKey("keep"));
    EXPECT_FALSE(store().hasKey("drop"));
}

// Nothing has used the store since SetUp, so the directory set here decides where it loads from,
// and the sample file in the first directory goes unread.
TEST_F(KeyValueStore, LoadsLazilyFromTheWritableDirectoryOfTheFirstUse) {
    put(file(), kSampleFile);
    test::TempDir other;
    eng::FileUtils::instance().setWritablePath(other.path());
    EXPECT_FALSE(store().hasKey("first_start"));  // the new directory has no preferences yet
    EXPECT_EQ(store().filePath(), other.file(eng::KeyValueStore::kFileName));

    // Nothing changed, so nothing is written.
    EXPECT_TRUE(store().flush());
    EXPECT_FALSE(fs::exists(other.file(eng::KeyValueStore::kFileName)));

    // The store has already loaded from the other directory, so it is reset to make the next use
    // load again.
    store().resetForTests();
    eng::FileUtils::instance().setWritablePath(dir_.path());
    EXPECT_EQ(store().getIntegerForKey("game_count"), -15);
}

// --- damaged files

// However the file is damaged, the game starts with an empty store, is told once, and the file
// is not touched by reading; the next flush of a change replaces it with a sound one.
TEST_F(KeyValueStore, DamagedFileReadsAsEmptyWithOneLogLineAndStaysUntilTheNextFlush) {
    struct Case {
        std::string what;
        std::string content;
    };
    // The garbage is given an explicit length of 16 because it contains NUL bytes that would end a
    // plain literal early. The case "checksum off" changes one digit of the sample, -16 for -15,
    // and keeps the sample's checksum.
    std::vector<Case> cases = {
        {"empty", ""},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"text without a checksum", "first_start=1\ngame_count=3\n"},
        {"checksum off", "zelbrin-preferences 1\nfirst_start=1\ngame_count=-16\nless_cost=2147483647\n"
                         "crc32 25615b8a\n"},
        {"unknown version", "zelbrin-preferences 2\na=1\ncrc32 98275149\n"},
        {"a key twice", "zelbrin-preferences 1\na=1\na=2\ncrc32 c78cc5f6\n"},
        {"value out of range", "zelbrin-preferences 1\na=99999999999\ncrc32 23555b82\n"},
        {"crlf line ends", "zelbrin-preferences 1\r\na=1\r\ncrc32 1eb323e7\r\n"},
    };
    // A write cut short anywhere.
    for (std::size_t length = 1; length < kSampleFile.size(); ++length)
        cases.push_back({"cut at " + std::to_string(length), kSampleFile.substr(0, length)});

    // The cuts run from one byte up to one short of the whole file, so a file that lacks nothing
    // but its final newline counts as damaged too.
    for (const Case& c : cases) {
        put(file(), c.content);
        store().resetForTests();
        log_.clear();

        // Several cases still contain an intact line for first_start or a, so these checks show
        // that no part of a damaged file is salvaged.
        EXPECT_FALSE(store().hasKey("first_start")) << c.what;
        EXPECT_FALSE(store().hasKey("a")) << c.what;
        EXPECT_EQ(store().getIntegerForKey("less_cost", 5000), 5000) << c.what;
        EXPECT_EQ(log_.count("damaged"), 1u) << c.what;
        // One line in all, although three reads came before it: the file is loaded and judged
        // once.
        EXPECT_EQ(log_.lines().size(), 1u) << c.what;
        // With no change to save, flush() reports success and writes nothing, which keeps the
        // damaged bytes in place.
        EXPECT_TRUE(store().flush()) << c.what;
        EXPECT_EQ(contentOf(file()), c.content) << c.what;
    }

    // The last damaged case is still on disk here; a real change is what makes the flush replace
    // it.
    store().setIntegerForKey("first_start", 1);
    ASSERT_TRUE(store().flush());
    store().resetForTests();
    EXPECT_EQ(store().getIntegerForKey("first_start"), 1);
}

// An emptied store still writes its header and checksum, which sets it apart from a file of no
// bytes, which counts as damaged.
TEST_F(KeyValueStore, StoreEmptiedByDeletionIsASoundFile) {
    store().setIntegerForKey("a", 1);
    ASSERT_TRUE(store().flush());
    store().deleteValueForKey("a");
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(contentOf(file()), "zelbrin-preferences 1\ncrc32 4048a2aa\n");
    store().reload();
    EXPECT_FALSE(store().hasKey("a"));
    EXPECT_TRUE(log_.lines().empty());
}

// --- bad keys

TEST_F(KeyValueStore, BadKeysAreLoggedAndIgnored) {
    // An equals sign or a line break inside a key would upset the file's key=value lines. The NUL
    // key needs its explicit length of 5 to keep the characters after the NUL, and 129 characters
    // is one more than allowed.
    const std::string badKeys[] = {
        "", "a=b", "=", "line\nbreak", "carriage\rreturn", "tab\tbed", std::string("nul\0l", 5), std::string(129, 'k'),
    };
    for (const std::string& key : badKeys) {
        log_.clear();
        store().setIntegerForKey(key, 5);
        // In the first round this call also loads the store, so the count shows that a missing
        // file is not reported.
        EXPECT_EQ(log_.lines().size(), 1u) << key;
        EXPECT_FALSE(store().hasKey(key)) << key;
        EXPECT_EQ(store().getIntegerForKey(key, -1), -1) << key;
    }
    // Nothing was stored, so there is nothing to write.
    EXPECT_TRUE(store().flush());
    EXPECT_FALSE(fs::exists(file()));
}

// --- failing flushes

TEST_F(KeyValueStore, FailedFlushKeepsTheValuesAndTheNextFlushSavesThem) {
    // A directory at the file's path can be neither read as preferences nor replaced by a file.
    fs::create_directories(file());  // something in the way of the file
    EXPECT_EQ(store().getIntegerForKey("coin", 3), 3);
    EXPECT_EQ(log_.count("is a directory"), 1u);

    store().setIntegerForKey("coin", 3000);
    log_.clear();
    EXPECT_FALSE(store().flush());
    EXPECT_TRUE(log_.contains("KeyValueStore"));
    EXPECT_EQ(store().getIntegerForKey("coin"), 3000);

    // Nothing is set again before this flush, so it succeeds in saving 3000 only because the
    // failed one left the change marked as unsaved.
    fs::remove(file());
    EXPECT_TRUE(store().flush());
    store().resetForTests();
    EXPECT_EQ(store().getIntegerForKey("coin"), 3000);
}

TEST_F(KeyValueStore, FlushIntoAReadOnlyDirectoryFailsAndLeavesTheOldFile) {
    store().setIntegerForKey("coin", 1);
    ASSERT_TRUE(store().flush());
    std::string before = contentOf(file());
    // Without write permission on the directory no new file can be created in it, while the old
    // one stays readable.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);

    store().setIntegerForKey("coin", 2);
    // Starts as true, so the check below passes only if flush() itself returned false.
    bool flushed = true;
    {
        // Root may write regardless of permission bits, so the flush runs without that privilege,
        // for this block alone.
        test::UnprivilegedFiles unprivileged;
        ASSERT_TRUE(unprivileged.active());
        flushed = store().flush();
    }
    ::chmod(dir_.path().c_str(), 0755);
    EXPECT_FALSE(flushed);
    EXPECT_EQ(contentOf(file()), before);
    EXPECT_EQ(store().getIntegerForKey("coin"), 2);
    // The permissions are back and the value was not set again: the failed flush must have kept it
    // as unsaved.
    EXPECT_TRUE(store().flush());
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("coin"), 2);
}

}  // namespace
