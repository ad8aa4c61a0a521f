/*
 * Exercises the node tree against a running scene: joining and leaving, drawing order, lookup by
 * tag and name, transforms, cascading opacity and colour, and lifetime. The fixture gives each
 * test a fresh scene, and addNode() attaches to it unless a parent is passed. Nodes are created
 * autoreleased, so a node nobody holds stays readable until the next stepFrames() and is gone
 * after it. Several tests rely on both halves of that: they inspect removed nodes before stepping,
 * and count CountedNode::alive after.
 */
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/MoveBy.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using eng::Rect;
using eng::Vec2;
using test::CountedNode;

class Node : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The count is static and outlives a test, so each one starts it from zero.
        CountedNode::alive = 0;
        runScene();
    }
    static std::vector<int> tagsInOrder(eng::Node* parent) {
        // Adding and reordering need not leave the list sorted, so it is put in drawing order
        // before it is read.
        parent->sortAllChildren();
        std::vector<int> tags;
        for (eng::Node* child : parent->getChildren()) tags.push_back(child->getTag());
        return tags;
    }
    // Rotations go through sine and cosine in floating point, so results that are whole numbers on
    // paper come out slightly off.
    static void expectNear(Vec2 actual, Vec2 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    }
    static void expectNear(const Rect& actual, const Rect& expected) {
        expectNear(actual.origin, expected.origin);
        EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
        EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
    }
};

// A node that runs a hook when it enters or exits.
class HookNode : public eng::Node {
public:
    std::function<void()> onEnterHook;
    std::function<void()> onExitHook;
    static HookNode* create() { return eng::createAutoreleased<HookNode>(); }
    void onEnter() override {
        eng::Node::onEnter();
        // Calling an empty std::function throws, and most nodes here set only one of the two hooks
        // or none.
        if (onEnterHook) onEnterHook();
    }
    void onExit() override {
        eng::Node::onExit();
        if (onExitHook) onExitHook();
    }
};

TEST_F(Node, ChildrenJoinAndLeaveTheRunningScene) {
    eng::Node* scene = director().getRunningScene();
    eng::Node* parent = eng::Node::create();
    eng::Node* child = eng::Node::create();
    // The parent is not in the scene yet, so the child has a parent but does not run; both start
    // together when the parent is added to the scene.
    parent->addChild(child, 0, 5);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(parent->getChildByTag(5), child);

    eng::Node* other = addNode();
    other->addChild(child);  // already has a parent: refused
    other->addChild(other);  // itself: refused
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);

    // Both nodes can still be read after this because no frame is stepped in this test.
    scene->removeChild(parent);
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(parent->getParent(), nullptr);
}

TEST_F(Node, EqualZOrdersKeepTheirArrivalAndReorderingGoesBehindEquals) {
    eng::Node* parent = addNode();
    for (auto [tag, z] : {std::pair{1, 0}, {2, 0}, {3, -1}, {4, 0}, {5, 2}}) {
        eng::Node* n = eng::Node::create();
        parent->addChild(n, z, tag);
    }
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{3, 1, 2, 4, 5}));
    // The z stays 0, yet the call counts as a new arrival: 1 moves behind 2 and 4.
    parent->reorderChild(parent->getChildByTag(1), 0);
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{3, 2, 4, 1, 5}));
    // Only 5 changes place; the three nodes at z 0 keep the order 2, 4, 1 from the reordering
    // above.
    parent->getChildByTag(5)->setLocalZOrder(-2);
    EXPECT_EQ(tagsInOrder(parent), (std::vector<int>{5, 3, 2, 4, 1}));
}

// A battle's field: thousands of children, dozens coming and going every frame, mostly at one z.
// The drawing order and every removal must match a plain model of (z, arrival) however the
// additions, removals and reorders interleave, sorted or not in between.
TEST_F(Node, AFieldOfManyChildrenKeepsItsDrawingOrderAsTheyComeAndGo) {
    // What the drawing order depends on, plus the tag that ties an entry to its node. The arrival
    // number is renewed when a node is reordered, and the entries themselves stay unsorted in the
    // model.
    struct Entry {
        int z;
        int arrival;
        int tag;
    };
    eng::Node* parent = addNode();
    std::vector<Entry> model;
    int arrivals = 0, tags = 0;
    unsigned state = 7;
    // A small generator with a fixed start, so a failing round fails the same way on every run.
    // The low 8 bits are dropped because they repeat after short cycles in a generator modulo
    // 2^32. The result lies in 0..n-1 and n must not be 0; the model never empties, as each round
    // removes 12 and adds 15.
    auto next = [&state](unsigned n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    auto add = [&](int z) {
        // Tags count up and are never reused, so looking one up under this parent can only give
        // the node the model means.
        parent->addChild(eng::Node::create(), z, ++tags);
        model.push_back({z, ++arrivals, tags});
    };
    auto expected = [&] {
        std::vector<Entry> sorted = model;
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
            // No two entries share an arrival number, so the order is total and std::sort need not
            // be stable.
            return a.z != b.z ? a.z < b.z : a.arrival < b.arrival;
        });
        std::vector<int> order;
        for (const Entry& e : sorted) order.push_back(e.tag);
        return order;
    };
    for (int i = 0; i < 500; ++i) add(i % 7 == 0 ? -1 : 99);
    for (int round = 0; round < 40; ++round) {
        // Every third round skips the sort, so the removals that follow work on a list with
        // unsorted additions in it.
        if (round % 3 != 2) {  // and now and then unsorted between rounds
            ASSERT_EQ(tagsInOrder(parent), expected()) << "round " << round;
        }
        if (round % 2 == 0) {
            for (int k = 0; k < 12; ++k) {  // leave: the very child, no other
                const std::size_t at = next(static_cast<unsigned>(model.size()));
                eng::Node* gone = parent->getChildByTag(model[at].tag);
                ASSERT_NE(gone, nullptr);
                parent->removeChild(gone);
                EXPECT_EQ(gone->getParent(), nullptr);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            }
        } else {
            // Or leave together, with a null, a stranger and one named twice among them.
            eng::Node* stranger = addNode();
            std::vector<eng::Node*> leaving{nullptr, stranger};
            // Each pick leaves the model at once, so the twelve are distinct; the only repeat is
            // the one added on purpose below.
            for (int k = 0; k < 12; ++k) {
                const std::size_t at = next(static_cast<unsigned>(model.size()));
                leaving.push_back(parent->getChildByTag(model[at].tag));
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            }
            // Index 2 is the first real child, after the null and the stranger.
            leaving.push_back(leaving[2]);
            parent->removeChildren(leaving);
            for (eng::Node* gone : leaving) {
                if (gone && gone != stranger) {
                    EXPECT_EQ(gone->getParent(), nullptr);
                }
            }
            // The stranger belongs to the scene, so being named in another parent's removal must
            // not detach it.
            EXPECT_EQ(stranger->getParent(), director().getRunningScene());
        }
        // Three of the fifteen get a z from -50 to 149, landing before, among and after the many
        // at 99. The cast comes before the subtraction because unsigned arithmetic would wrap
        // below zero.
        for (int k = 0; k < 15; ++k) add(k % 5 == 0 ? static_cast<int>(next(200)) - 50 : 99);
        if (round % 4 == 1) {  // one goes behind its equals
            Entry& moved = model[next(static_cast<unsigned>(model.size()))];
            parent->reorderChild(parent->getChildByTag(moved.tag), moved.z);
            // The model follows the rule that a reorder to the same z goes last among its equals.
            moved.arrival = ++arrivals;
        }
        ASSERT_EQ(parent->getChildrenCount(), model.size());
    }
    EXPECT_EQ(tagsInOrder(parent), expected());
}

TEST_F(Node, TagsAndNamesFindAndRemoveChildren) {
    eng::Node* parent = addNode();
    eng::Node* a = eng::Node::create();
    a->setName("door");
    parent->addChild(a, 0, 771);
    parent->addChild(eng::Node::create(), 0, 772);
    EXPECT_EQ(parent->getChildByName("door"), a);
    EXPECT_EQ(parent->getChildByTag(eng::Node::kInvalidTag), nullptr);
    parent->removeChildByTag(771);
    parent->removeChildByTag(999);  // absent: nothing happens
    EXPECT_EQ(parent->getChildByTag(771), nullptr);
    EXPECT_NE(parent->getChildByTag(772), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1u);

    // Tags given or changed while listed, and shared ones, are found as long as one child has them.
    eng::Node* b = eng::Node::create();
    parent->addChild(b);
    EXPECT_EQ(parent->getChildByTag(5555), nullptr);
    b->setTag(5555);
    EXPECT_EQ(parent->getChildByTag(5555), b);
    eng::Node* c = eng::Node::create();
    parent->addChild(c, 0, 5555);
    // Until here both b and c carry 5555; b giving it up must not hide c.
    b->setTag(6000);
    EXPECT_EQ(parent->getChildByTag(5555), c);
    EXPECT_EQ(parent->getChildByTag(6000), b);
    parent->removeChild(c);
    EXPECT_EQ(parent->getChildByTag(5555), nullptr);
    c->setTag(6000);  // off the parent: its tag is its own business
    EXPECT_EQ(parent->getChildByTag(6000), b);
    // c carries 6000 as well by now, but it is off the parent, so the lookup must come back empty.
    parent->removeChild(b);
    EXPECT_EQ(parent->getChildByTag(6000), nullptr);
}

TEST_F(Node, TransformsPlaceScaleAndTurnClockwise) {
    eng::Node* node = addNode();
    node->setContentSize({20, 10});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    expectNear(node->convertToWorldSpace({10, 5}), {100, 100});  // the anchor sits on the position
    node->setRotation(90);
    // The point lies 10 to the right of the anchor; a clockwise quarter turn puts it 10 below, and
    // y grows upwards.
    expectNear(node->convertToWorldSpace({20, 5}), {100, 90});  // the right edge turns to point down
    node->setRotation(0);
    node->setScale(2.0f, 3.0f);
    // The corner is (10, 5) from the anchor; scaled by 2 and 3 that is (20, 15), added to (100,
    // 100).
    expectNear(node->convertToWorldSpace({20, 10}), {120, 115});

    // A parent's transform applies to its children; converting back gives the same point.
    eng::Node* parent = addNode();
    parent->setPosition(100, 100);
    parent->setScale(2.0f);
    parent->setRotation(30);
    eng::Node* child = addNode(parent);
    child->setPosition(10, 10);
    child->setAnchorPoint({0.5f, 0.5f});
    child->setContentSize({4, 4});
    Vec2 world = child->convertToWorldSpace({1, 3});
    expectNear(child->convertToNodeSpace(world), {1, 3});
    // The AR variant measures from the anchor instead of the corner: (1, 3) minus the anchor at
    // (2, 2).
    expectNear(child->convertToNodeSpaceAR(world), {-1, 1});
    parent->setRotation(0);
    expectNear(child->convertToWorldSpace({2, 2}), {120, 120});
    // Undone step by step: (40, 60) from the parent's position, halved to (20, 30), less the
    // child's position (10, 20), plus its anchor offset (2, 2).
    expectNear(child->convertToNodeSpace({140, 160}), {12, 22});
}

TEST_F(Node, BoundingBoxCoversTheTransformedContent) {
    struct Case {
        float rotation;
        float scale;
        Rect expected;
    };
    // The box stays centred on (200, 300). At 90 degrees and scale 2 the 200 by 100 content stands
    // upright as 100 by 200, so its corner is (200 - 50, 300 - 100) = (150, 200).
    for (const Case& c : {Case{0, 1, {150, 275, 100, 50}}, Case{0, 2, {100, 250, 200, 100}},
                          Case{90, 2, {150, 200, 100, 200}}, Case{180, 1, {150, 275, 100, 50}}}) {
        eng::Node* n = addNode();
        n->setContentSize({100, 50});
        n->setAnchorPoint({0.5f, 0.5f});
        n->setPosition(200, 300);
        n->setRotation(c.rotation);
        n->setScale(c.scale);
        SCOPED_TRACE(std::to_string(c.rotation) + " degrees, scale " + std::to_string(c.scale));
        expectNear(n->getBoundingBox(), c.expected);
    }
}

TEST_F(Node, LayersArePlacedByTheirCornerAndScaleAboutTheirCentre) {
    eng::Layer* layer = eng::Layer::create();
    director().getRunningScene()->addChild(layer);
    EXPECT_EQ(layer->getContentSize(), eng::Size(1242, 2208));
    expectNear(layer->getBoundingBox(), {0, 0, 1242, 2208});
    layer->setPosition(10, 20);
    expectNear(layer->convertToWorldSpace({0, 0}), {10, 20});
    layer->setPosition(0, 0);
    layer->setScale(0.5f);
    // Half of 1242 by 2208 is 621 by 1104; kept around the centre (621, 1104), its corner lands at
    // (310.5, 552).
    expectNear(layer->getBoundingBox(), {310.5f, 552, 621, 1104});
}

TEST_F(Node, OpacityCascadesAndColourOnlyWhenAsked) {
    eng::Node* parent = addNode();
    eng::Node* child = addNode(parent);
    eng::Node* grandchild = addNode(child);
    parent->setOpacity(128);
    grandchild->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    // Opacities multiply as shares of 255: 128 * 128 / 255 is 64.25, cut to 64.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    eng::Node* late = addNode(parent);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    // Each node falls back to what its own chain gives: the child to its untouched 255, the
    // grandchild to the 128 set on it.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

    parent->setColor({100, 50, 255});
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B::white());
    // Switching the cascade on has to reach children already listed, without the colour being set
    // again.
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(100, 50, 255));
    EXPECT_EQ(parent->getDisplayedColor(), eng::Color3B(100, 50, 255));
}

TEST_F(Node, ChildrenMayChangeTheirSiblingsWhileEnteringAndExiting) {
    eng::Node* parent = eng::Node::create();
    HookNode* first = HookNode::create();
    HookNode* second = HookNode::create();
    CountedNode* doomed = CountedNode::create();
    parent->addChild(first);
    parent->addChild(second);
    parent->addChild(doomed);
    // Entering, the first child removes a later sibling and adds a new one.
    first->onEnterHook = [&] {
        parent->removeChild(doomed);
        parent->addChild(eng::Node::create(), 0, 42);
    };
    director().getRunningScene()->addChild(parent);
    // first, second and the newcomer; doomed left before its own turn to enter.
    EXPECT_EQ(parent->getChildrenCount(), 3u);
    // The newcomer arrived while the parent was still entering its children, and must run all the
    // same.
    EXPECT_TRUE(parent->getChildByTag(42)->isRunning());
    stepFrames(1);
    EXPECT_EQ(CountedNode::alive, 0);

    // Leaving, one child takes its sibling along.
    first->onEnterHook = nullptr;
    // The sibling is itself due to leave, so removeAllChildren() meets a list that shrinks under
    // it.
    first->onExitHook = [&] { parent->removeChild(second); };
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    // Leaving together, one exit takes a sibling along and brings a newcomer: the others still
    // leave, the newcomer stays, and nothing is held on to.
    HookNode* a = HookNode::create();
    CountedNode* b = CountedNode::create();
    CountedNode* c = CountedNode::create();
    CountedNode* kept = CountedNode::create();
    // The list type is spelled out because HookNode and CountedNode pointers have no common type
    // to deduce.
    for (eng::Node* n : std::initializer_list<eng::Node*>{a, b, c, kept}) parent->addChild(n);
    a->onExitHook = [&] {
        parent->removeChild(kept);
        parent->addChild(eng::Node::create(), 0, 43);
    };
    parent->removeChildren({a, b, c});
    // What remains is the newcomer with tag 43: three left by the call and kept by the hook.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_NE(parent->getChildByTag(43), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(c->getParent(), nullptr);
    stepFrames(1);
    // Covers b, c and kept; a reference left behind by the group removal would keep one of them
    // alive.
    EXPECT_EQ(CountedNode::alive, 0);
}

TEST_F(Node, RemovalWithoutCleanUpOnlyPausesActions) {
    eng::Node* scene = director().getRunningScene();
    eng::Node* node = addNode();
    // Once off the scene the node has no other owner, and stepping frames would free it.
    eng::RefPtr<eng::Node> keep(node);
    node->runAction(eng::MoveBy::create(1.0f, {60, 0}));
    stepFrames(10);
    node->removeFromParent(false);
    stepFrames(10);
    scene->addChild(node);
    stepFrames(10);
    // The move covers one unit per frame. Ten frames before the removal and ten after the return
    // make 20; the ten in between, off the scene, add nothing.
    EXPECT_EQ(node->getPosition(), Vec2(20, 0));
    node->removeFromParent(true);
    scene->addChild(node);
    stepFrames(10);
    // With clean-up the action is dropped for good, so returning to the scene does not resume it.
    EXPECT_EQ(node->getPosition(), Vec2(20, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Node, AParentLetsGoOfItsChildrenWhenItDies) {
    eng::Node* parent = eng::Node::create();
    parent->addChild(CountedNode::create());
    parent->addChild(CountedNode::create());
    EXPECT_EQ(CountedNode::alive, 2);
    // The parent was never added to anything, so the step frees it, and its children go with it
    // because only the parent still held them.
    stepFrames(1);
    EXPECT_EQ(CountedNode::alive, 0);
}

}  // namespace
