/*
 * Registers listeners that write what they hear into a shared trace, sends touches and keys, and
 * compares the trace with the expected order. Touches go in by two ways: dispatched directly,
 * which calls the listeners at once, or queued, which waits for the next frame. Who hears a touch
 * depends on its listener's priority or its node's place in the scene graph, on who claims the
 * press, and on whether a claimer swallows it. Other tests remove or add listeners in
 * mid-dispatch, watch or drop the queue, and try registrations that are refused.
 */
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Node.h"
#include "engine/Touch.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::EventListenerTouchOneByOne;
using eng::Vec2;

class EventDispatcher : public test::EngineFixture {
protected:
    // The base set-up must run first, since runScene() needs its director. A running scene is
    // needed because listeners on nodes outside it hear nothing.
    void SetUp() override {
        EngineFixture::SetUp();
        runScene();
    }
    eng::EventDispatcher& dispatcher() { return director().eventDispatcher(); }

    // A listener that writes "<name> <event>" into the trace and claims when told to.
    EventListenerTouchOneByOne* tracer(const std::string& name, bool claims = true, bool swallows = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // The entry is written before the answer is given, so a listener that refuses the touch
        // still shows its "began" but nothing after it. The name is captured by value because the
        // listener outlives this call.
        l->onTouchBegan = [this, name, claims](eng::Touch*) {
            trace.push_back(name + " began");
            return claims;
        };
        l->onTouchMoved = [this, name](eng::Touch*) { trace.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](eng::Touch*) { trace.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](eng::Touch*) { trace.push_back(name + " cancelled"); };
        return l;
    }
    // Dispatches directly, without the queue, so the trace is complete on return and no frame has
    // to be stepped.
    void tap(int id = 0) {
        dispatcher().dispatchTouchBegan(id, {10, 10});
        dispatcher().dispatchTouchMoved(id, {12, 10});
        dispatcher().dispatchTouchEnded(id, {12, 10});
    }

    std::vector<std::string> trace;
};

TEST_F(EventDispatcher, OffersATouchFromTheTopmostNodeDown) {
    eng::Node* scene = director().getRunningScene();
    eng::Node* panel = addNode(scene);            // z 0
    eng::Node* button = addNode(panel);           // child z 1, first
    button->setLocalZOrder(1);
    eng::Node* badge = addNode(panel);            // child z 1, later: above the button
    badge->setLocalZOrder(1);
    eng::Node* icon = addNode(button);            // above its parent, below the later sibling
    eng::Node* shadow = addNode(panel);           // negative z: drawn before the panel
    shadow->setLocalZOrder(-1);
    eng::Node* overlay = addNode(scene);          // a later sibling of the panel: above it all
    eng::Node* backdrop = addNode(scene);
    backdrop->setLocalZOrder(-5);

    // Registered in a scrambled order on purpose.
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("panel", false), panel);
    dispatcher().addEventListenerWithFixedPriority(tracer("fixed+2", false), 2);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("shadow", false), shadow);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("icon", false), icon);
    dispatcher().addEventListenerWithFixedPriority(tracer("fixed-1", false), -1);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("backdrop", false), backdrop);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("button", false), button);
    dispatcher().addEventListenerWithFixedPriority(tracer("fixed+1", false), 1);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("overlay", false), overlay);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("badge", false), badge);
    dispatcher().addEventListenerWithFixedPriority(tracer("fixed-9", false), -9);

    // Every tracer here refuses, so the touch travels the whole list: negative fixed priorities
    // from the lowest up, then the scene graph from the topmost node down, then the positive ones.
    dispatcher().dispatchTouchBegan(0, {1, 1});
    EXPECT_EQ(trace, (std::vector<std::string>{"fixed-9 began", "fixed-1 began", "overlay began", "badge began",
                                               "icon began", "button began", "panel began", "shadow began",
                                               "backdrop began", "fixed+1 began", "fixed+2 began"}));

    // Reordering changes the ranking at once.
    trace.clear();
    // The panel now ranks above its sibling overlay and takes its whole subtree along. After the
    // two negative priorities come badge, icon, button, panel and shadow, which pushes the overlay
    // to index 7.
    panel->setLocalZOrder(3);
    // Uses a new id, since touch 0 was never ended.
    dispatcher().dispatchTouchBegan(1, {1, 1});
    EXPECT_EQ(trace[2], "badge began");
    EXPECT_EQ(trace[7], "overlay began");
}

TEST_F(EventDispatcher, ASwallowingClaimerKeepsTheTouchToItself) {
    eng::Node* top = addNode();
    eng::Node* bottom = addNode();
    bottom->setLocalZOrder(-1);
    // This listener would claim as well, so its silence comes from the swallowing above it and not
    // from its own answer.
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("bottom"), bottom);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("top", true, true), top);
    tap();
    EXPECT_EQ(trace, (std::vector<std::string>{"top began", "top moved", "top ended"}));
}

TEST_F(EventDispatcher, WithoutSwallowingEveryClaimerFollowsTheTouch) {
    eng::Node* top = addNode();
    eng::Node* middle = addNode();
    eng::Node* bottom = addNode();
    top->setLocalZOrder(2);
    middle->setLocalZOrder(1);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("top"), top);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("middle", false), middle);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("bottom"), bottom);
    tap();
    // The middle listener refused the press, so it drops out after "began" while the claimers
    // above and below it get the rest.
    EXPECT_EQ(trace, (std::vector<std::string>{"top began", "middle began", "bottom began", "top moved",
                                               "bottom moved", "top ended", "bottom ended"}));
    trace.clear();
    dispatcher().dispatchTouchBegan(3, {0, 0});
    dispatcher().dispatchTouchCancelled(3, {0, 0});
    EXPECT_EQ(trace.back(), "bottom cancelled");
}

TEST_F(EventDispatcher, OnlyEnabledListenersOfTheRunningSceneHear) {
    eng::Node* shown = addNode();
    eng::Node* loose = eng::Node::create();  // never added to the scene
    // Keeps the node alive, so its listener is silent because the node is outside the running
    // scene and not because it was destroyed.
    eng::RefPtr<eng::Node> keep(loose);
    auto* off = tracer("off");
    off->setEnabled(false);
    dispatcher().addEventListenerWithSceneGraphPriority(off, shown);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("loose"), loose);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("shown"), shown);
    tap();
    EXPECT_EQ(trace, (std::vector<std::string>{"shown began", "shown moved", "shown ended"}));
}

TEST_F(EventDispatcher, ListenersRemovedInsideACallbackAreNotCalledAgain) {
    eng::Node* top = addNode();
    eng::Node* bottom = addNode();
    top->setLocalZOrder(1);
    auto* lower = tracer("lower");
    auto* upper = tracer("upper");
    // Replaces the tracer's own callback. It claims the touch, yet the move and the end do not
    // reach it, because it has removed itself by then.
    upper->onTouchBegan = [&](eng::Touch*) {
        trace.push_back("upper began");
        dispatcher().removeEventListener(lower);   // not yet asked: never asked now
        dispatcher().removeEventListener(upper);   // itself: still finishes this call
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(upper, top);
    dispatcher().addEventListenerWithSceneGraphPriority(lower, bottom);
    tap();
    EXPECT_EQ(trace, (std::vector<std::string>{"upper began"}));
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);
}

TEST_F(EventDispatcher, ListenersAddedInsideACallbackHearFromTheNextTouch) {
    eng::Node* node = addNode();
    auto* first = tracer("first", false);
    first->onTouchBegan = [&](eng::Touch*) {
        trace.push_back("first began");
        // Adds a listener on the first touch only; without the check the second touch would add
        // another one.
        if (dispatcher().getListenerCount() == 1)
            dispatcher().addEventListenerWithFixedPriority(tracer("added", false), 5);
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(first, node);
    dispatcher().dispatchTouchBegan(0, {0, 0});
    // A fixed priority of 5 ranks after the scene graph, so the new listener would still have had
    // its turn in this touch if the running dispatch took in additions.
    EXPECT_EQ(trace, (std::vector<std::string>{"first began"}));
    dispatcher().dispatchTouchBegan(1, {0, 0});
    EXPECT_EQ(trace, (std::vector<std::string>{"first began", "first began", "added began"}));
}

TEST_F(EventDispatcher, AClaimerRemovedMidTouchHearsNoMore) {
    eng::Node* node = addNode();
    auto* l = tracer("claimer");
    dispatcher().addEventListenerWithSceneGraphPriority(l, node);
    dispatcher().dispatchTouchBegan(0, {0, 0});
    node->removeFromParent();  // clean-up drops the node's listeners
    dispatcher().dispatchTouchMoved(0, {1, 1});
    dispatcher().dispatchTouchEnded(0, {1, 1});
    EXPECT_EQ(trace, (std::vector<std::string>{"claimer began"}));
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);
}

TEST_F(EventDispatcher, ADestroyedNodeTakesItsListenersWithIt) {
    eng::Node* node = eng::Node::create();
    // The listener does not keep its node alive. It is counted even though the node is in no
    // scene.
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("gone"), node);
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
    stepFrames(1);  // the pool frees the node that nobody kept
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);
    tap();
    EXPECT_TRUE(trace.empty());
}

TEST_F(EventDispatcher, QueuedInputWaitsForTheNextFrame) {
    eng::Node* node = addNode();
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](eng::Touch* t) {
        seen.push_back(t->getLocation());
        return true;
    };
    l->onTouchMoved = [&](eng::Touch* t) {
        seen.push_back(t->getLocation());
        // This is the first move, so the previous and the start location are both the point of the
        // press. The delta is (3 - 1, 4 - 2) = (2, 2).
        EXPECT_EQ(t->getPreviousLocation(), Vec2(1, 2));
        EXPECT_EQ(t->getStartLocation(), Vec2(1, 2));
        EXPECT_EQ(t->getDelta(), Vec2(2, 2));
    };
    dispatcher().addEventListenerWithSceneGraphPriority(l, node);
    dispatcher().queueTouchBegan(4, {1, 2});
    dispatcher().queueTouchMoved(4, {3, 4});
    EXPECT_TRUE(seen.empty());
    stepFrames(1);
    EXPECT_EQ(seen, (std::vector<Vec2>{{1, 2}, {3, 4}}));
    EXPECT_EQ(dispatcher().getQueuedCount(), 0u);
}

// A watcher (a recorder of the run's inputs) hears each event as its frame hands it out, in the
// order queued, just before the listeners and even while input is switched off; what the
// listeners get is the same with or without it.
TEST_F(EventDispatcher, AnInputObserverHearsWhatEachFrameHandsOutWithoutChangingIt) {
    using Kind = eng::EventDispatcher::Input::Kind;
    std::vector<std::string> heard;
    // Writes each event as kind:id@x, so "1:3@2" is a move of touch 3 at x = 2. For a key the id
    // field carries the key code and the point stays at zero, which gives "4:6@0".
    dispatcher().setInputObserver([&](const eng::EventDispatcher::Input& in) {
        heard.push_back(std::to_string(static_cast<int>(in.kind)) + ":" + std::to_string(in.id) + "@" +
                        std::to_string(static_cast<int>(in.point.x)));
        trace.push_back("observer");
    });
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("t"), addNode());
    dispatcher().queueTouchBegan(3, {1, 1});
    dispatcher().queueInput({Kind::Moved, 3, {2, 2}});
    dispatcher().queueKeyReleased(6);
    EXPECT_TRUE(heard.empty());
    stepFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"0:3@1", "1:3@2", "4:6@0"}));
    // The last entry stands alone because the key release has no keyboard listener to go to.
    EXPECT_EQ(trace, (std::vector<std::string>{"observer", "t began", "observer", "t moved", "observer"}));

    dispatcher().setEnabled(false);
    // With input off this release reaches the observer but not the listener, so the touch counts
    // as still held. That is why the later release at (5, 5) can still end it.
    dispatcher().queueTouchEnded(3, {4, 4});
    stepFrames(1);
    EXPECT_EQ(heard.back(), "2:3@4");
    dispatcher().setEnabled(true);
    dispatcher().setInputObserver(nullptr);
    dispatcher().queueTouchEnded(3, {5, 5});
    stepFrames(1);
    // Three events from the first frame and one from the second; the last release came after the
    // observer was cleared.
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(trace.back(), "t ended");
}

// Dropping what is queued keeps the fingers that are down: their touch goes on afterwards.
TEST_F(EventDispatcher, DroppingQueuedInputKeepsTheFingersDown) {
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("t"), addNode());
    dispatcher().queueTouchBegan(0, {1, 1});
    stepFrames(1);
    dispatcher().queueTouchMoved(0, {2, 2});
    dispatcher().queueKeyReleased(6);
    dispatcher().dropQueued();
    EXPECT_EQ(dispatcher().getQueuedCount(), 0u);
    // An empty frame shows that neither the dropped move nor the dropped key arrives late. The
    // claim itself survives, so the release that follows still finds its listener.
    stepFrames(1);
    dispatcher().queueTouchEnded(0, {3, 3});
    stepFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"t began", "t ended"}));
}

TEST_F(EventDispatcher, KeyReleasesGoToEveryKeyboardListenerOfTheRunningScene) {
    eng::Node* a = addNode();
    eng::Node* b = addNode();
    eng::Node* loose = eng::Node::create();
    eng::RefPtr<eng::Node> keep(loose);
    std::vector<std::string> keys;
    for (auto [name, node] : {std::pair{"a", a}, std::pair{"b", b}, std::pair{"loose", loose}}) {
        auto* k = eng::EventListenerKeyboard::create();
        // The init-capture copies the name into the listener's own string, since C++17 does not
        // let a lambda capture a structured binding directly.
        k->onKeyReleased = [&keys, name = std::string(name)](int code) { keys.push_back(name + std::to_string(code)); };
        dispatcher().addEventListenerWithSceneGraphPriority(k, node);
    }
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("touch only"), a);
    dispatcher().queueKeyReleased(static_cast<int>(eng::KeyCode::Back));
    stepFrames(1);
    EXPECT_EQ(static_cast<int>(eng::KeyCode::Back), 6);
    // The later sibling lies on top and is asked first. A key is not claimed as a touch is, so
    // both nodes hear it, while the one outside the scene and the touch listener do not.
    EXPECT_EQ(keys, (std::vector<std::string>{"b6", "a6"}));
    EXPECT_TRUE(trace.empty());
}

TEST_F(EventDispatcher, RefusesDoubleAndPriorityZeroRegistrations) {
    test::LogCapture log;
    eng::Node* node = addNode();
    auto* l = tracer("once");
    dispatcher().addEventListenerWithSceneGraphPriority(l, node);
    // The same listener a second time is refused and its first registration stays as it was, so
    // the tap below is heard once.
    dispatcher().addEventListenerWithFixedPriority(l, 3);
    dispatcher().addEventListenerWithFixedPriority(tracer("zero"), 0);
    dispatcher().addEventListenerWithSceneGraphPriority(tracer("nobody"), nullptr);
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
    // One line for each refusal: the repeated listener, the fixed priority of 0, which is not
    // accepted, and the missing node.
    EXPECT_EQ(log.lines().size(), 3u);
    tap();
    EXPECT_EQ(trace, (std::vector<std::string>{"once began", "once moved", "once ended"}));
}

}  // namespace
