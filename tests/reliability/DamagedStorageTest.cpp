#include "app/AppDelegate.h"
#include "battle/GameScene.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "menus/ReadyScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/TestWorld.h"
#include "support/UnprivilegedFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The progress a player had before the storage went bad, unlike any default.
struct Progress {
    int top = 12, now = 9, coin = 45100, gained = 300;
    int front = 3, middle = 2, back = 1;
    int shop = 1, firstItem = 4;
    int gameCount = 7, lessCost = 2000;
};
const Progress kStored;

// The battle's view of the player record.
struct Record {
    int top = -1, now = -1, coin = -1, gained = -1;
    bool read = false;
};

// The ship's parts and the first upgrades, as the upgrade screen reads them.
std::vector<int> storedGoods() {
    int id = 0, front = -1, middle = -1, back = -1, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    int upgradeId = 0, shop = -1;
    std::vector<int> items(19, -1);
    auto& i = items;
    if (!SaveDatabase::read(SaveStatements::kSelectCharacter, id, front, middle, back, s1, s2, s3, s4)) return {};
    if (!SaveDatabase::read(SaveStatements::kSelectUpgrades, upgradeId, shop, i[0], i[1], i[2], i[3], i[4], i[5], i[6],
                            i[7], i[8], i[9], i[10], i[11], i[12], i[13], i[14], i[15], i[16], i[17], i[18]))
        return {};
    return {front, middle, back, shop, items[0]};
}

Record storedRecord() {
    Record r;
    int bg = 0, effects = 0, boss = 0, bonus = 0;
    r.read = SaveDatabase::read(SaveStatements::kSelectBattleInfo, r.top, r.now, r.coin, r.gained, bg, effects, boss,
                                bonus);
    return r;
}

// Writes the player's progress through the game's own writers, into the writable directory.
void storeProgress() {
    ASSERT_TRUE(SaveDatabase::createDefaults());
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, kStored.top, kStored.now));
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, kStored.coin, kStored.gained));
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCharacter, kStored.front, kStored.middle, kStored.back, 1, 0,
                                    0, 1));
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateUpgrade, kStored.shop, kStored.firstItem, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(StoredKeys::write(StoredKeys::kGameCount, kStored.gameCount));
    ASSERT_TRUE(StoredKeys::write(StoredKeys::kLessCost, kStored.lessCost));
    // The next launch's boot merges the session's log into the file: the damage below meets the
    // file as it stands between launches.
    ASSERT_TRUE(SaveDatabase::createDefaults());
}

void writeBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string noise(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919u + seed * 104729u + 13u) % 251u);
    return bytes;
}

// Where the damage is done: the writable directory and the two files in it.
struct Storage {
    std::string directory;
    std::string save() const { return directory + "/save.sqlite"; }
    std::string preferences() const { return directory + "/" + eng::KeyValueStore::kFileName; }
};

// ---------------------------------------------------------------- what keeps a damage in place

// File rights that apply while it lives, even to root.
std::shared_ptr<void> withoutRights(const std::string& directory, mode_t directoryMode,
                                    const std::vector<std::pair<std::string, mode_t>>& files) {
    for (const auto& [file, mode] : files) ::chmod(file.c_str(), mode);
    ::chmod(directory.c_str(), directoryMode);
    auto rights = std::make_shared<test::UnprivilegedFiles>();
    if (!rights->active()) ADD_FAILURE() << "file permissions cannot be made to apply here";
    return rights;
}

// Another program, the command-line shell, holding an exclusive lock on the save file until it
// is let go.
class ForeignLock {
public:
    explicit ForeignLock(const std::string& file) {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::string shell = "sqlite3", batch = "-batch";
        char* argv[] = {shell.data(), batch.data(), const_cast<char*>(file.c_str()), nullptr};
        if (::posix_spawnp(&shell_, "sqlite3", &actions, nullptr, argv, environ) != 0) shell_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        input_ = in[1];
        // In the write-ahead-log mode a plain writer's lock lets readers through; the exclusive
        // locking mode shuts them out too, as a rollback-journal writer did. The shell waits out
        // the probe below: without a timeout its "begin exclusive" fails at once when it meets
        // the probe's own short transaction, and the lock is never taken.
        const std::string begin = ".timeout 10000\npragma locking_mode = exclusive;\nbegin exclusive;\n";
        if (shell_ > 0 && ::write(input_, begin.data(), begin.size()) == static_cast<ssize_t>(begin.size()))
            held_ = waitUntilHeld(file);
    }
    ~ForeignLock() { release(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    bool held() const { return held_; }
    void release() {
        if (input_ >= 0) ::close(input_);  // the shell reaches the end of its input and leaves
        input_ = -1;
        if (shell_ > 0) {
            int status = 0;
            while (::waitpid(shell_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        shell_ = -1;
        held_ = false;
    }

private:
    // Another writer is refused once the shell has its lock.
    static bool waitUntilHeld(const std::string& file) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            const int code = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
            if (code == SQLITE_OK) sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            if (code == SQLITE_BUSY) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    pid_t shell_ = -1;  // the shell's process
    int input_ = -1;    // its standard input
    bool held_ = false; // the lock is in force
};

// A small filesystem of its own mounted over `directory`, the save and the preferences copied
// onto it, and every free byte then taken by a filler file.
class FullDisk {
public:
    explicit FullDisk(Storage& storage) : mountPoint_(storage.directory + "/small-disk") {
        fs::create_directories(mountPoint_);
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=256k,mode=0777") != 0) {
            problem_ = std::string("mounting a 256 KiB tmpfs is not permitted here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        for (const std::string& file :
             {storage.save(), storage.save() + "-wal", storage.save() + "-shm", storage.preferences()})
            if (fs::exists(file)) fs::copy_file(file, mountPoint_ + "/" + fs::path(file).filename().string());
        storage.directory = mountPoint_;
        const int filler = ::open((mountPoint_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string block(4096, 'f');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        const std::string byte = "f";
        while (::write(filler, byte.data(), 1) > 0) {
        }
        ::close(filler);
    }
    ~FullDisk() {
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    const std::string& problem() const { return problem_; }

private:
    std::string mountPoint_;  // inside the test's own directory
    bool mounted_ = false;
    std::string problem_;     // why no small disk could be made
};

// ---------------------------------------------------------------- the cases

struct DamagedCase {
    const char* name;
    bool progress;  // the player's progress is stored before the damage is done
    // Does the damage and returns what keeps it in place (or null); an empty `skip` when it was done.
    std::function<std::shared_ptr<void>(Storage&, std::string& skip)> damage;
    bool recordReadable;  // the game can still read the player record
    bool keysReadable;    // ... and the stored keys
    bool releaseInBattle; // the damage ends once the battle has been built
    std::vector<std::string> logged;  // fragments the session logs, each somewhere
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

const char* const kNotADatabase = "file is not a database";
const char* const kUnread = "GameScene: the player record could not be read; this run saves none of it";
const char* const kNotSaved = "GameScene: not saved, the player record was never read";

const std::vector<DamagedCase> kCases = {
    {"EmptySaveFile", false,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         writeBytes(s.save(), "");
         return nullptr;
     },
     true, true, false, {"rows : 0"}},
    {"TruncatedSaveFile", true,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         fs::resize_file(s.save(), fs::file_size(s.save()) / 2 + 100);
         return nullptr;
     },
     false, true, false, {"create table failed : database disk image is malformed", kUnread, kNotSaved}},
    {"RandomBytesForASaveFile", false,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         writeBytes(s.save(), noise(8192, 1));
         return nullptr;
     },
     false, true, false,
     {std::string("begin transaction failed : ") + kNotADatabase, std::string("create table failed : ") + kNotADatabase,
      kUnread, kNotSaved}},
    {"DirectoryInPlaceOfTheSaveFile", false,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         fs::create_directory(s.save());
         return nullptr;
     },
     false, true, false, {"open database failed,  number14", kUnread, kNotSaved}},
    {"ReadOnlySaveFile", true,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         return withoutRights(s.directory, 0777, {{s.save(), 0444}, {s.preferences(), 0666}});
     },
     true, true, false, {"rows : 1", "update failed : attempt to write a readonly database"}},
    {"ReadOnlyDirectory", true,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         return withoutRights(s.directory, 0555, {{s.save(), 0666}, {s.preferences(), 0666}});
     },
     true, true, false,
     {"rows : 1", "update failed : attempt to write a readonly database", "KeyValueStore: saving the preferences"}},
    {"SaveFileLockedByAnotherProgram", true,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         auto lock = std::make_shared<ForeignLock>(s.save());
         if (!lock->held()) ADD_FAILURE() << "the shell took no lock on the save file";
         return lock;
     },
     false, true, false, {"begin transaction failed : database is locked", kUnread, kNotSaved}},
    {"SaveFileLockedUntilTheBattle", true,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         auto lock = std::make_shared<ForeignLock>(s.save());
         if (!lock->held()) ADD_FAILURE() << "the shell took no lock on the save file";
         return lock;
     },
     false, true, true, {"begin transaction failed : database is locked", kUnread, kNotSaved}},
    {"GarbledPreferences", true,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         writeBytes(s.preferences(), noise(300, 2));
         return nullptr;
     },
     true, false, false, {"is damaged"}},
    {"PreferencesCutShort", true,
     [](Storage& s, std::string&) -> std::shared_ptr<void> {
         fs::resize_file(s.preferences(), fs::file_size(s.preferences()) / 2);
         return nullptr;
     },
     true, false, false, {"is damaged (cut short)"}},
    {"FullDisk", true,
     [](Storage& s, std::string& skip) -> std::shared_ptr<void> {
         auto disk = std::make_shared<FullDisk>(s);
         skip = disk->problem();
         return disk;
     },
     true, true, false,
     {"rows : 1", "update failed : database or disk is full", "KeyValueStore: saving the preferences"}},
    {"FullDiskAtTheFirstLaunch", false,
     [](Storage& s, std::string& skip) -> std::shared_ptr<void> {
         auto disk = std::make_shared<FullDisk>(s);
         skip = disk->problem();
         return disk;
     },
     false, false, false, {"create table failed : database or disk is full", kUnread, kNotSaved}},
};

template <typename T>
T* shown() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (T* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

}  // namespace

class DamagedStorage : public test::TestWorld, public ::testing::WithParamInterface<DamagedCase> {
protected:
    void press(const eng::Node* button) {
        ASSERT_NE(button, nullptr);
        const eng::Size size = button->getContentSize();
        tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
};

// The game starts on storage gone bad, says in its log what it found, plays a battle to its end
// with the values it could read, and never crashes; what it could read is still there afterwards,
// never replaced by a first launch's defaults.
TEST_P(DamagedStorage, BootsPlaysAndKeepsWhatItCouldRead) {
    const DamagedCase& c = GetParam();
    Storage storage {dataDir()};
    if (c.progress) storeProgress();
    if (HasFatalFailure()) return;

    std::string skip;
    std::shared_ptr<void> damage = c.damage(storage, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    if (HasFailure()) return;
    ASSERT_TRUE(eng::FileUtils::instance().setWritablePath(storage.directory));
    // A launch: nothing in memory, everything from the files.
    log().clear();
    eng::KeyValueStore::instance().reload();

    // ---- boot, the splash, the title
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    stepSeconds(3.0 + 2.0);
    ReadyScene* title = shown<ReadyScene>();
    ASSERT_NE(title, nullptr) << "no title screen";
    ASSERT_TRUE(title->startEnabled);
    if (c.recordReadable && c.progress) {
        EXPECT_EQ(title->top_stage, kStored.top);
        EXPECT_EQ(title->now_stage, kStored.now);
    }
    if (c.keysReadable && c.progress) {
        EXPECT_EQ(StoredKeys::lessCost(), kStored.lessCost);
    }

    // ---- a battle, with the fields it has
    press(title->goButton);
    stepSeconds(ReadyScene::kGameStartSeconds + ReadyScene::kBattleSlideSeconds + 0.5);
    GameScene* battle = shown<GameScene>();
    ASSERT_NE(battle, nullptr) << "no battle";
    if (c.recordReadable && c.progress) {
        EXPECT_EQ(battle->record.nowStage, kStored.now);
        EXPECT_EQ(battle->record.topStage, kStored.top);
        EXPECT_EQ(battle->record.coin, kStored.coin);
    }
    if (!c.recordReadable) {
        EXPECT_EQ(battle->record.nowStage, 1) << "no such stage";
        EXPECT_FALSE(battle->record.recordRead);
    }
    if (c.releaseInBattle) damage.reset();
    for (int second = 0; second < 70 && !battle->run.isOver; ++second) stepSeconds(1);
    EXPECT_TRUE(battle->run.isOver) << "the ship outlived the battle's minute";
    stepSeconds(1.6 + 1.0);  // the game-over layer banks the coins

    for (const std::string& line : c.logged) EXPECT_TRUE(log().contains(line)) << "not logged: " << line;

    // ---- afterwards, with the damage lifted where it can be
    const bool onTheSmallDisk = storage.directory != dataDir();
    if (!onTheSmallDisk) damage.reset();
    if (c.progress && c.recordReadable) {
        const Record after = storedRecord();
        ASSERT_TRUE(after.read);
        EXPECT_EQ(after.top, kStored.top);
        EXPECT_EQ(after.now, kStored.now);
        EXPECT_GE(after.coin, kStored.coin) << "coins lost";
        EXPECT_EQ(storedGoods(), (std::vector<int> {kStored.front, kStored.middle, kStored.back, kStored.shop,
                                                    kStored.firstItem}));
    }
    if (c.progress && !c.recordReadable && fs::is_regular_file(storage.save())) {
        // What the game never read it must not have overwritten either.
        const Record after = storedRecord();
        if (after.read) {
            EXPECT_EQ(after.top, kStored.top);
            EXPECT_EQ(after.now, kStored.now);
            EXPECT_GE(after.coin, kStored.coin) << "coins replaced by a value the game never read";
        }
    }
    if (c.progress && c.keysReadable) {
        eng::KeyValueStore::instance().reload();
        EXPECT_EQ(StoredKeys::lessCost(), kStored.lessCost);
        EXPECT_GE(StoredKeys::read(StoredKeys::kGameCount), kStored.gameCount);
    }
    eng::Director::instance().reset();
    damage.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStorage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
