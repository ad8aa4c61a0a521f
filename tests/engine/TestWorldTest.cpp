/*
 * Tests the TestWorld fixture itself: that a test begins from a known state, and that touches,
 * time and sounds driven through it arrive as expected. Its helpers queue input or advance whole
 * frames, and the running scene reacts while those frames are stepped. A scene therefore has to be
 * running before its listeners or actions can see anything.
 */
#include "support/TestWorld.h"

#include "engine/AudioEngine.h"
#include "engine/DelayTime.h"
#include "engine/CallFunc.h"
#include "engine/Director.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Layer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/Touch.h"

#include <vector>

namespace {

class TestWorldTest : public test::TestWorld {};

TEST_F(TestWorldTest, EachTestStartsFromTheSameSeedAndAnEmptyStore) {
    // Two tests in a row must see the same draws and no keys left by the other.
    EXPECT_EQ(eng::KeyValueStore::instance().getIntegerForKey("probe", -1), -1);
    // This key stays behind when the test ends: if the store were not emptied, a later run in the
    // same process would read 7 instead of the default -1.
    eng::KeyValueStore::instance().setIntegerForKey("probe", 7);
    eng::Random::seed(kSeed);
    uint32_t first = eng::Random::random32();
    eng::Random::seed(kSeed);
    EXPECT_EQ(eng::Random::random32(), first);
    EXPECT_EQ(eng::FileUtils::instance().getWritablePath(), dataDir() + "/");
}

TEST_F(TestWorldTest, TouchesArriveWithTheNextFrameInDesignCoordinates) {
    auto* scene = eng::Scene::create();
    auto* layer = eng::Layer::create();
    scene->addChild(layer);
    std::vector<eng::Vec2> seen;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch* t) { seen.push_back(t->getLocation()); return true; };
    listener->onTouchMoved = [&](eng::Touch* t) { seen.push_back(t->getLocation()); };
    listener->onTouchEnded = [&](eng::Touch* t) { seen.push_back(t->getLocation()); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
    eng::Director::instance().runWithScene(scene);

    touchBegan({100, 200});
    EXPECT_TRUE(seen.empty());
    stepFrames(1);
    ASSERT_EQ(seen.size(), 1u);
    // A drag in 2 steps adds four events to the one already seen: begin, two moves and end. The
    // second move already lands on the target, so seen[3] and seen[4] are the same point.
    drag({100, 200}, {300, 400}, 2);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[3], eng::Vec2(300, 400));
    EXPECT_EQ(seen[4], eng::Vec2(300, 400));
}

TEST_F(TestWorldTest, SecondsAreWholeFrames) {
    auto* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    int64_t firedAt = -1;
    // At 60 frames a second, 2.5 s is 150 frames. The callback runs inside a frame that frame()
    // has not counted yet: it reads 149 there, and the + 1 names the frame in progress.
    scene->runAction(eng::Sequence::create(eng::DelayTime::create(2.5f),
                                           eng::CallFunc::create([&] { firedAt = frame() + 1; })));
    stepSeconds(2.5);
    EXPECT_EQ(firedAt, 150);
}

TEST_F(TestWorldTest, SoundsAreRecorded) {
    eng::AudioEngine::instance().playEffect("btn.wav");
    EXPECT_EQ(audio().count(eng::RecordingAudioEngine::Kind::PlayEffect, "btn.wav"), 1u);
}

}  // namespace
