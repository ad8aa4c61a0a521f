/*
 * Lets the autopilot play the game frame by frame and checks how far it gets: through a stage,
 * from the title into a battle, past message boxes, and on after a game over. Tests begin with
 * DirectStart::launch() for a given stage or with AppDelegate for the whole start-up, then hand
 * over to playUntil(), which steps frames until a condition holds. Results are read from the
 * recorded game events, the pilot's own counts and, for purchases, the save database.
 */
#include "desktop/Autopilot.h"

#include "app/AppDelegate.h"
#include "app/DirectStart.h"
#include "app/MessageBoxLook.h"
#include "app/GameEvents.h"
#include "battle/GameScene.h"
#include "desktop/RunRecorder.h"
#include "desktop/RunReport.h"
#include "engine/Director.h"
#include "engine/InGameMessageBox.h"
#include "engine/MessageBox.h"
#include "menus/UpgradeScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "support/TestWorld.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace {

// The autopilot takes part in every frame as the program's runners let it: before the step it
// may queue touches, after it reads what happened.
class AutopilotTest : public test::TestWorld {
protected:
    // Steps until `done` holds or the time is up; true when it held.
    bool playUntil(const std::function<bool()>& done, double seconds) {
        // Time is counted in frames at 60 a second, so 40 seconds are 2400 frames. The condition
        // is looked at only after a step, so one frame runs even if it already held.
        const int64_t frames = static_cast<int64_t>(seconds * 60);
        for (int64_t i = 0; i < frames; ++i) {
            // The number of the frame about to be stepped. Both hooks must get the same one, so it
            // is worked out before stepFrames() moves the counter on.
            const int64_t frame = eng::Director::instance().getTotalFrames() + 1;
            pilot.beforeFrame(frame);
            stepFrames(1);
            pilot.afterFrame(frame);
            if (done()) return true;
        }
        return false;
    }

    // Battles begun so far. Waiting for this to rise by one is how the tests notice that the next
    // battle has started.
    static int started() { return GameEvents::count(GameEvents::kStartGame); }

    Autopilot pilot;
};

TEST_F(AutopilotTest, ClearsTheFirstStageByDraggingTheShip) {
    ASSERT_TRUE(DirectStart::launch(1));
    ASSERT_TRUE(playUntil([&] { return pilot.stagesCleared() == 1; }, 40));

    EXPECT_EQ(pilot.stagesEntered(), 1);
    EXPECT_TRUE(pilot.deaths().empty());
    const GameEvent* cleared = GameEvents::first(GameEvents::kStageCleared);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->detail, 1);
    EXPECT_EQ(GameEvents::count(GameEvents::kGameOver), 0);

    RunReport report;
    pilot.addToReport(report);
    ASSERT_EQ(report.sections.size(), 1u);
    EXPECT_EQ(report.sections[0].key, "autopilot");
    // The whole text is compared, so the order of the keys and the blanks between them count too.
    EXPECT_EQ(report.sections[0].json,
              R"({"stages_entered": 1, "stages_cleared": 1, "deaths": 0, "death_list": []})");
}

TEST_F(AutopilotTest, PressesStartOnTheTitleAndReachesABattle) {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // No stage is launched here, so a battle can only begin if the pilot gets through the title
    // itself.
    ASSERT_TRUE(playUntil([] { return started() == 1; }, 30));
    EXPECT_NE(GameEvents::first(GameEvents::kBootHandedOver), nullptr);
    // And it flies: the ship leaves the place the intro brought it to.
    GameScene* battle = RunRecorder::runningBattle();
    ASSERT_NE(battle, nullptr);
    // Kept as a copy, to be measured against while the ship moves.
    const eng::Vec2 parked = battle->getMyShipPosition();
    ASSERT_TRUE(playUntil([&] { return battle->getMyShipPosition().distance(parked) > 20; }, 10));
}

TEST_F(AutopilotTest, ClosesMessageBoxesWithOkBeforeItGoesOn) {
    eng::MessageBox::install(std::make_unique<eng::InGameMessageBox>(MessageBoxLook::style()));
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    eng::MessageBox::show("Thank you so much!", "Bravo");
    eng::MessageBox::show("Get 5000Coin!", "Bravo");
    ASSERT_TRUE(playUntil([] { return started() == 1; }, 40));
    // No open panel and nothing waiting means that both boxes were closed, not just the first.
    EXPECT_EQ(eng::InGameMessageBox::installed()->panel(), nullptr);
    EXPECT_EQ(eng::InGameMessageBox::installed()->waiting(), 0u);
}

TEST_F(AutopilotTest, GoesFromAGameOverBackIntoABattleAndTellsHowLongTheShipLasted) {
    ASSERT_TRUE(DirectStart::launch(2));
    ASSERT_TRUE(playUntil([] { return started() == 1; }, 10));
    // A condition that never holds turns playUntil() into a timer of 3 x 60 = 180 frames. It
    // returns false by design, so the result is not checked.
    playUntil([] { return false; }, 3);  // three seconds of flight, then the hit
    GameScene* battle = RunRecorder::runningBattle();
    ASSERT_NE(battle, nullptr);
    battle->shipDies();

    ASSERT_TRUE(playUntil([] { return started() == 2; }, 20));
    ASSERT_EQ(pilot.deaths().size(), 1u);
    EXPECT_EQ(pilot.deaths()[0].stage, 2);
    // The tolerance of 0.05 s is three frames.
    EXPECT_NEAR(pilot.deaths()[0].seconds, 3.0, 0.05);
    EXPECT_EQ(GameEvents::last(GameEvents::kStartGame)->detail, 2);  // replay: the same stage again
}

// Every third game over it goes by the upgrade screen, buys the cheapest things first (parts of
// the first level, then items of the first level) and plays on.
TEST_F(AutopilotTest, EveryThirdGameOverSpendsTheCoinsOnTheUpgradeScreen) {
    struct Case {
        int coins;
        int parts;  // part levels bought
        int items;  // item levels bought
    };
    // Parts go before items: 6000 coins reach one part, and only 21000 leave enough after three
    // parts for an item.
    for (const Case c : {Case{4000, 0, 0}, Case{6000, 1, 0}, Case{21000, 3, 1}}) {
        SCOPED_TRACE(c.coins);
        // The test framework does this only once per test, so each case renews the world by hand.
        TearDown();
        SetUp();
        Autopilot fresh;
        // The deaths are kept in the pilot. Those of the case before would be added to this one
        // and spoil the count checked below.
        std::swap(pilot, fresh);
        ASSERT_TRUE(DirectStart::launch(1));
        bool upgradeSeen = false;
        // Looks at the running scene after every frame and remembers a hit, since the upgrade
        // screen is gone again by the time the next battle starts.
        auto watchUpgrade = [&] { upgradeSeen = upgradeSeen || RunRecorder::sceneName() == "UpgradeScene"; };
        for (int death = 1; death <= Autopilot::kUpgradeEvery; ++death) {
            ASSERT_TRUE(playUntil([&] { return started() == death; }, 40)) << "battle " << death;
            GameScene* battle = RunRecorder::runningBattle();
            ASSERT_NE(battle, nullptr);
            battle->record.coin = c.coins;  // the game over stores it
            battle->shipDies();
            // The last game over is left out, because its way back leads through the upgrade
            // screen and needs the longer wait after the loop.
            if (death < Autopilot::kUpgradeEvery) {
                ASSERT_TRUE(playUntil([&] { watchUpgrade(); return started() == death + 1; }, 20));
                EXPECT_FALSE(upgradeSeen) << "after game over " << death;
            }
        }
        // The upgrade screen, the title, and the next battle.
        ASSERT_TRUE(playUntil([&] { watchUpgrade(); return started() == Autopilot::kUpgradeEvery + 1; }, 60));
        EXPECT_TRUE(upgradeSeen);
        EXPECT_EQ(pilot.deaths().size(), static_cast<std::size_t>(Autopilot::kUpgradeEvery));

        int id = 0, front = 0, middle = 0, back = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        ASSERT_TRUE(SaveDatabase::read(SaveStatements::kSelectCharacter, id, front, middle, back, s1, s2, s3, s4));
        // Only the sum is checked, so it does not matter which of the three parts was bought.
        EXPECT_EQ(front + middle + back, c.parts);
        int shop = 0;
        // read() is given one variable per column, so the items are spelled out from 0 to 18
        // below. A change to kItemKinds has to go together with that list.
        std::array<int, UpgradeScene::kItemKinds> items{};
        auto& l = items;
        ASSERT_TRUE(SaveDatabase::read(SaveStatements::kSelectUpgrades, id, shop, l[0], l[1], l[2], l[3], l[4], l[5],
                                       l[6], l[7], l[8], l[9], l[10], l[11], l[12], l[13], l[14], l[15], l[16], l[17],
                                       l[18]));
        int itemLevels = 0;
        for (int level : items) itemLevels += level;
        EXPECT_EQ(itemLevels, c.items);
    }
}

}  // namespace
