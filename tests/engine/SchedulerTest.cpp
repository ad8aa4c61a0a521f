/*
 * Checks on which frames scheduled callbacks run and in what order, by stepping a director frame
 * by frame and comparing the recorded runs with exact lists. Timings are given in seconds and
 * become whole frames at 60 a second. Callbacks record into local variables and run only while
 * frames are stepped, so a test schedules first, then steps, then compares. Timers are told apart
 * by target and key together; pausing, removal in mid-frame and rejected input are covered too.
 */
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::EngineFixture;

class Scheduler : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Nodes outside a running scene get no callbacks, so one has to run before a test adds its
        // nodes.
        runScene();
    }
    // getTotalFrames counts finished frames, so during the first step it is still 0 and this gives
    // 1.
    int64_t frame() { return director().getTotalFrames() + 1; }  // the frame being stepped
};

struct TimingCase {
    const char* name;
    float interval;
    // Counts the runs after the first: 2 gives three runs, 0 gives one.
    unsigned repeat;
    // When above zero it takes the place of the first interval: 0.5 with an interval of 1 runs at
    // 30, then 90, then 150.
    float delay;
    std::vector<int64_t> expectedFrames;  // frames (1-based) on which it runs within 200 frames
};

// Intervals are rounded to whole frames, with at least one: 0.03 s is 1.8 frames and becomes 2,
// 0.004 s is 0.24 and becomes every frame.
TEST_F(Scheduler, RunsOnExactFrames) {
    const std::vector<TimingCase> cases = {
        {"every frame", 0.0f, eng::Scheduler::kRepeatForever, 0.0f, {1, 2, 3, 4, 5}},
        {"rounds to every frame", 0.004f, eng::Scheduler::kRepeatForever, 0.0f, {1, 2, 3, 4, 5}},
        {"one second", 1.0f, eng::Scheduler::kRepeatForever, 0.0f, {60, 120, 180}},
        {"half a second", 0.5f, eng::Scheduler::kRepeatForever, 0.0f, {30, 60, 90, 120, 150, 180}},
        {"rounded to two frames", 0.03f, 2, 0.0f, {2, 4, 6}},
        {"delay then interval", 1.0f, eng::Scheduler::kRepeatForever, 0.5f, {30, 90, 150}},
        {"two extra runs", 0.1f, 2, 0.0f, {6, 12, 18}},
        {"no extra run", 1.0f, 0, 0.0f, {60}},
    };
    for (const TimingCase& c : cases) {
        // Expected frames are counted from 1, so the total has to start over for each case.
        director().reset();
        runScene();
        eng::Node* node = addNode();
        std::vector<int64_t> ran;
        node->schedule([&](float) { ran.push_back(frame()); }, c.interval, c.repeat, c.delay, "t");
        stepFrames(200);
        // Endless timers: the first runs tell; finite ones: all of them.
        if (c.repeat == eng::Scheduler::kRepeatForever && ran.size() > c.expectedFrames.size())
            ran.resize(c.expectedFrames.size());
        EXPECT_EQ(ran, c.expectedFrames) << c.name;
    }
}

TEST_F(Scheduler, OnceRunsAfterItsDelayAndIsGone) {
    eng::Node* node = addNode();
    std::vector<int64_t> ran;
    node->scheduleOnce([&](float) { ran.push_back(frame()); }, 1.0f, "once");
    // The minus sign marks this timer's runs, so a single list shows both which one ran and when.
    node->scheduleOnce([&](float) { ran.push_back(-frame()); }, 0.0f, "soon");
    stepFrames(120);
    EXPECT_EQ(ran, (std::vector<int64_t>{-1, 60}));
    EXPECT_FALSE(node->isScheduled("once"));
    EXPECT_FALSE(node->isScheduled("soon"));
}

// A callback receives its own interval, not the time since the last frame; an interval of 0 is
// handed over as one frame, 1/60 s.
TEST_F(Scheduler, HandsTheIntervalToTheCallback) {
    eng::Node* node = addNode();
    float everyFrame = 0, halfSecond = 0;
    node->schedule([&](float dt) { everyFrame = dt; }, 0.0f, "a");
    node->schedule([&](float dt) { halfSecond = dt; }, 0.5f, "b");
    stepFrames(30);
    EXPECT_FLOAT_EQ(everyFrame, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(halfSecond, 0.5f);
}

TEST_F(Scheduler, DueCallbacksRunInFirstScheduledOrderAcrossTargets) {
    eng::Node* a = addNode();
    eng::Node* b = addNode();
    std::vector<std::string> order;
    a->schedule([&](float) { order.push_back("clock"); }, 1.0f, "clock");
    b->schedule([&](float) { order.push_back("move"); }, 0.0f, "move");
    a->schedule([&](float) { order.push_back("shoot"); }, 0.0f, "shoot");
    b->schedule([&](float) { order.push_back("pattern"); }, 0.5f, "pattern");
    // Frame 60 is the first on which all four are due, as 60 divides by 60, 30 and 1; what ran
    // earlier is thrown away. Scheduling in turns on a and b shows that callbacks are not grouped
    // by target.
    stepFrames(59);
    order.clear();
    stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"clock", "move", "shoot", "pattern"}));
}

TEST_F(Scheduler, RescheduleOnlyChangesTheInterval) {
    // The frames already waited count towards the new interval; the callback, the place in
    // the order and the remaining runs stay as they were.
    struct Case {
        float newInterval;
        int64_t atFrame;                 // when it is rescheduled (after that frame)
        std::vector<int64_t> expected;   // runs of the original callback within 150 frames
    };
    const std::vector<Case> cases = {
        {0.5f, 40, {60, 41, 71, 101, 131}},  // 40 waited >= 30: due at once, then every 30
        {0.5f, 10, {60, 30, 60, 90, 120, 150}},
        {2.0f, 40, {60, 120}},
    };
    for (const Case& c : cases) {
        director().reset();
        runScene();
        eng::Node* node = addNode();
        std::vector<int64_t> ran;
        // First run at 60 to have a reference, then the interval restarts at 0.
        node->schedule([&](float) { ran.push_back(frame()); }, 1.0f, "t");
        stepFrames(60);
        stepFrames(static_cast<int>(c.atFrame));
        // The frame of the first run, 60, from which the later runs are counted. With a reschedule
        // after 40 frames the total is 100, and the next run, at 101, becomes 41.
        int64_t base = director().getTotalFrames() - c.atFrame;
        bool replacementRan = false;
        node->schedule([&](float) { replacementRan = true; }, c.newInterval, "t");
        stepFrames(150 - static_cast<int>(c.atFrame));
        // Starts at 1 because the first entry stays an absolute frame, the 60 that heads each
        // expected list.
        for (std::size_t i = 1; i < ran.size(); ++i) ran[i] -= base;
        EXPECT_EQ(ran, c.expected) << "rescheduled to " << c.newInterval << " after " << c.atFrame;
        EXPECT_FALSE(replacementRan);
    }
}

TEST_F(Scheduler, ReschedulingKeepsThePlaceInTheOrder) {
    eng::Node* node = addNode();
    std::vector<std::string> order;
    node->schedule([&](float) { order.push_back("first"); }, 0.5f, "first");
    node->schedule([&](float) { order.push_back("second"); }, 0.0f, "second");
    node->schedule([&](float) { order.push_back("first"); }, 0.0f, "first");  // now every frame
    stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Scheduler, UnschedulingFromInsideCallbacksIsSafe) {
    eng::Node* a = addNode();
    eng::Node* b = addNode();
    std::vector<std::string> ran;
    a->schedule([&](float) {
        ran.push_back("a1");
        a->unschedule("a1");       // itself
        b->unschedule("b1");       // one due later this frame
    }, 0.0f, "a1");
    b->schedule([&](float) { ran.push_back("b1"); }, 0.0f, "b1");
    b->schedule([&](float) { ran.push_back("b2"); }, 0.0f, "b2");
    stepFrames(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b2", "b2"}));

    ran.clear();
    a->schedule([&](float) {
        ran.push_back("a3");
        b->unscheduleAllCallbacks();
    }, 0.0f, "a3");
    stepFrames(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"b2", "a3", "a3"}));  // b2 came first in frame 3

    ran.clear();
    a->unschedule("a3");
    b->schedule([&](float) { ran.push_back("b3"); }, 0.0f, "b3");
    // b3 has had its turn when a4 clears everything; b4 has not, so it never runs, and the two
    // frames after stay empty.
    a->schedule([&](float) {
        ran.push_back("a4");
        director().scheduler().unscheduleAll();
    }, 0.0f, "a4");
    b->schedule([&](float) { ran.push_back("b4"); }, 0.0f, "b4");
    stepFrames(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"b3", "a4"}));
}

TEST_F(Scheduler, TimersScheduledDuringAFrameCountFromTheNext) {
    eng::Node* node = addNode();
    std::vector<std::string> ran;
    node->scheduleOnce([&](float) {
        ran.push_back("starter@" + std::to_string(frame()));
        node->schedule([&](float) { ran.push_back("every@" + std::to_string(frame())); }, 0.0f, "every");
        // Rescheduled under the key it runs under: a new timer, its own once-run being over.
        node->scheduleOnce([&](float) { ran.push_back("again@" + std::to_string(frame())); }, 0.0f, "starter");
    }, 0.0f, "starter");
    stepFrames(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"starter@1", "every@2", "again@2", "every@3"}));
}

TEST_F(Scheduler, PausedTargetsDoNotAdvance) {
    eng::Node* node = addNode();
    std::vector<int64_t> ran;
    node->schedule([&](float) { ran.push_back(frame()); }, 1.0f, "t");
    stepFrames(10);
    node->pause();
    stepFrames(30);
    node->resume();
    stepFrames(80);
    // 10 frames waited before the pause and 50 after it make the 60; the 30 paused ones only shift
    // the run to frame 90.
    EXPECT_EQ(ran, (std::vector<int64_t>{90}));
}

TEST_F(Scheduler, NodesOutsideTheRunningSceneWaitUntilTheyEnter) {
    eng::Node* loose = eng::Node::create();
    // Without this reference the pool would let the node go during the first stepped frame.
    eng::RefPtr<eng::Node> keep(loose);
    int runs = 0;
    loose->schedule([&](float) { ++runs; }, 0.0f, "t");
    stepFrames(5);
    EXPECT_EQ(runs, 0);
    director().getRunningScene()->addChild(loose);
    stepFrames(5);
    EXPECT_EQ(runs, 5);
    loose->removeFromParent(false);  // without clean-up: kept, but paused
    stepFrames(5);
    EXPECT_EQ(runs, 5);
    EXPECT_TRUE(loose->isScheduled("t"));
}

TEST_F(Scheduler, ADestroyedNodeTakesItsTimersWithIt) {
    eng::Node* node = eng::Node::create();
    eng::RefPtr<eng::Node> keep(node);
    director().getRunningScene()->addChild(node);
    int runs = 0;
    node->schedule([&](float) { ++runs; }, 0.0f, "t");
    node->removeFromParent(false);
    keep.reset();
    stepFrames(2);  // the pool lets go of it in the first frame
    EXPECT_EQ(runs, 0);
    // The node is gone, so its pointer serves as a lookup key and must not be dereferenced.
    EXPECT_FALSE(director().scheduler().isScheduled(node, "t"));
}

TEST_F(Scheduler, RejectsNonsenseAndKeepsGoing) {
    test::LogCapture log;
    eng::Node* node = addNode();
    int runs = 0;
    node->schedule([&](float) { ++runs; }, -1.0f, "negative");
    node->schedule(nullptr, 1.0f, "empty");
    // Were the timer without a target accepted, runs would reach 6 after three frames instead of
    // 3.
    director().scheduler().schedule([&](float) { ++runs; }, nullptr, "nobody", 0.0f);
    stepFrames(3);
    EXPECT_EQ(runs, 3);  // the negative interval counts as every frame
    EXPECT_TRUE(log.contains("interval"));
    EXPECT_TRUE(log.contains("empty"));
    EXPECT_TRUE(log.contains("nobody"));
}

}  // namespace
