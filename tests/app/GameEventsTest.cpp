/*
 * Checks the event log, which is reached through static calls and so outlives a single test: what
 * a record holds, how it is found by name, and which names it refuses. The fixture therefore
 * empties the log before and after each test. Frames advance only when a test steps them, which is
 * why the expected frame numbers are exact.
 */
#include "app/GameEvents.h"

#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "support/TestWorld.h"

namespace {

class GameEventsTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        GameEvents::clear();
    }
    void TearDown() override {
        GameEvents::clear();
        TestWorld::TearDown();
    }
};

TEST_F(GameEventsTest, AnEventCarriesTheFrameItHappenedIn) {
    // Raised while the scene is built, before any frame: it belongs to frame 1. Raised from an
    // action that fires in frame 120: it says 120, the frame a test would step to.
    auto* scene = eng::Scene::create();
    GameEvents::record(GameEvents::kStartGame, 7);
    // At 60 frames a second the 2.0 s delay ends in frame 120. Both records come from one
    // callback, so they share that frame and keep their call order.
    scene->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([&] {
                                               GameEvents::record(GameEvents::kClockOut, 7);
                                               GameEvents::record(GameEvents::kSceneReplaced);
                                           })));
    eng::Director::instance().runWithScene(scene);
    stepSeconds(3.0);

    const auto& events = GameEvents::events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "StartGame");
    EXPECT_EQ(events[0].frame, 1);
    EXPECT_EQ(events[0].detail, 7);
    EXPECT_EQ(events[1].name, "clock out");
    EXPECT_EQ(events[1].frame, 120);
    EXPECT_EQ(events[1].detail, 7);
    EXPECT_EQ(events[2].frame, 120);
    // No detail was passed for this one, and it has to read as absent, not as 0.
    EXPECT_FALSE(events[2].detail.has_value());
}

TEST_F(GameEventsTest, LookupsFindTheFirstAndLatestTimeAndClearForgetsAll) {
    GameEvents::record(GameEvents::kGameOver, 3);
    stepFrames(10);
    GameEvents::record(GameEvents::kEndLayerShown, 3);
    GameEvents::record(GameEvents::kGameOver, 4);

    EXPECT_EQ(GameEvents::count(GameEvents::kGameOver), 2);
    EXPECT_EQ(GameEvents::count(GameEvents::kStageCleared), 0);
    // A lookup without a match returns null, so this is asserted before the dereferences below.
    ASSERT_NE(GameEvents::first(GameEvents::kGameOver), nullptr);
    EXPECT_EQ(GameEvents::first(GameEvents::kGameOver)->detail, 3);
    EXPECT_EQ(GameEvents::first(GameEvents::kGameOver)->frame, 1);
    EXPECT_EQ(GameEvents::last(GameEvents::kGameOver)->detail, 4);
    // Ten frames are finished, so a record made between steps belongs to the next one: 10 + 1 =
    // 11.
    EXPECT_EQ(GameEvents::last(GameEvents::kGameOver)->frame, 11);
    EXPECT_EQ(GameEvents::last(GameEvents::kTopDoorOpened), nullptr);

    GameEvents::clear();
    EXPECT_TRUE(GameEvents::events().empty());
    EXPECT_EQ(GameEvents::first(GameEvents::kGameOver), nullptr);
}

TEST_F(GameEventsTest, AnEventWithoutANameIsLoggedAndNotRecorded) {
    GameEvents::record(nullptr);
    GameEvents::record("", 2);
    EXPECT_TRUE(GameEvents::events().empty());
    EXPECT_EQ(log().count("an event without a name"), 2u);
}

}  // namespace
