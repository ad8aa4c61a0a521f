/*
 * Checks the plain coloured rectangle layer by reading the draw calls it sends to a recording
 * renderer. It covers where the rectangle lies, how its alpha combines with node opacities, and
 * that the fill's alpha does not reach its children.
 */
#include "engine/LayerColor.h"

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "support/TestAssets.h"
#include "support/UiScene.h"

#include <gtest/gtest.h>

namespace {

using eng::Color4B;
using eng::LayerColor;
using eng::Rect;
using eng::Size;

TEST(LayerColor, FillsTheScreenOrItsGivenSizeFromItsBottomLeftCorner) {
    test::UiScene ui;
    LayerColor* background = LayerColor::create(Color4B(228, 234, 237, 255));
    LayerColor* veil = LayerColor::create(Color4B(206, 216, 221, 225), 300, 200);
    veil->setPosition(50, 60);
    ui.add(background);
    // The higher z order makes the veil draw after the background, which fixes the order of the
    // two calls below.
    ui.add(veil, 1);
    EXPECT_EQ(background->getContentSize(), eng::Director::instance().getVisibleSize());

    const auto& calls = ui.draw().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, test::RecordingRenderer::Kind::SolidRect);
    EXPECT_EQ(calls[0].worldBox, Rect(0, 0, 1242, 2208));
    EXPECT_EQ(calls[0].color, Color4B(228, 234, 237, 255));
    // The box starts exactly at the position (50, 60), not shifted by half its size as it would be
    // around a centre.
    EXPECT_EQ(calls[1].worldBox, Rect(50, 60, 300, 200));
    EXPECT_EQ(calls[1].color, Color4B(206, 216, 221, 225));
}

TEST(LayerColor, ItsAlphaIsItsOwnAndATransparentContainerStillShowsItsChildren) {
    test::TestAssets assets;
    assets.image("icon_1.png", 10, 10);
    test::UiScene ui;
    LayerColor* container = LayerColor::create(Color4B(255, 255, 255, 0), 1242, 4500);
    container->addChild(eng::Sprite::create("icon_1.png"));
    ui.add(container);

    auto& renderer = ui.draw();
    ASSERT_EQ(renderer.calls().size(), 1u) << "a fully transparent fill is not sent";
    // The sprite stays fully opaque, so the container's alpha of 0 applies to its own fill alone.
    EXPECT_EQ(renderer.quads().at(0).opacity, 255);
}

TEST(LayerColor, FadesWithItsParentAndAnOpacityOfItsOwn) {
    test::UiScene ui;
    eng::Node* parent = eng::Node::create();
    parent->setOpacity(128);
    LayerColor* backdrop = LayerColor::create(Color4B(0, 0, 0, 255));
    backdrop->setOpacity(185);
    parent->addChild(backdrop);
    ui.add(parent);
    const auto& calls = ui.draw().calls();
    ASSERT_EQ(calls.size(), 1u);
    // Integer division cuts the result: 185 * 128 = 23680, and 23680 / 255 gives 92.
    EXPECT_EQ(calls[0].color, Color4B(0, 0, 0, 185 * 128 / 255));
}

}  // namespace
