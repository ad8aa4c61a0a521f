/*
 * Runs actions on nodes in a live scene, stepping whole frames at 60 to the second, and checks
 * both the values they leave and the frame on which they end. Each test takes a node in the
 * fixture's known starting state, hands it actions with runAction(), and then advances the
 * director. Nothing moves by wall-clock time, so expected values can be worked out from the
 * starting state and the fraction of frames gone. Callbacks report the frame they ran in through
 * frame(), which ties the order of steps to exact frame numbers.
 */
#include "engine/Blink.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Ease.h"
#include "engine/FadeIn.h"
#include "engine/FadeOut.h"
#include "engine/FadeTo.h"
#include "engine/MoveBy.h"
#include "engine/MoveTo.h"
#include "engine/Node.h"
#include "engine/RemoveSelf.h"
#include "engine/Repeat.h"
#include "engine/RepeatForever.h"
#include "engine/RotateBy.h"
#include "engine/RotateTo.h"
#include "engine/ScaleBy.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/TintTo.h"
#include "engine/TurnAroundY.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using eng::Vec2;

class Actions : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        runScene();
    }
    // A node in a known state: at (10, 20), scale 1, turned 30°, opacity 200, untinted.
    eng::Node* subject() {
        // Scale, colour and visibility stay as addNode() gives them. The ScaleBy rows rest on a
        // scale of 1: three times 1 is the 3 they expect.
        eng::Node* node = addNode();
        node->setPosition(10, 20);
        node->setRotation(30);
        node->setOpacity(200);
        return node;
    }
    // The number of the frame in progress, for use inside callbacks. The director's total counts
    // finished frames, so a callback in the very first frame reads 0 and reports 1.
    int64_t frame() { return director().getTotalFrames() + 1; }
};

// One row of the end-state table. The action comes from a factory, so it is created just before it
// runs, not while the table is built and earlier rows are still stepping frames.
struct EndState {
    const char* name;
    std::function<eng::ActionInterval*()> make;   // a 0.5 s action (30 frames) unless instant
    std::function<void(eng::Node*)> expect;        // the node's state once it has ended
};

TEST_F(Actions, EachEndsInItsStateOnItsLastFrame) {
    // Shared by reference between the CallFunc row's action and its check. It is never reset, so a
    // second call would show as 2.
    int calls = 0;
    // Relative rows count from subject()'s state: MoveBy turns (10, 20) into (15, 15) and RotateBy
    // turns 30 into 75. Most checks are exact, so the last frame must land on the target itself,
    // even for 100.3, with no rounding left over. RotateTo -170 travels up through 190 but must
    // read -170 at the end. The half turn is only near -1.
    const std::vector<EndState> table = {
        {"MoveTo", [] { return eng::MoveTo::create(0.5f, {100.3f, 200.7f}); },
         [](eng::Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100.3f, 200.7f)); }},
        {"MoveBy", [] { return eng::MoveBy::create(0.5f, {5, -5}); },
         [](eng::Node* n) { EXPECT_EQ(n->getPosition(), Vec2(15, 15)); }},
        {"ScaleTo uniform", [] { return eng::ScaleTo::create(0.5f, 2.0f); },
         [](eng::Node* n) { EXPECT_EQ(n->getScaleX(), 2.0f); EXPECT_EQ(n->getScaleY(), 2.0f); }},
        {"ScaleTo x/y", [] { return eng::ScaleTo::create(0.5f, 1.5f, 0.3f); },
         [](eng::Node* n) { EXPECT_EQ(n->getScaleX(), 1.5f); EXPECT_EQ(n->getScaleY(), 0.3f); }},
        {"ScaleBy uniform", [] { return eng::ScaleBy::create(0.5f, 3.0f); },
         [](eng::Node* n) { EXPECT_EQ(n->getScaleX(), 3.0f); EXPECT_EQ(n->getScaleY(), 3.0f); }},
        {"ScaleBy x/y", [] { return eng::ScaleBy::create(0.5f, 2.0f, 4.0f); },
         [](eng::Node* n) { EXPECT_EQ(n->getScaleX(), 2.0f); EXPECT_EQ(n->getScaleY(), 4.0f); }},
        {"RotateTo", [] { return eng::RotateTo::create(0.5f, 90.0f); },
         [](eng::Node* n) { EXPECT_EQ(n->getRotation(), 90.0f); }},
        {"RotateTo the short way round", [] { return eng::RotateTo::create(0.5f, -170.0f); },
         [](eng::Node* n) { EXPECT_EQ(n->getRotation(), -170.0f); }},
        {"RotateBy", [] { return eng::RotateBy::create(0.5f, 45.0f); },
         [](eng::Node* n) { EXPECT_EQ(n->getRotation(), 75.0f); }},
        {"TurnAroundY full turn", [] { return eng::TurnAroundY::create(0.5f); },
         [](eng::Node* n) { EXPECT_EQ(n->getScaleX(), 1.0f); EXPECT_EQ(n->getScaleY(), 1.0f); }},
        {"TurnAroundY half turn", [] { return eng::TurnAroundY::create(0.5f, 180.0f); },
         [](eng::Node* n) { EXPECT_NEAR(n->getScaleX(), -1.0f, 1e-6f); }},
        {"FadeIn", [] { return eng::FadeIn::create(0.5f); },
         [](eng::Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [] { return eng::FadeOut::create(0.5f); },
         [](eng::Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeTo", [] { return eng::FadeTo::create(0.5f, 100); },
         [](eng::Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"TintTo", [] { return eng::TintTo::create(0.5f, 10, 20, 30); },
         [](eng::Node* n) { EXPECT_EQ(n->getColor(), eng::Color3B(10, 20, 30)); }},
        {"Blink", [] { return eng::Blink::create(0.5f, 3); },
         [](eng::Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"DelayTime", [] { return eng::DelayTime::create(0.5f); },
         [](eng::Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10, 20)); EXPECT_EQ(n->getOpacity(), 200); }},
        {"CallFunc", [&] { return eng::CallFunc::create([&] { ++calls; }); },
         [&](eng::Node*) { EXPECT_EQ(calls, 1); }},
        {"RemoveSelf", [] { return eng::RemoveSelf::create(); },
         [](eng::Node* n) { EXPECT_EQ(n->getParent(), nullptr); }},
    };
    for (const EndState& row : table) {
        SCOPED_TRACE(row.name);
        eng::Node* node = subject();
        // RemoveSelf takes the node out of its parent, which may have held the last reference.
        // This one keeps the node alive for the checks below.
        eng::RefPtr<eng::Node> keep(node);
        eng::ActionInterval* action = row.make();
        ASSERT_NE(action, nullptr);
        // Read before the action is handed over, because the test holds only a plain pointer and
        // nothing here keeps the action alive once it has ended.
        int64_t frames = action->getDurationFrames();
        node->runAction(action);
        // Instant actions have 0 frames and skip this, as there is no earlier frame to check. One
        // of 30 frames must still be running after 29.
        if (frames > 0) {
            stepFrames(static_cast<int>(frames - 1));
            EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "ended early";
        }
        // Frame 30 for a half-second action. An instant one must also be over after this single
        // frame.
        stepFrames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "did not end on its last frame";
        row.expect(node);
    }
}

TEST_F(Actions, InBetweenStatesFollowTheFraction) {
    // Four actions on separate properties run side by side for 60 frames, so one step count gives
    // them all the same fraction: a quarter at frame 15, a half at frame 30.
    eng::Node* node = subject();
    node->runAction(eng::MoveTo::create(1.0f, {70, 80}));
    node->runAction(eng::RotateTo::create(1.0f, -170.0f));  // from 30: +160, not -200
    node->runAction(eng::TurnAroundY::create(1.0f));
    node->runAction(eng::FadeTo::create(1.0f, 0));
    stepFrames(15);
    EXPECT_NEAR(node->getScaleX(), 0.0f, 1e-6f);  // edge on after a quarter turn
    stepFrames(15);
    // Half of the way from (10, 20) to (70, 80).
    EXPECT_EQ(node->getPosition(), Vec2(40, 50));
    // 30 plus half of 160. Going the long way round would give 30 - 100 = -70.
    EXPECT_FLOAT_EQ(node->getRotation(), 110.0f);
    EXPECT_NEAR(node->getScaleX(), -1.0f, 1e-6f);  // mirrored halfway
    EXPECT_EQ(node->getOpacity(), 100);
}

TEST_F(Actions, BlinkHidesInTheFirstHalfOfEachBlink) {
    eng::Node* node = subject();
    node->runAction(eng::Blink::create(1.0f, 2));  // blinks of 30 frames: 15 hidden, 15 shown
    std::vector<bool> seen;
    for (int at : {7, 22, 37, 52, 60}) {
        // The listed frames are absolute, so the frames already gone are subtracted: the steps are
        // 7, 15, 15, 15 and 8. The first four samples fall mid-phase, well away from the switches,
        // and the last checks that the node ends visible.
        stepFrames(at - static_cast<int>(director().getTotalFrames()));
        seen.push_back(node->isVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, true}));
}

TEST_F(Actions, InstantStepsOfASequenceRunTheFrameTheyAreReached) {
    eng::Node* node = subject();
    std::vector<std::string> calls;
    // The delay fills frames 1 to 60. Both calls must then run in frame 60 itself, in order, and
    // not slip to 61 and 62.
    node->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f), eng::CallFunc::create([&] { calls.push_back("A@" + std::to_string(frame())); }),
         eng::CallFunc::create([&] { calls.push_back("B@" + std::to_string(frame())); })}));
    // The mirror case: an instant step at the front runs in frame 1 and does not wait for the
    // delay behind it.
    node->runAction(
        eng::Sequence::create(eng::CallFunc::create([&] { calls.push_back("first@" + std::to_string(frame())); }),
                              eng::DelayTime::create(0.5f)));
    stepFrames(59);
    EXPECT_EQ(calls, (std::vector<std::string>{"first@1"}));
    stepFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first@1", "A@60", "B@60"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, SequencesSpawnsAndRepeatsKeepFrameTime) {
    eng::Node* node = subject();
    // The second move starts from where the first one ended: (10, 20), then (20, 20) at frame 30,
    // then (20, 30) at frame 60.
    node->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, {10, 0}), eng::MoveBy::create(0.5f, {0, 10})));
    // A spawn lasts as long as its longest child. The fade is over at frame 30 but the scaling
    // goes on to 60, so both outer actions still count as running at the halfway check.
    node->runAction(eng::Spawn::create({eng::ScaleTo::create(1.0f, 2.0f), eng::FadeOut::create(0.5f)}));
    stepFrames(30);
    EXPECT_EQ(node->getPosition(), Vec2(20, 20));
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    stepFrames(30);
    EXPECT_EQ(node->getPosition(), Vec2(20, 30));
    EXPECT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    std::vector<int64_t> ticks;
    auto tick = [&] { ticks.push_back(frame()); };
    // Sixty frames have gone by already, so the ticks are made relative to this point before they
    // are compared.
    int64_t start = director().getTotalFrames();
    // A round is 0.1 s, or 6 frames, and the next begins without losing a frame: 6, 12, 18 and not
    // 6, 13, 20.
    node->runAction(
        eng::Repeat::create(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create(tick)), 3));
    // Well past frame 18, so an unwanted fourth round would show up as a tick at 24.
    stepFrames(40);
    for (auto& t : ticks) t -= start;
    EXPECT_EQ(ticks, (std::vector<int64_t>{6, 12, 18}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    ticks.clear();
    node->runAction(eng::Repeat::create(eng::CallFunc::create(tick), 4));  // takes no time: all at once
    stepFrames(1);
    EXPECT_EQ(ticks.size(), 4u);
}

TEST_F(Actions, RepeatForeverRestartsFromWhereTheLastRunEnded) {
    eng::Node* moon = subject();
    moon->setRotation(0);
    // One round is 180 frames. Each round adds to the rotation it finds and the angle is not
    // wrapped, so halfway through the second round it reads 360 + 180 = 540.
    eng::Action* spin = moon->runAction(eng::RepeatForever::create(eng::RotateBy::create(3.0f, 360.0f)));
    stepFrames(180);
    EXPECT_FLOAT_EQ(moon->getRotation(), 360.0f);
    stepFrames(90);
    EXPECT_FLOAT_EQ(moon->getRotation(), 540.0f);
    EXPECT_FALSE(spin->isDone());

    eng::Node* sign = subject();
    sign->setOpacity(255);
    // A round is 60 frames: down to 0 at 30, back to 255 at 60. Frame 90 is therefore the bottom
    // of round two and frame 120 its end.
    sign->runAction(
        eng::Repeat::create(eng::Sequence::create(eng::FadeOut::create(0.5f), eng::FadeIn::create(0.5f)), 500));
    stepFrames(90);
    EXPECT_EQ(sign->getOpacity(), 0);
    stepFrames(30);
    EXPECT_EQ(sign->getOpacity(), 255);

    int everyFrame = 0;
    eng::Node* n = subject();
    // A round that takes no time runs once a frame here, unlike the counted Repeat, which does all
    // its rounds in one frame. Without that limit an endless repeat would never leave the frame.
    n->runAction(eng::RepeatForever::create(eng::CallFunc::create([&] { ++everyFrame; })));
    stepFrames(5);
    EXPECT_EQ(everyFrame, 5);
}

TEST_F(Actions, ReversesAndClonesReplayTheSameWay) {
    eng::Node* node = subject();
    eng::Sequence* there = eng::Sequence::create(eng::MoveBy::create(0.5f, {30, 40}),
                                                 eng::RotateBy::create(0.5f, 90.0f), eng::ScaleBy::create(0.5f, 2.0f));
    // The reversed sequence waits through 90 frames before it is used, so it needs a reference of
    // its own.
    eng::RefPtr<eng::Sequence> back(there->reverse());
    ASSERT_TRUE(back);
    node->runAction(there);
    stepFrames(90);
    EXPECT_EQ(node->getPosition(), Vec2(40, 60));
    // Starts from (40, 60), 120° and scale 2, and has to cancel all three changes, including the
    // doubling by a halving.
    node->runAction(back.get());
    stepFrames(90);
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    EXPECT_FLOAT_EQ(node->getRotation(), 30.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);

    // A move to a fixed point does not know where it will start, so it has no reverse. One such
    // child makes a whole sequence irreversible, as the next line shows.
    EXPECT_EQ(eng::MoveTo::create(1.0f, {0, 0})->reverse(), nullptr);
    EXPECT_EQ(eng::Sequence::create(eng::MoveBy::create(1, {1, 1}), eng::FadeTo::create(1, 0))->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<eng::FadeOut*>(eng::FadeIn::create(1.0f)->reverse()), nullptr);

    eng::Node* a = subject();
    eng::Node* b = subject();
    eng::Spawn* original = eng::Spawn::create(eng::MoveBy::create(1.0f, {5, 5}), eng::FadeTo::create(0.5f, 10));
    a->runAction(original);
    // Cloned after the original is already attached to another node. The copy must keep its own
    // target and progress, so both nodes go from (10, 20) to (15, 25).
    b->runAction(original->clone());
    stepFrames(60);
    EXPECT_EQ(a->getPosition(), b->getPosition());
    EXPECT_EQ(a->getOpacity(), b->getOpacity());
    EXPECT_EQ(b->getPosition(), Vec2(15, 25));
}

TEST_F(Actions, BadArgumentsGiveNoActionAndALogLine) {
    test::LogCapture log;
    EXPECT_EQ(eng::Sequence::create({eng::DelayTime::create(1.0f), nullptr}), nullptr);
    EXPECT_EQ(eng::Sequence::create(std::vector<eng::ActionInterval*>{}), nullptr);
    EXPECT_EQ(eng::Spawn::create({nullptr}), nullptr);
    EXPECT_EQ(eng::Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(eng::RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(eng::Ease::backOut(nullptr), nullptr);
    // One line for each of the six refusals above, so no factory may stay silent or log twice.
    EXPECT_EQ(log.lines().size(), 6u);
    eng::Node* node = subject();
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    // Unlike the bad arguments above, a negative time still yields an action, so the result can be
    // dereferenced.
    EXPECT_EQ(eng::DelayTime::create(-2.0f)->getDurationFrames(), 0);  // logged, takes no time
    EXPECT_TRUE(log.contains("not a time"));
}

TEST_F(Actions, DurationsRoundToWholeFrames) {
    EXPECT_EQ(eng::DelayTime::create(1.0f)->getDurationFrames(), 60);
    // 1.3f is slightly below 1.3, so 60 times it falls just short of 78. Cutting off the fraction
    // could lose a frame; rounding to the nearest does not.
    EXPECT_EQ(eng::DelayTime::create(1.3f)->getDurationFrames(), 78);
    EXPECT_EQ(eng::DelayTime::create(0.05f)->getDurationFrames(), 3);
    EXPECT_EQ(eng::DelayTime::create(0.001f)->getDurationFrames(), 0);
    // A sequence adds its children's frames, 42 + 30. The spawn below takes the larger, 42, and
    // the repeat multiplies, 3 × 30.
    EXPECT_EQ(eng::Sequence::create(eng::DelayTime::create(0.7f), eng::DelayTime::create(0.5f))->getDurationFrames(),
              72);
    EXPECT_EQ(eng::Spawn::create(eng::DelayTime::create(0.7f), eng::DelayTime::create(0.5f))->getDurationFrames(), 42);
    EXPECT_EQ(eng::Repeat::create(eng::DelayTime::create(0.5f), 3)->getDurationFrames(), 90);
}

}  // namespace
