/*
 * Checks sprites from file to screen: TestAssets supplies small pictures, the sprite loads them by
 * asset name or takes a texture from the cache, and the result is judged by the sprite's own size
 * and texture or by the quads that drawing a UiScene yields. The content size follows the texture
 * or the texture rect, and the tests cover what happens when either changes or is absent. Each
 * test makes its TestAssets before it creates a sprite, because names are looked up among those
 * pictures. A sprite must be added to the scene before draw() can report it.
 */
#include "engine/Sprite.h"

#include "engine/Node.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/TestAssets.h"
#include "support/UiScene.h"

#include <gtest/gtest.h>

namespace {

using eng::Color3B;
using eng::Rect;
using eng::Size;
using eng::Sprite;
using eng::Vec2;

TEST(Sprite, TakesThePicturesPixelSizeAndIsAnchoredAtItsCentre) {
    test::TestAssets assets;
    assets.image("ship.png", 40, 30);
    Sprite* sprite = Sprite::create("ship.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 30));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 40, 30));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The cache finds the texture by its short asset name too, and the sprite shares that cached
    // object instead of holding a copy.
    EXPECT_EQ(sprite->getTexture(), eng::TextureCache::instance().getTextureForKey("ship.png"));
}

TEST(Sprite, AMissingPictureMakesNoSpriteAndSaysWhich) {
    test::TestAssets assets;
    test::LogCapture log;
    EXPECT_EQ(Sprite::create("boss_99.png"), nullptr);
    EXPECT_TRUE(log.contains("boss_99.png"));
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

TEST(Sprite, AnEmptySpriteHasNoSizeAndDrawsNothingUntilItGetsAPicture) {
    test::TestAssets assets;
    assets.image("page.png", 12, 8);
    test::UiScene ui;
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    ui.add(sprite);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_TRUE(ui.draw().quads().empty());

    // Nothing sets a size here: assigning the texture is what takes the content size from 0 by 0
    // to 12 by 8.
    sprite->setTexture(eng::TextureCache::instance().addImage("page.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(12, 8));
    EXPECT_EQ(ui.draw().quads().size(), 1u);

    // The cast selects the overload that takes a texture, since setTexture also accepts a file
    // name. Clearing the texture takes the size back to zero with it.
    sprite->setTexture(static_cast<eng::Texture*>(nullptr));
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_TRUE(ui.draw().quads().empty());
}

TEST(Sprite, ChangingThePictureByFileFollowsItsSizeAndAMissingOneKeepsTheOld) {
    test::TestAssets assets;
    assets.image("btn.png", 100, 40);
    assets.image("btn_prs.png", 90, 36);
    Sprite* sprite = Sprite::create("btn.png");
    ASSERT_NE(sprite, nullptr);

    EXPECT_TRUE(sprite->setTexture("btn_prs.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(90, 36));
    // The key is the file's full path, not the short name passed in.
    EXPECT_EQ(sprite->getTexture()->getKey(), assets.path() + "/btn_prs.png");

    test::LogCapture log;
    // A failed change returns false and logs the name, and both size and texture must still be
    // those of the 90 by 36 picture.
    EXPECT_FALSE(sprite->setTexture("btn_gone.png"));
    EXPECT_TRUE(log.contains("btn_gone.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(90, 36));
    EXPECT_EQ(sprite->getTexture()->getKey(), assets.path() + "/btn_prs.png");
}

TEST(Sprite, DrawsItsPictureWhereItsNodeIsWithCascadedOpacityTintAndFlip) {
    test::TestAssets assets;
    std::string full = assets.image("turret_part_1.png", 20, 10);
    test::UiScene ui;
    eng::Node* parent = eng::Node::create();
    parent->setPosition(100, 200);
    // No other opacity is set in this test, so both quads must inherit 128 from here. The left
    // sprite's red tint, in contrast, must not reach its sibling.
    parent->setOpacity(128);
    ui.add(parent);
    Sprite* left = Sprite::create("turret_part_1.png");
    left->setFlippedX(true);
    left->setAnchorPoint({1, 1});
    left->setPosition(-10, 8);
    left->setScale(2);
    left->setColor({255, 0, 0});
    parent->addChild(left);
    Sprite* right = Sprite::create("turret_part_1.png");
    right->setAnchorPoint({0, 1});
    right->setPosition(30, 8);
    parent->addChild(right);

    auto quads = ui.draw().quads();
    ASSERT_EQ(quads.size(), 2u);
    // Anchored at its top-right corner and doubled: it hangs to the left and below (90, 208).
    EXPECT_EQ(quads[0].textureKey, full);
    EXPECT_EQ(quads[0].worldBox, Rect(50, 188, 40, 20));
    EXPECT_EQ(quads[0].centre, Vec2(70, 198));
    // The quad keeps the unscaled size; the doubling shows in worldBox, which is 40 by 20.
    EXPECT_EQ(quads[0].size, Size(20, 10));
    EXPECT_EQ(quads[0].source, Rect(0, 0, 20, 10));
    EXPECT_TRUE(quads[0].flippedX);
    EXPECT_EQ(quads[0].tint, Color3B(255, 0, 0));
    EXPECT_EQ(quads[0].opacity, 128);
    // The right sprite stands at (100 + 30, 200 + 8) = (130, 208) and hangs unscaled from its
    // top-left corner, so its box spans y 198 to 208.
    EXPECT_EQ(quads[1].worldBox, Rect(130, 198, 20, 10));
    EXPECT_FALSE(quads[1].flippedX);
    EXPECT_EQ(quads[1].tint, Color3B::white());
    EXPECT_EQ(quads[1].opacity, 128);
}

TEST(Sprite, ShowsOnlyItsTextureRectAtThatRectsSize) {
    test::TestAssets assets;
    assets.image("sheet.png", 64, 32);
    test::UiScene ui;
    Sprite* sprite = Sprite::create("sheet.png");
    sprite->setTextureRect(Rect(32, 0, 32, 16));
    EXPECT_EQ(sprite->getContentSize(), Size(32, 16));
    ui.add(sprite);
    auto quads = ui.draw().quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].source, Rect(32, 0, 32, 16));
    EXPECT_EQ(quads[0].size, Size(32, 16));
}

TEST(Sprite, HiddenOrFullyTransparentSpritesAndTheirChildrenSendNoDraws) {
    test::TestAssets assets;
    assets.image("dot.png", 2, 2);
    test::UiScene ui;
    Sprite* hidden = Sprite::create("dot.png");
    // The child is itself visible and opaque; its parent's flag alone must keep it from being
    // drawn.
    hidden->addChild(Sprite::create("dot.png"));
    hidden->setVisible(false);
    Sprite* clear = Sprite::create("dot.png");
    clear->setOpacity(0);
    clear->addChild(Sprite::create("dot.png"));  // takes the opacity 0 too
    ui.add(hidden);
    ui.add(clear);
    EXPECT_TRUE(ui.draw().quads().empty());
}

}  // namespace
