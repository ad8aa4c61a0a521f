/*
 * Builds a small scene holding one clipping node, draws it through a recording renderer and
 * compares the recorded calls with the expected sequence. The fixture assembles the node the same
 * way for each test: a sprite inside a plain node serves as the stencil, and a second sprite is
 * the clipped content. Tests then alter that node through its pointer and draw again, so the order
 * of calls, the stencil depth and the texture keys show what clipping did.
 */
#include "engine/ClippingNode.h"

#include "engine/NullRenderer.h"
#include "engine/RotateBy.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "support/LogCapture.h"
#include "support/TestAssets.h"
#include "support/UiScene.h"

#include <gtest/gtest.h>

namespace {

using eng::ClippingNode;
using eng::Vec2;
using Kind = test::RecordingRenderer::Kind;

// A boss silhouette of the collection screen: the background picture shown through the boss.
class ClippingNodeTest : public ::testing::Test {
protected:
    ClippingNodeTest() {
        // The left 20 columns are opaque and the right 20 fully transparent, so the mask has alpha
        // on both sides of the 0.1 threshold set below.
        bossFile_ = assets_.image("boss_3.png", 40, 40, [](int x, int) {
            return eng::Color4B(255, 0, 0, x < 20 ? 255 : 0);
        });
        backgroundFile_ = assets_.image("boss_bg.png", 60, 60);
        eng::Node* stencil = eng::Node::create();
        boss_ = eng::Sprite::create("boss_3.png");
        stencil->addChild(boss_);
        clip_ = ClippingNode::create(stencil);
        clip_->setAlphaThreshold(0.1f);
        clip_->addChild(eng::Sprite::create("boss_bg.png"), 2);
        clip_->setPosition(400, 700);
        ui_.add(clip_);
    }

    test::TestAssets assets_;
    test::UiScene ui_;
    std::string bossFile_, backgroundFile_;
    eng::Sprite* boss_ = nullptr;
    ClippingNode* clip_ = nullptr;
};

TEST_F(ClippingNodeTest, DrawsTheStencilAsAMaskAndTheChildrenInsideIt) {
    const auto& calls = ui_.draw().calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, Kind::BeginStencil);
    EXPECT_FLOAT_EQ(calls[0].threshold, 0.1f);
    EXPECT_EQ(calls[1].kind, Kind::Quad);
    EXPECT_EQ(calls[1].textureKey, bossFile_);
    EXPECT_TRUE(calls[1].stencilMask);
    EXPECT_EQ(calls[1].centre, Vec2(400, 700)) << "the stencil lies in the clipping node's space";
    EXPECT_EQ(calls[2].kind, Kind::BeginStencilContent);
    EXPECT_EQ(calls[3].kind, Kind::Quad);
    EXPECT_EQ(calls[3].textureKey, backgroundFile_);
    EXPECT_FALSE(calls[3].stencilMask);
    EXPECT_EQ(calls[3].stencilDepth, 1);
    EXPECT_EQ(calls[3].centre, Vec2(400, 700));
    EXPECT_EQ(calls[4].kind, Kind::EndStencil);
    // The mask quad was recorded in calls[1], yet the boss texture is missing here, because a
    // stencil quad does not count as something shown.
    EXPECT_EQ(ui_.renderer().shownTextureKeys(), std::vector<std::string>{backgroundFile_});
}

TEST_F(ClippingNodeTest, WithoutAStencilTheChildrenShowUnclippedAndHiddenShowsNothing) {
    clip_->setStencil(nullptr);
    const auto& calls = ui_.draw().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, Kind::Quad);
    EXPECT_EQ(calls[0].stencilDepth, 0);

    clip_->setVisible(false);
    EXPECT_TRUE(ui_.draw().calls().empty());
}

TEST_F(ClippingNodeTest, TheStencilRunsWithTheNodeSoItsActionsPlay) {
    EXPECT_TRUE(clip_->getStencil()->isRunning());
    boss_->runAction(eng::RotateBy::create(1.0f, 90));
    ui_.frames(60);
    EXPECT_FLOAT_EQ(boss_->getRotation(), 90);

    // Removal drops the parent's reference, so this one keeps the node alive for the check after
    // it.
    eng::RefPtr<ClippingNode> held = clip_;
    clip_->removeFromParent(false);
    EXPECT_FALSE(clip_->getStencil()->isRunning());
}

TEST_F(ClippingNodeTest, InvertedClippingIsRefusedAloud) {
    test::LogCapture log;
    clip_->setInverted(true);
    // Setting the flag logs a message but still stores it, and the content goes on being drawn as
    // one shown quad.
    EXPECT_TRUE(log.contains("inverted"));
    EXPECT_TRUE(clip_->isInverted());
    EXPECT_EQ(ui_.draw().shownQuads().size(), 1u);
}

TEST_F(ClippingNodeTest, InsideAScrollingGridTheStencilNestsWithinTheWindowsClip) {
    eng::Node* grid = eng::Node::create();
    grid->setContentSize({1242, 5250});
    eng::ScrollView* view = eng::ScrollView::create({1242, 1550}, grid);
    ui_.add(view);
    // The node has no parent between the removal and the addChild, so this reference carries it
    // across.
    eng::RefPtr<ClippingNode> moved = clip_;
    clip_->removeFromParent(false);
    grid->addChild(clip_, 2);

    std::vector<Kind> kinds;
    for (const auto& call : ui_.draw().calls()) kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::PushClip, Kind::BeginStencil, Kind::Quad, Kind::BeginStencilContent,
                                        Kind::Quad, Kind::EndStencil, Kind::PopClip}));

    // A second renderer counts the same visit. Both depths must be back at 0 afterwards, which
    // proves that the stencil and the clip rectangle were closed as often as they were opened.
    eng::NullRenderer counter;
    ui_.scene()->visit(counter, eng::AffineTransform::identity());
    EXPECT_EQ(counter.counts().stencils, 1u);
    EXPECT_EQ(counter.counts().clipRects, 1u);
    EXPECT_EQ(counter.counts().quads, 2u);
    EXPECT_EQ(counter.counts().stencilDepth, 0);
    EXPECT_EQ(counter.counts().clipDepth, 0);
}

}  // namespace
