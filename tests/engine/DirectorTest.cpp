/*
 * Drives the director frame by frame and checks what a frame does, in which order, and how scenes
 * take over from one another. Scenes that write their enter, exit, cleanup and freeing into a
 * shared trace show the exact order of a handover, while counters behind touch listeners show
 * whether input got through. Replacing a scene or queueing a touch takes effect only when a frame
 * is stepped, so the tests first make their requests, then step, then compare. Pausing, stopping,
 * window mapping and resetting are tested on the same director.
 */
#include "engine/AutoreleasePool.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/MainThreadQueue.h"
#include "engine/MoveBy.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/TransitionSlideInRight.h"
#include "engine/TransitionSlideInTop.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Vec2;
using test::TracingScene;

class Director : public test::EngineFixture {
protected:
    // Puts a claiming touch listener on the node and returns the index of its counter, to be read
    // with taps(). Each count lives on the heap because the listener holds a raw pointer to it,
    // which must stay valid when the vector grows.
    int tapsOn(eng::Node* node) {
        int* count = new int(0);
        counters.emplace_back(count);
        auto* l = eng::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [count](eng::Touch*) {
            ++*count;
            return true;
        };
        director().eventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return static_cast<int>(counters.size() - 1);
    }
    int taps(int which) { return *counters[static_cast<std::size_t>(which)]; }
    // Only queues the press and the release. Nothing reaches a listener until the next
    // stepFrame().
    void tap() {
        director().eventDispatcher().queueTouchBegan(0, {5, 5});
        director().eventDispatcher().queueTouchEnded(0, {5, 5});
    }

    std::vector<std::unique_ptr<int>> counters;
    std::vector<std::string> trace;
};

TEST_F(Director, AFrameRunsInputThenPostedWorkThenActionsThenTimersThenDrawing) {
    eng::Scene* scene = runScene();
    test::RecordingRenderer renderer;
    director().setRenderer(&renderer);
    std::vector<std::string> order;
    auto* l = eng::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](eng::Touch*) {
        order.push_back("input drawn=" + std::to_string(renderer.frames()));
        return true;
    };
    director().eventDispatcher().addEventListenerWithSceneGraphPriority(l, scene);
    // Timer, action, touch and posted work are set up in a different order from the one expected,
    // so the result can only come from the frame's own sequence.
    scene->schedule([&](float) { order.push_back("timer"); }, 0.0f, 0, 0.0f, "t");
    scene->runAction(eng::CallFunc::create([&] { order.push_back("action"); }));
    director().eventDispatcher().queueTouchBegan(0, {1, 1});
    eng::MainThreadQueue::instance().post([&] { order.push_back("posted"); });
    // Nobody keeps this node, so the pool holds its only reference and the frame's end frees it.
    // After that the pointer serves only as an address to look up.
    eng::Ref* scrap = eng::Node::create();
    director().stepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"input drawn=0", "posted", "action", "timer"}));
    EXPECT_EQ(renderer.frames(), 1);
    EXPECT_FALSE(eng::AutoreleasePool::instance().contains(scrap));
    EXPECT_EQ(director().getTotalFrames(), 1);
}

TEST_F(Director, ReplacingTheSceneSwapsAtTheStartOfTheNextFrame) {
    auto* first = TracingScene::create(&trace, "title");
    director().runWithScene(first);
    EXPECT_EQ(trace, (std::vector<std::string>{"title enter"}));
    auto* second = TracingScene::create(&trace, "battle");
    int timerRuns = 0;
    // The swap comes before the timers of the frame, so this timer never gets a turn and the count
    // stays 0.
    first->schedule([&](float) { ++timerRuns; }, 0.0f, "t");
    director().replaceScene(second);
    // The request is only noted: the old scene is still the running one and nothing has been added
    // to the trace.
    EXPECT_EQ(director().getRunningScene(), first);
    EXPECT_EQ(trace.size(), 1u);
    director().stepFrame();
    EXPECT_EQ(director().getRunningScene(), second);
    // Created before the first frame, the old scene was still in the pool until the frame's end.
    EXPECT_EQ(trace, (std::vector<std::string>{"title enter", "title exit", "title cleanup", "battle enter",
                                               "title freed"}));
    EXPECT_EQ(timerRuns, 0);
}

TEST_F(Director, AMenuTouchMayReplaceItsOwnScene) {
    auto* title = TracingScene::create(&trace, "title");
    director().runWithScene(title);
    eng::Node* button = addNode(title);
    auto* l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [](eng::Touch*) { return true; };
    l->onTouchEnded = [&, button](eng::Touch*) {
        director().replaceScene(TracingScene::create(&trace, "upgrade"));
        director().replaceScene(TracingScene::create(&trace, "battle"));  // a second press: the later wins
        button->setPosition(1, 1);  // the old scene is still whole inside the callback
        trace.push_back("callback done");
    };
    director().eventDispatcher().addEventListenerWithSceneGraphPriority(l, button);
    tap();
    director().stepFrame();
    // The first replacement was superseded before it ever entered, so its only entry is its
    // freeing at the end of this frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"title enter", "callback done", "upgrade freed"}));
    director().stepFrame();
    // Here the old scene is freed before the new one enters. The pool already let go of it at the
    // end of the previous frame, so dropping it in the swap releases the last reference.
    EXPECT_EQ(trace, (std::vector<std::string>{"title enter", "callback done", "upgrade freed", "title exit",
                                               "title cleanup", "title freed", "battle enter"}));
}

// One direction of slide: where the incoming scene starts and where the outgoing one ends, each
// one design size (1242 x 2208) away from the origin.
struct SlideCase {
    const char* name;
    bool fromTop;
    Vec2 inStartsAt;
    Vec2 outEndsAt;
};

TEST_F(Director, TransitionsSlideTheNewSceneInAndHandOver) {
    for (const SlideCase& c : {SlideCase{"from the top", true, {0, 2208}, {0, -2208}},
                               SlideCase{"from the right", false, {1242, 0}, {-1242, 0}}}) {
        SCOPED_TRACE(c.name);
        // Reset comes first for two reasons: ending the previous case's scenes still writes to the
        // trace, and their listeners point at the counters that are freed two lines further down.
        director().reset();
        trace.clear();
        counters.clear();
        auto* title = TracingScene::create(&trace, "old");
        director().runWithScene(title);
        int oldTaps = tapsOn(title);
        auto* next = TracingScene::create(&trace, "new");
        int newTaps = tapsOn(next);
        eng::Node* ship = addNode(next);
        ship->runAction(eng::MoveBy::create(1.0f, {60, 0}));  // the new scene's own life starts at once
        eng::Scene* transition = c.fromTop ? static_cast<eng::Scene*>(eng::TransitionSlideInTop::create(1.0f, next))
                                           : eng::TransitionSlideInRight::create(1.0f, next);
        director().replaceScene(transition);
        director().stepFrame();  // the transition takes over and the slide starts in this frame
        EXPECT_EQ(director().getRunningScene(), transition);
        // Both scenes are running during the slide: the new one has entered and the old one has
        // not yet left.
        EXPECT_EQ(trace, (std::vector<std::string>{"old enter", "new enter"}));
        EXPECT_TRUE(title->isRunning());

        tap();
        director().stepFrame();
        EXPECT_EQ(taps(oldTaps) + taps(newTaps), 0) << "input is off during the slide";

        stepFrames(28);  // 30 frames into the slide
        // Halfway through, each scene has covered half its way. From the top that puts the new
        // scene at (0, 1104) and the old one at (0, -1104).
        EXPECT_EQ(next->getPosition(), c.inStartsAt * 0.5f);
        EXPECT_EQ(title->getPosition(), c.outEndsAt * 0.5f);
        stepFrames(30);  // the slide ends on its 60th frame
        EXPECT_EQ(next->getPosition(), Vec2(0, 0));
        director().stepFrame();  // and hands over at the start of the next
        EXPECT_EQ(director().getRunningScene(), next);
        // The new scene enters once, when the slide starts, and is handed over without leaving and
        // entering again. That is why the ship's action ran through and covered its full 60.
        EXPECT_EQ(trace, (std::vector<std::string>{"old enter", "new enter", "old exit", "old cleanup", "old freed"}));
        EXPECT_EQ(ship->getPosition(), Vec2(60, 0));

        tap();
        director().stepFrame();
        // One and not two: the tap made during the slide was dropped, not held back until input
        // returned.
        EXPECT_EQ(taps(newTaps), 1) << "input is back";
    }
}

TEST_F(Director, ASceneReplacedDuringATransitionEndsBothCleanly) {
    auto* title = TracingScene::create(&trace, "old");
    director().runWithScene(title);
    auto* next = TracingScene::create(&trace, "sliding");
    director().replaceScene(eng::TransitionSlideInRight::create(1.0f, next));
    stepFrames(10);
    director().replaceScene(TracingScene::create(&trace, "home"));
    stepFrames(1);
    // The scene sliding out is ended first, then the one sliding in, and only then does the new
    // scene enter.
    EXPECT_EQ(trace, (std::vector<std::string>{"old enter", "sliding enter", "old exit", "old cleanup", "old freed",
                                               "sliding exit", "sliding cleanup", "sliding freed", "home enter"}));
    // A transition switches input off, so one that is cut short must switch it on again or the
    // next scene would hear no touches.
    EXPECT_TRUE(director().eventDispatcher().isEnabled());
}

TEST_F(Director, PauseFreezesClocksButMenusStillTakeTouches) {
    eng::Scene* scene = runScene();
    eng::Node* ship = addNode();
    ship->runAction(eng::MoveBy::create(1.0f, {60, 0}));
    int ticks = 0;
    ship->schedule([&](float) { ++ticks; }, 0.0f, "t");
    int menuTaps = tapsOn(scene);
    stepFrames(10);
    director().pause();
    EXPECT_TRUE(director().isPaused());
    tap();
    stepFrames(20);
    EXPECT_EQ(taps(menuTaps), 1);
    // The ship moves 60 units in 60 frames, so the 10 frames before the pause bring it to 10. The
    // 20 paused frames add nothing to it, though they do count in the total of 30.
    EXPECT_EQ(ship->getPosition(), Vec2(10, 0));
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(director().getTotalFrames(), 30);
    director().resume();
    stepFrames(10);
    EXPECT_EQ(ship->getPosition(), Vec2(20, 0));
    EXPECT_EQ(ticks, 20);
}

TEST_F(Director, WhatStartsAfterAPausedFrameCountsFromTheNextFrame) {
    // A frame spent paused must not leave the next start a frame late.
    eng::Scene* scene = runScene();
    director().pause();
    stepFrames(3);
    director().resume();
    int64_t start = director().getTotalFrames();
    int64_t calledAt = -1, tickedAt = -1;
    scene->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([&] {
        // Inside a callback the counter holds the frames already finished, so the 1 adds the
        // current one. With start at 3, the 60th frame reads 62, and 62 + 1 - 3 gives 60.
        calledAt = director().getTotalFrames() + 1 - start;
    })));
    scene->scheduleOnce([&](float) { tickedAt = director().getTotalFrames() + 1 - start; }, 1.0f, "once");
    stepFrames(70);
    EXPECT_EQ(calledAt, 60);
    EXPECT_EQ(tickedAt, 60);
}

TEST_F(Director, StoppedAnimationFreezesEverything) {
    eng::Scene* scene = runScene();
    test::RecordingRenderer renderer;
    director().setRenderer(&renderer);
    eng::Node* node = addNode();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.0f, "t");
    int menuTaps = tapsOn(scene);
    director().stopAnimation();
    EXPECT_FALSE(director().isAnimating());
    // Unlike a pause, a stop lets no frame run at all, so this tap stays queued and is delivered
    // by the first frame after the restart.
    tap();
    stepFrames(5);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(taps(menuTaps), 0);
    EXPECT_EQ(renderer.frames(), 0);
    EXPECT_EQ(director().getTotalFrames(), 0);
    director().startAnimation();
    stepFrames(1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(taps(menuTaps), 1);
    EXPECT_EQ(renderer.frames(), 1);
}

// A recorder of the run hears the application leave and rejoin the foreground.
TEST_F(Director, AnAnimationObserverHearsEveryStopAndStart) {
    std::vector<bool> heard;
    director().setAnimationObserver([&](bool animating) { heard.push_back(animating); });
    director().stopAnimation();
    director().startAnimation();
    // Clearing the observer ends the reports, so the second stop and start add nothing to the two
    // entries.
    director().setAnimationObserver(nullptr);
    director().stopAnimation();
    director().startAnimation();
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(Director, ShowsTheWholeDesignAreaLetterboxed) {
    EXPECT_EQ(director().getVisibleSize(), eng::Size(1242, 2208));
    EXPECT_EQ(director().getVisibleOrigin(), Vec2(0, 0));
    struct Case {
        int w, h;
        eng::Rect viewport;
    };
    // The picture keeps its proportions and the spare room is split evenly. A window 3208 high has
    // 1000 to spare and gets bars of 500 above and below; half the design size in both directions
    // leaves none.
    for (const Case& c : {Case{621, 1104, {0, 0, 621, 1104}}, Case{1242, 3208, {0, 500, 1242, 2208}},
                          Case{2242, 2208, {500, 0, 1242, 2208}}}) {
        EXPECT_EQ(director().viewportFor(c.w, c.h), c.viewport) << c.w << "x" << c.h;
    }
    director().setWindowSize(2242, 2208);  // bars left and right
    // Window y runs down from the top while design y runs up from the bottom, so the picture's top
    // edge maps to 2208. The 500 is the width of the left bar.
    EXPECT_EQ(director().windowToDesign(500, 0), Vec2(0, 2208));      // top-left of the picture
    EXPECT_EQ(director().windowToDesign(1742, 2208), Vec2(1242, 0));  // bottom-right
    director().setWindowSize(621, 1104);  // half size
    // At a scale of one half, 310.5 becomes 621, and 1104 - 552 = 552 from the bottom becomes
    // 1104.
    EXPECT_EQ(director().windowToDesign(310.5f, 552), Vec2(621, 1104));
}

TEST_F(Director, KeepsItsSettingsUntilReset) {
    test::LogCapture log;
    director().setKeepScreenOn(true);
    director().setAnimationInterval(1.0f / 30.0f);
    director().setAnimationInterval(-1.0f);  // refused
    director().setDesignResolution(0, 100);  // refused
    EXPECT_TRUE(director().isKeepScreenOn());
    EXPECT_FLOAT_EQ(director().getAnimationInterval(), 1.0f / 30.0f);
    EXPECT_EQ(director().getVisibleSize(), eng::Size(1242, 2208));
    // One line for each refused call, which also leaves the earlier value in place.
    EXPECT_EQ(log.lines().size(), 2u);
    director().pause();
    director().stopAnimation();
    runScene();
    director().reset();
    EXPECT_FALSE(director().isKeepScreenOn());
    EXPECT_FLOAT_EQ(director().getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_FALSE(director().isPaused());
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(director().getRunningScene(), nullptr);
}

TEST_F(Director, ResetEndsScenesAndDropsEverythingPending) {
    auto* running = TracingScene::create(&trace, "running");
    director().runWithScene(running);
    auto* pending = TracingScene::create(&trace, "pending");
    pending->runAction(eng::DelayTime::create(5.0f));
    director().replaceScene(pending);
    director().eventDispatcher().queueTouchBegan(0, {0, 0});
    bool ran = false;
    eng::MainThreadQueue::instance().post([&] { ran = true; });
    // The waiting scene never entered, so it is cleaned up without an exit, while the running one
    // goes through both.
    director().reset();
    // Both were still in the pool too, which lets go of them last, oldest first.
    EXPECT_EQ(trace, (std::vector<std::string>{"running enter", "pending cleanup", "running exit", "running cleanup",
                                               "running freed", "pending freed"}));
    EXPECT_EQ(director().eventDispatcher().getQueuedCount(), 0u);
    EXPECT_EQ(eng::MainThreadQueue::instance().pending(), 0u);
    // Steps a frame after the reset to show that the posted work was discarded and not merely put
    // off.
    stepFrames(1);
    EXPECT_FALSE(ran);
}

}  // namespace
