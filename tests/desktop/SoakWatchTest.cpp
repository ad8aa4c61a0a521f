/*
 * Steps the engine's director frame by frame under a SoakWatch and checks when the watch ends a
 * run, with which exit code and which message. Scenes are put on through a helper that also steps
 * long enough for the watch to settle. Each test plays a healthy run and a failing one in the same
 * loop, so a watch that failed too eagerly would be caught as well. The director is shared by both
 * passes and is reset after each.
 */
#include "desktop/SoakWatch.h"

#include "app/GameEvents.h"
#include "desktop/RunReport.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SoakWatchTest : public test::TestWorld {
protected:
    // One frame of the run, watched as the runners do.
    void step(SoakWatch& watch, int64_t frames = 1) {
        // Stepping stops as soon as the watch has finished, so later calls add no frames and the
        // failure stays as it was found.
        for (int64_t i = 0; i < frames && !watch.finished(); ++i) {
            // The number is taken before the step: with 10 frames behind it, the director steps
            // and the watch is told of frame 11.
            int64_t stepping = eng::Director::instance().getTotalFrames() + 1;
            eng::Director::instance().stepFrame();
            watch.afterFrame(stepping);
        }
    }
    // A scene with a child, replacing whatever runs, settled.
    eng::Scene* changeScene(SoakWatch& watch) {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::Node::create());
        eng::Director& director = eng::Director::instance();
        if (director.getRunningScene()) director.replaceScene(scene); else director.runWithScene(scene);
        step(watch, SoakWatch::kSettleFrames + 1);
        return scene;
    }
};

TEST_F(SoakWatchTest, FailsOnlyWhenSomethingOfAReplacedSceneLivesOn) {
    for (bool keepOld : {false, true}) {
        SCOPED_TRACE(keepOld ? "the old scene kept" : "the old scene let go");
        SoakWatch watch;
        // The reference is taken while the scene is still running, since the next change lets go
        // of it. Kept, the scene and its one child make the two objects reported below.
        eng::RefPtr<eng::Scene> old(changeScene(watch));
        if (!keepOld) old.reset();
        changeScene(watch);
        EXPECT_EQ(watch.finished(), keepOld);
        EXPECT_EQ(watch.exitCode(), keepOld ? SoakWatch::kFailedExit : 0);
        if (keepOld) {
            // the scene and its child
            EXPECT_NE(watch.failure().find("2 objects of scenes no longer running"), std::string::npos)
                << watch.failure();
            EXPECT_NE(watch.failure().find("eng::Scene"), std::string::npos) << watch.failure();
        }
        RunReport report;
        watch.addToReport(report);
        ASSERT_EQ(report.sections.size(), 1u);
        EXPECT_EQ(report.sections[0].key, "soak");
        EXPECT_NE(report.sections[0].json.find(keepOld ? "\"ok\":false" : "\"ok\":true"), std::string::npos);
        eng::Director::instance().reset();
    }
}

TEST_F(SoakWatchTest, FailsWhenObjectsOfNoScenePileUpAtEveryEquivalentMoment) {
    for (bool leak : {false, true}) {
        SCOPED_TRACE(leak ? "a node left over at every change" : "a steady cache");
        SoakWatch watch;
        std::vector<eng::RefPtr<eng::Node>> kept;
        kept.emplace_back(eng::Node::create());  // one lasting object of no scene is no leak
        // (the state is named after the scene's first child: eng::Node here)
        for (int change = 0; change <= SoakWatch::kGrowthStreak + 1 && !watch.finished(); ++change) {
            // The leaking pass adds one node before each change, outside any scene; the steady
            // pass keeps just the first.
            if (leak) kept.emplace_back(eng::Node::create());
            changeScene(watch);
        }
        EXPECT_EQ(watch.finished(), leak);
        if (leak) {
            EXPECT_NE(watch.failure().find("grow at every start of eng::Node"), std::string::npos)
                << watch.failure();
        }
        eng::Director::instance().reset();
    }
}

TEST_F(SoakWatchTest, FailsWhenNothingAdvancesForTheStallLimit) {
    for (bool events : {true, false}) {
        SCOPED_TRACE(events ? "an event every second" : "nothing happens");
        SoakWatch watch(120);
        changeScene(watch);
        for (int second = 0; second < 5; ++second) {
            // The limit of 120 frames is two seconds at 60 a second. With an event before every 60
            // frames the count never gets that far; without one it runs out within the 300 frames
            // offered.
            if (events) GameEvents::record(GameEvents::kPatternStarted, second);
            step(watch, 60);
        }
        EXPECT_EQ(watch.finished(), !events);
        if (!events) {
            EXPECT_NE(watch.failure().find("the game stopped advancing: 2 s of game time"), std::string::npos)
                << watch.failure();
        }
        eng::Director::instance().reset();
    }
}

}  // namespace
