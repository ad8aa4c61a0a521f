/*
 * Starts the game straight in a battle through DirectStart::launch and checks both results: the
 * stage numbers left in the save and the scene on screen. Each test reads the save back with
 * SaveDatabase rather than trusting launch's return value alone. Where a test needs a known save,
 * SplashScene::CreateDB comes first, because the updates address a row that must already exist.
 */
#include "app/DirectStart.h"

#include "app/SplashScene.h"
#include "battle/GameScene.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/Battles.h"
#include "support/TestWorld.h"

#include <vector>

namespace {

using Row = std::vector<int>;

class DirectStartTest : public test::TestWorld {
protected:
    // top_stage, now_stage, coin, effect_sound
    static Row stages() {
        // SaveDatabase::read leaves its targets alone when it fails or finds no row, so the
        // ignored result still shows: the row stays at four times -1, which no test expects.
        Row r(4, -1);
        SaveDatabase::read(SaveStatements::kSelectTitleInfo, r[0], r[1], r[2], r[3]);
        return r;
    }
    // the battle on screen, or null
    static GameScene* battle() { return test::runningBattle(); }
    static bool splashOnScreen() {
        eng::Scene* scene = eng::Director::instance().getRunningScene();
        if (!scene) return false;
        // Only the scene's direct children are looked at, which is where the boot scene holds its
        // splash layer.
        for (eng::Node* child : scene->getChildren())
            if (dynamic_cast<SplashScene*>(child)) return true;
        return false;
    }
};

TEST_F(DirectStartTest, FreshSaveIsCreatedAndTheChosenStageBecomesTheBestToo) {
    ASSERT_TRUE(DirectStart::launch(7));
    // The default row holds stages 1 and 1 with 3000 coins; launching stage 7 raises both stages
    // and leaves the coins.
    EXPECT_EQ(stages(), (Row{7, 7, 3000, 0}));
    EXPECT_EQ(StoredKeys::read(StoredKeys::kFirstStart), 1);
    EXPECT_EQ(eng::Director::instance().getDesignResolution(), eng::Size(1242, 2208));
    EXPECT_TRUE(eng::Director::instance().isKeepScreenOn());
    ASSERT_NE(battle(), nullptr);
    EXPECT_EQ(battle()->record.nowStage, 7);
    EXPECT_FALSE(splashOnScreen());
}

// The expected best stage is the larger of the old best and the chosen one: 12 and 5 leave 12, 12
// and 40 give 40. The stage to play is the chosen one each time.
TEST_F(DirectStartTest, TheBestStageOnlyEverGoesUp) {
    struct Case {
        int top, now, chosen;
        Row after;  // top_stage, now_stage, coin, effect_sound
    };
    const Case cases[] = {
        {12, 3, 5, {12, 5, 900, 0}},    // below the best: only the stage to play changes
        {12, 3, 12, {12, 12, 900, 0}},  // the best itself
        {12, 3, 1, {12, 1, 900, 0}},
        {12, 3, 40, {40, 40, 900, 0}},  // beyond: the best follows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Without the reset, the battle found at the end of a case could be the one left running
        // by the case before.
        eng::Director::instance().reset();
        SplashScene::CreateDB();
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, c.top, c.now));
        // 900 differs from the 3000 of a fresh save, so the expected rows also show that launch
        // neither changes the coins nor writes the default row again.
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoin, 900));
        ASSERT_TRUE(DirectStart::launch(c.chosen));
        EXPECT_EQ(stages(), c.after);
        ASSERT_NE(battle(), nullptr);
        EXPECT_EQ(battle()->record.nowStage, c.chosen);
    }
}

TEST_F(DirectStartTest, AStageBelowTheFirstRunsNothingAndLeavesTheSave) {
    SplashScene::CreateDB();
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, 4, 2));
    // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int literal. The log is cleared on each pass, so the message has to come from that very
    // launch.
    for (int stage : {0, -1, -2147483647 - 1}) {
        log().clear();
        EXPECT_FALSE(DirectStart::launch(stage));
        EXPECT_TRUE(log().contains("there is no stage"));
        EXPECT_EQ(eng::Director::instance().getRunningScene(), nullptr);
        // Stages 4 and 2 differ from the defaults and from each other, so a reset or a swapped
        // write would show.
        EXPECT_EQ(stages(), (Row{4, 2, 3000, 0}));
    }
}

TEST_F(DirectStartTest, AnUnwritableSaveIsLoggedAndTheBattleStillRuns) {
    // a directory where the save file should be: nothing can be opened, nothing stored
    ASSERT_TRUE(eng::FileUtils::instance().createDirectory(dataDir() + "/save.sqlite"));
    // True here means that the battle runs, not that the stage was stored; the failed write shows
    // only in the log.
    EXPECT_TRUE(DirectStart::launch(3));
    EXPECT_TRUE(log().contains("open database failed"));
    EXPECT_TRUE(log().contains("DirectStart: stage 3 could not be stored"));
    EXPECT_NE(battle(), nullptr);
}

}  // namespace
