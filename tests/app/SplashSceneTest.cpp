#include "app/SplashScene.h"

#include "app/AppDelegate.h"
#include "app/GameEvents.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "menus/ReadyScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/TestWorld.h"
#include "support/UnprivilegedFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<int>;

const char* const kHandOverLine = "the title scene gave nothing to hand over to";
const char* const kMissingPicture = "Sprite: no picture \"";

// Every picture the boot loads, in the order it loads them; the splash itself comes last.
const std::vector<std::string> kPreloadedPictures = {
    "emoji_item_1.png", "emoji_item_2.png", "emoji_item_3.png", "emoji_item_4_1.png", "emoji_item_4_2.png",
    "emoji_item_4_3.png", "emoji_item_5.png", "emoji_item_6.png", "emoji_item_7.png", "emoji_item_8.png",
    "emoji_item_9.png", "emoji_item_10.png", "emoji_item_11.png", "emoji_item_12.png", "emoji_item_13.png",
    "emoji_item_14.png", "emoji_item_15.png", "emoji_item_16.png", "emoji_item_17.png", "emoji_item_18.png",
    "emoji_item_19.png",
    // the collection and upgrade layers are built here
    "aim.png", "emoji_gameover.png", "emoji_woops.png", "smog.png", "swiper_body.png", "swiper_head.png",
    "background_border.png", "item_1.png", "item_2_1.png", "item_3.png", "item_6_bomb_1.png", "item_6_bomb_2.png",
    "item_6_bomb_3.png", "item_12_1.png", "item_12_2.png", "item_12_3.png", "item_13_1.png", "mine.png",
    "mine_bomb.png", "machinegun_guide.png", "packman_1.png", "packman_2.png", "skeleton.png", "store_list_bg.png",
    "storm.png", "boss_split.png", "caution.png", "emp.png",
    "splashscene.png",
};

// `part` appears in `whole` in the same order, other names allowed in between.
bool inOrderWithin(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    std::size_t at = 0;
    for (const std::string& name : whole)
        if (at < part.size() && name == part[at]) ++at;
    return at == part.size();
}

class SplashSceneTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        // Only the pictures a test makes exist, so a missing one shows in the log.
        eng::FileUtils::instance().setSearchPaths({assets().path()});
        GameEvents::clear();
    }
    void TearDown() override {
        GameEvents::clear();
        TestWorld::TearDown();
    }

    void boot() {
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }

    // the boot layer on screen, or null
    SplashScene* splash() const {
        eng::Scene* scene = eng::Director::instance().getRunningScene();
        if (!scene || scene->getChildrenCount() != 1) return nullptr;
        return dynamic_cast<SplashScene*>(scene->getChildren()[0]);
    }

    // The title screen runs, or is about to once the frame ends.
    static bool titleShown() {
        eng::Director& director = eng::Director::instance();
        for (eng::Scene* scene : {director.getNextScene(), director.getRunningScene()}) {
            if (!scene) continue;
            for (eng::Node* child : scene->getChildren())
                if (dynamic_cast<ReadyScene*>(child)) return true;
            return false;
        }
        return false;
    }

    std::string saveFile() const { return dataDir() + "/save.sqlite"; }

    static Row userRow() {
        Row r(8, -1);
        SaveDatabase::read(SaveStatements::kSelectBattleInfo, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
        return r;
    }
    static int rows(const std::string& table) {
        int n = -1;
        SaveDatabase::read(("select count(*) from " + table).c_str(), n);
        return n;
    }

    std::vector<std::string> missingPictures() {
        std::vector<std::string> names;
        for (const std::string& line : log().lines()) {
            if (line.rfind(kMissingPicture, 0) != 0) continue;
            std::string name = line.substr(std::string(kMissingPicture).size());
            names.push_back(name.substr(0, name.size() - 1));
        }
        return names;
    }
    // Pretends to be the process starting again: everything in memory goes, the files stay.
    void restartProcess() {
        eng::Director::instance().reset();
        eng::KeyValueStore::instance().reload();
        log().clear();
    }
};

// the defaults of a first launch, in the battle's column order: top_stage, now_stage, coin,
// get_coin, bg_sound, effect_sound, boss, bonus
const Row kDefaultUser = {1, 1, 3000, 0, 0, 0, 0, 0};

TEST_F(SplashSceneTest, FreshBootCreatesTheSaveWithDefaultsBeforeTheHandOver) {
    ASSERT_FALSE(std::filesystem::exists(saveFile()));
    boot();
    // Before the first frame: the title screen may read the save as soon as it exists.
    EXPECT_EQ(userRow(), kDefaultUser);
    EXPECT_EQ(rows("UserTable"), 1);
    EXPECT_EQ(rows("CharacterTable"), 1);
    EXPECT_EQ(rows("UpgradeTable"), 1);
    EXPECT_TRUE(log().contains("rows : 0"));
    EXPECT_FALSE(log().contains(kHandOverLine));
}

TEST_F(SplashSceneTest, SecondBootLeavesTheSaveAsThePlayerLeftIt) {
    boot();
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, 12, 9));
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, 45100, 300));
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCharacter, 3, 2, 1, 1, 0, 0, 1));
    restartProcess();

    boot();
    EXPECT_EQ(userRow(), (Row{12, 9, 45100, 300, 0, 0, 0, 0}));
    int front = -1, middle = -1, back = -1;
    int skill1 = -1, skill2 = -1, skill3 = -1, skill4 = -1, id = -1;
    SaveDatabase::read(SaveStatements::kSelectCharacter, id, front, middle, back, skill1, skill2, skill3, skill4);
    EXPECT_EQ((Row{front, middle, back, skill1, skill2, skill3, skill4}), (Row{3, 2, 1, 1, 0, 0, 1}));
    EXPECT_EQ(rows("UserTable"), 1);
    EXPECT_EQ(rows("CharacterTable"), 1);
    EXPECT_EQ(rows("UpgradeTable"), 1);
    EXPECT_TRUE(log().contains("rows : 1"));
}

TEST_F(SplashSceneTest, FirstStartIsOneAfterEveryBootWhateverItWas) {
    for (std::optional<int> before : {std::optional<int>(), std::optional<int>(0), std::optional<int>(1),
                                      std::optional<int>(-3)}) {
        SCOPED_TRACE(before ? std::to_string(*before) : "absent");
        eng::KeyValueStore& store = eng::KeyValueStore::instance();
        if (before) {
            store.setIntegerForKey(StoredKeys::kFirstStart, *before);
        } else {
            store.deleteValueForKey(StoredKeys::kFirstStart);
        }
        ASSERT_TRUE(store.flush());
        restartProcess();

        boot();
        EXPECT_EQ(StoredKeys::read(StoredKeys::kFirstStart), 1);
        // flushed at once: a process killed on the splash still tells the title screen
        store.reload();
        EXPECT_EQ(StoredKeys::read(StoredKeys::kFirstStart), 1);
    }
}

// The hand-over comes in frame 180 of the splash's own time: frames the app spends in the
// background do not count, and the delay picks up where it stopped.
struct HandOverCase {
    const char* name;
    int64_t framesBeforeBackground;  // -1: the app stays in the foreground
    int stepsInBackground;           // frame requests while no frames run
};

void PrintTo(const HandOverCase& c, std::ostream* out) { *out << c.name; }

class SplashSceneHandOver : public SplashSceneTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(SplashSceneHandOver, ComesThreeSecondsAfterTheBoot) {
    const HandOverCase& c = GetParam();
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    if (c.framesBeforeBackground >= 0) {
        stepFrames(c.framesBeforeBackground);
        app.applicationDidEnterBackground();
        stepFrames(c.stepsInBackground);
        EXPECT_EQ(frame(), c.framesBeforeBackground);
        EXPECT_FALSE(log().contains(kHandOverLine));
        app.applicationWillEnterForeground();
    }
    stepFrames(179 - frame());
    EXPECT_FALSE(titleShown());
    EXPECT_NE(splash(), nullptr);
    stepFrames(1);
    EXPECT_EQ(frame(), 180);
    EXPECT_TRUE(titleShown());
    EXPECT_FALSE(log().contains(kHandOverLine));
    stepFrames(1);
    EXPECT_EQ(splash(), nullptr);
    EXPECT_TRUE(titleShown());
}

INSTANTIATE_TEST_SUITE_P(Boot, SplashSceneHandOver,
                         ::testing::Values(HandOverCase{"Foreground", -1, 0},
                                           HandOverCase{"BackgroundAtOnce", 0, 400},
                                           HandOverCase{"BackgroundMidway", 100, 1000},
                                           HandOverCase{"BackgroundOneFrameBefore", 179, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashSceneTest, SignInIsAskedForOnceASecondAfterTheBoot) {
    boot();
    ASSERT_NE(splash(), nullptr);
    EXPECT_TRUE(splash()->isScheduled(SplashScene::kReconnectKey));
    stepFrames(59);
    EXPECT_TRUE(splash()->isScheduled(SplashScene::kReconnectKey));
    stepFrames(1);
    EXPECT_FALSE(splash()->isScheduled(SplashScene::kReconnectKey));
}

TEST_F(SplashSceneTest, TheFourBattleTracksArePreloadedInOrderAndNothingPlays) {
    boot();
    using Kind = eng::RecordingAudioEngine::Kind;
    EXPECT_EQ(audio().files(Kind::PreloadBackgroundMusic),
              (std::vector<std::string>{"zelbrin_bgm_1.mp3", "zelbrin_bgm_2.mp3", "zelbrin_bgm_3.mp3",
                                        "zelbrin_bgm_4.mp3"}));
    // The menu layers built for their pictures set the effects volume; nothing is heard.
    EXPECT_EQ(audio().count(Kind::PlayBackgroundMusic), 0u);
    EXPECT_EQ(audio().count(Kind::PlayEffect), 0u);
}

TEST_F(SplashSceneTest, MissingPicturesAreOnlyLoggedInTheOrderTheyAreLoaded) {
    boot();
    // The menu layers' own pictures come in between; the boot's own come in this order.
    EXPECT_TRUE(inOrderWithin(kPreloadedPictures, missingPictures()));
    ASSERT_NE(splash(), nullptr);
    EXPECT_EQ(splash()->getChildrenCount(), 0u);
    EXPECT_EQ(userRow(), kDefaultUser);
    EXPECT_EQ(StoredKeys::read(StoredKeys::kFirstStart), 1);
    stepFrames(180);
    EXPECT_TRUE(titleShown());
}

TEST_F(SplashSceneTest, PresentPicturesStayDecodedAndTheSplashShowsAtTheCentre) {
    for (const std::string& name : kPreloadedPictures) assets().image(name, 4, 4);
    assets().image("splashscene.png", 300, 120);
    boot();
    for (const std::string& name : missingPictures())
        EXPECT_FALSE(inOrderWithin({name}, kPreloadedPictures)) << name;
    for (const std::string& name : kPreloadedPictures) {
        EXPECT_NE(eng::TextureCache::instance().getTextureForKey(name), nullptr) << name;
    }
    stepFrames(1);  // the throw-away sprites are gone; their pictures stay
    EXPECT_NE(eng::TextureCache::instance().getTextureForKey("mine.png"), nullptr);

    ASSERT_NE(splash(), nullptr);
    EXPECT_EQ(splash()->visibleSize, eng::Size(1242, 2208));
    ASSERT_EQ(splash()->getChildrenCount(), 1u);
    auto* picture = dynamic_cast<eng::Sprite*>(splash()->getChildren()[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPosition(), eng::Vec2(621, 1104));
    EXPECT_EQ(picture->getLocalZOrder(), 1);
    EXPECT_EQ(picture->getContentSize(), eng::Size(300, 120));
}

#ifdef ZELBRIN_ASSET_DIR
TEST_F(SplashSceneTest, TheAssetPackHoldsEveryPictureTheBootLoads) {
    eng::FileUtils::instance().addSearchPath(ZELBRIN_ASSET_DIR);
    boot();
    EXPECT_TRUE(missingPictures().empty()) << missingPictures().front();
    ASSERT_NE(splash(), nullptr);
    EXPECT_EQ(splash()->getChildrenCount(), 1u);
}
#endif

// A save file the boot cannot use costs the player nothing but the log lines: the first-entry
// mark, the splash and the hand-over come as always.
struct UnusableSaveCase {
    const char* name;
    mode_t directoryMode;                    // as seen by a user who is not the owner
    std::optional<std::string> fileContent;  // absent: no file
    mode_t fileMode;
    std::vector<std::string> lines;          // logged by the boot, in this order
    bool markReachesDisk;                    // "first_start" could be flushed
};

void PrintTo(const UnusableSaveCase& c, std::ostream* out) { *out << c.name; }

class SplashSceneUnusableSave : public SplashSceneTest, public ::testing::WithParamInterface<UnusableSaveCase> {};

TEST_P(SplashSceneUnusableSave, BootGoesOnAndLogs) {
    const UnusableSaveCase& c = GetParam();
    if (c.fileContent) {
        std::ofstream(saveFile(), std::ios::binary) << *c.fileContent;
        ::chmod(saveFile().c_str(), c.fileMode);
    }
    ::chmod(dataDir().c_str(), c.directoryMode);
    auto rights = std::make_unique<test::UnprivilegedFiles>();
    ASSERT_TRUE(rights->active()) << "file permissions cannot be made to apply here";

    boot();
    std::size_t at = 0;
    for (const std::string& expected : c.lines) {
        while (at < log().lines().size() && log().lines()[at].find(expected) == std::string::npos) ++at;
        EXPECT_LT(at, log().lines().size()) << "missing or out of order: " << expected;
        ++at;
    }
    EXPECT_EQ(StoredKeys::read(StoredKeys::kFirstStart), 1);
    EXPECT_NE(splash(), nullptr);
    // what reached the disk, before the title screen takes the mark
    eng::KeyValueStore::instance().reload();
    EXPECT_EQ(StoredKeys::read(StoredKeys::kFirstStart), c.markReachesDisk ? 1 : 0);
    stepFrames(180);
    EXPECT_TRUE(titleShown());

    rights.reset();
    if (c.fileContent) {
        std::ifstream in(saveFile(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), *c.fileContent);
    }
    ::chmod(dataDir().c_str(), 0700);
}

const std::string kNotADatabase(4096, '\x5a');

INSTANTIATE_TEST_SUITE_P(
    Boot, SplashSceneUnusableSave,
    ::testing::Values(
        UnusableSaveCase{"NotADatabase", 0777, kNotADatabase, 0666,
                         {"111", "create table failed : file is not a database",
                          "create table failed : file is not a database",
                          "create table failed : file is not a database"},
                         true},
        UnusableSaveCase{"ReadOnlyEmptyFile", 0777, std::string(), 0444,
                         {"111", "create table failed : attempt to write a readonly database",
                          "create table failed : attempt to write a readonly database",
                          "create table failed : attempt to write a readonly database"},
                         true},
        UnusableSaveCase{"ReadOnlyDirectory", 0555, std::nullopt, 0,
                         {"111", "open database failed,  number14", "KeyValueStore: saving the preferences"},
                         false}),
    [](const ::testing::TestParamInfo<UnusableSaveCase>& info) { return std::string(info.param.name); });

}  // namespace
