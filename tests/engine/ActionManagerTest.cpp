/*
 * Exercises how actions are ordered, held and stopped, by stepping the engine a fixed number of
 * frames and looking at what is left. Callbacks write to local logs and flags, while moves show
 * through node positions how many steps an action got. Two static counters of live objects, one
 * for nodes and one for delays, reveal anything freed too early or kept too long. The expected
 * numbers rest on a step of 1/60 second, so a one-second move of 60 units advances one unit a
 * frame.
 */
#include "engine/ActionManager.h"
#include "engine/AutoreleasePool.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/MoveBy.h"
#include "engine/Node.h"
#include "engine/RemoveSelf.h"
#include "engine/RotateBy.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Vec2;
using test::CountedNode;

class ActionManager : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The counter is static and outlives a test, so it starts again from zero before any node
        // of this test exists.
        CountedNode::alive = 0;
        runScene();
    }
    // Inside a callback the total does not yet include the frame being stepped, so one is added:
    // the first frame, with a total of 0, reads as 1.
    int64_t frame() { return director().getTotalFrames() + 1; }
};

// An action that counts its own objects, to see that none is freed too early or leaked.
class CountedDelay : public eng::DelayTime {
public:
    static inline int alive = 0;
    CountedDelay() { ++alive; }
    ~CountedDelay() override { --alive; }
    static CountedDelay* create(float d) { return eng::createAutoreleased<CountedDelay>(d); }
};

// The starter runs in frame 1 and adds three actions from inside that step. All three wait for
// frame 2, whether their node is the one being stepped or has yet to join the list.
TEST_F(ActionManager, AnActionAddedDuringAFrameFirstStepsOnTheNext) {
    eng::Node* node = addNode();
    eng::Node* other = addNode();
    std::vector<std::string> log;
    node->runAction(eng::CallFunc::create([&] {
        log.push_back("starter@" + std::to_string(frame()));
        // Same node and a node further down the list: neither steps in this frame.
        node->runAction(eng::CallFunc::create([&] { log.push_back("same@" + std::to_string(frame())); }));
        other->runAction(eng::CallFunc::create([&] { log.push_back("other@" + std::to_string(frame())); }));
        // The move lasts exactly one frame, so a single step carries it from 0 to 1. A position
        // still at 0 after frame 1 proves it was not stepped early.
        other->runAction(eng::MoveBy::create(1.0f / 60.0f, {1, 0}));
    }));
    stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"starter@1"}));
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"starter@1", "same@2", "other@2"}));
    EXPECT_EQ(other->getPosition(), Vec2(1, 0));
}

TEST_F(ActionManager, AnActionForAReservedPlaceStepsInThatPlacesTurn) {
    // Nodes step in the order they first ran an action; a node that reserved its turn early
    // and acts only later (between frames, or from inside another node's step) still goes there.
    eng::ActionManager& actions = director().actionManager();
    eng::Node* early = addNode();
    eng::Node* middle = addNode();
    eng::Node* late = addNode();
    eng::Node* insider = addNode();
    // Both places are taken before middle and late run anything, which fixes the turn order as
    // early, insider, middle, late, although the two holders get their actions last.
    const uint64_t earlyPlace = actions.reservePlace();
    const uint64_t insiderPlace = actions.reservePlace();
    std::vector<std::string> log;
    auto every = [&](const char* who) {
        // Logs on the first step and again on the second, when the delay of two frames has run
        // out, so a node can be seen taking its turn in both frames.
        return eng::Sequence::create(eng::CallFunc::create([&log, who] { log.push_back(who); }),
                                     eng::DelayTime::create(2.0f / 60.0f),
                                     eng::CallFunc::create([&log, who] { log.push_back(who); }));
    };
    middle->runAction(every("middle"));
    late->runAction(eng::Sequence::create(eng::CallFunc::create([&] {
        log.push_back("late");
        // Added during late's step in frame 1, so its first entry comes in frame 2. Without the
        // reserved place it would be logged after late instead of between early and middle.
        actions.addAction(every("insider"), insider, false, insiderPlace);
    }), eng::DelayTime::create(2.0f / 60.0f), eng::CallFunc::create([&] { log.push_back("late"); })));
    actions.addAction(every("early"), early, false, earlyPlace);
    stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "middle", "late"}));
    log.clear();
    stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "insider", "middle", "late"}));
}

TEST_F(ActionManager, ANodeRemovedInsideItsOwnCallbackStaysValidUntilTheStepReturns) {
    CountedNode* bullet = CountedNode::create();
    director().getRunningScene()->addChild(bullet);
    bool afterRemoval = false;
    bool touchedAfterwards = false;
    bullet->runAction(eng::RotateBy::create(1.0f, 90.0f));
    bullet->runAction(eng::Sequence::create(
        {CountedDelay::create(0.5f), eng::CallFunc::create([&] {
             // Removal with clean-up stops the bullet's actions, including the sequence that is
             // running this very callback. The callback and scale that follow it in the sequence
             // are dropped.
             bullet->removeFromParent(true);
             // Still a whole node: the pool and the action manager hold it.
             bullet->setPosition(5, 5);
             touchedAfterwards = bullet->getPosition() == Vec2(5, 5);
         }),
         eng::CallFunc::create([&] { afterRemoval = true; }), eng::ScaleTo::create(1.0f, 3.0f)}));
    // Half a second is 30 frames, so the removal happens in the last of these steps and the counts
    // below are read right after it.
    stepFrames(30);
    EXPECT_TRUE(touchedAfterwards);
    EXPECT_FALSE(afterRemoval) << "the rest of a stopped sequence must not run";
    EXPECT_EQ(CountedNode::alive, 0) << "freed once the frame was over";
    EXPECT_EQ(CountedDelay::alive, 0);
    // Further frames would trip over the bullet if the manager still listed it.
    stepFrames(5);
}

TEST_F(ActionManager, RemoveSelfEndsTheNodeAndItsOtherActions) {
    CountedNode* spark = CountedNode::create();
    director().getRunningScene()->addChild(spark);
    int later = 0;
    spark->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.0f), eng::RemoveSelf::create()));
    spark->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([&] { ++later; })));
    stepFrames(12);
    EXPECT_EQ(CountedNode::alive, 0);
    // With the first 12 frames this makes 72, past the 60 at which the other sequence would have
    // raised the counter had it survived its node.
    stepFrames(60);
    EXPECT_EQ(later, 0);
}

TEST_F(ActionManager, StoppingActionsInsideCallbacksIsSafe) {
    eng::Node* a = addNode();
    eng::Node* b = addNode();
    // Captured by reference because b's move is created only after the callback; it must be set
    // before the first frame is stepped.
    eng::Action* bMove = nullptr;
    bool aLater = false;
    // a's actions come first in the frame: its callback stops b's move before that steps.
    a->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([&] {
                                           b->stopAction(bMove);
                                           a->stopAllActions();
                                       }),
                                       eng::CallFunc::create([&] { aLater = true; })));
    a->runAction(eng::MoveBy::create(1.0f, {0, 60}));
    bMove = b->runAction(eng::MoveBy::create(1.0f, {60, 0}));
    stepFrames(30);
    // The callback fires in frame 30, before b's turn, so b has moved in 29 frames only.
    EXPECT_EQ(b->getPosition(), Vec2(29, 0));
    EXPECT_EQ(a->getPosition(), Vec2(0, 29));  // its move came after the callback: stopped unstepped
    stepFrames(30);
    EXPECT_FALSE(aLater);
    EXPECT_EQ(b->getPosition(), Vec2(29, 0));
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManager, RunningActionsHoldTheirNodeAndAreFoundByTag) {
    CountedNode* node = CountedNode::create();
    director().getRunningScene()->addChild(node);
    eng::Action* spin = eng::RotateBy::create(1.0f, 360.0f);
    spin->setTag(7);
    node->runAction(spin);
    node->runAction(eng::MoveBy::create(2.0f, {10, 0}));
    EXPECT_EQ(node->getActionByTag(7), spin);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->removeFromParent(false);  // no clean-up: the actions keep the node
    stepFrames(5);
    EXPECT_EQ(CountedNode::alive, 1);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Drops the last hold on the detached node. The frame stepped next lets a release put off
    // until then take place, and the pointer must not be used after it.
    node->stopAllActions();
    stepFrames(1);
    EXPECT_EQ(CountedNode::alive, 0);
}

TEST_F(ActionManager, PausedNodesFreezeAndNewActionsWaitWithThem) {
    eng::Node* node = addNode();
    node->runAction(eng::MoveBy::create(1.0f, {60, 0}));
    stepFrames(10);
    node->pause();
    node->runAction(eng::MoveBy::create(1.0f, {0, 60}));
    stepFrames(20);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    node->resume();
    stepFrames(10);
    // The first move has had 10 + 10 steps and the second, added during the pause, only the last
    // 10. The 20 paused frames are not made up for.
    EXPECT_EQ(node->getPosition(), Vec2(20, 10));
}

TEST_F(ActionManager, AnActionRunsOnOneNodeAtATime) {
    eng::Node* a = addNode();
    eng::Node* b = addNode();
    eng::Action* move = a->runAction(eng::MoveBy::create(1.0f, {60, 0}));
    b->runAction(move);  // logged and ignored
    stepFrames(60);
    EXPECT_EQ(a->getPosition(), Vec2(60, 0));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
}

TEST_F(ActionManager, ThousandsOfShortLivedActionsLeaveNothingBehind) {
    for (int i = 0; i < 2000; ++i) {
        CountedNode* n = CountedNode::create();
        director().getRunningScene()->addChild(n);
        // Delays run from 0 to 0.49 seconds, the longest ending in frame 30, so 40 frames see
        // every node removed. Each delay length, zero included, is shared by 40 nodes.
        n->runAction(eng::Sequence::create(CountedDelay::create(0.01f * (i % 50)), eng::RemoveSelf::create()));
        // A spawn lasts as long as its longest part, here one second or 60 frames, so this one is
        // still running when its node goes and has to be released by the removal.
        n->runAction(eng::Spawn::create(CountedDelay::create(1.0f), eng::ScaleTo::create(0.2f, 2.0f)));
    }
    stepFrames(40);
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_EQ(CountedDelay::alive, 0);
    EXPECT_EQ(director().getRunningScene()->getChildrenCount(), 0u);
}

}  // namespace
