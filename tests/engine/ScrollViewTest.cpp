/*
 * Checks a scrolling window over a larger container: how offsets are held in range, how touches
 * drag the content, and what is drawn and can be pressed. The offset is the container's position
 * inside the view. With y pointing up it runs from the view's height minus the content's height,
 * where the top of the content shows, to 0, where the bottom shows. Offsets set by code, drags and
 * glides keep to that range unless bouncing lets them leave it. Glides need frames to pass, so
 * those tests step ui_ before they compare.
 */
#include "engine/ScrollView.h"

#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Sprite.h"
#include "support/TestAssets.h"
#include "support/UiScene.h"

#include <gtest/gtest.h>

namespace {

using eng::ScrollView;
using eng::Size;
using eng::Vec2;

// The item list of the upgrade screen: a 1242 x 1200 window at (0, 500) over a 4500 high list.
class ScrollViewTest : public ::testing::Test {
protected:
    ScrollViewTest() {
        container_ = eng::LayerColor::create({255, 255, 255, 0}, 1242, 4500);
        view_ = ScrollView::create({1242, 1200}, container_);
        view_->setBounceable(false);
        view_->setDirection(ScrollView::Direction::Vertical);
        view_->setPosition(0, 500);
        ui_.add(view_);
    }

    test::TestAssets assets_;
    test::UiScene ui_;
    eng::LayerColor* container_ = nullptr;
    ScrollView* view_ = nullptr;
};

TEST_F(ScrollViewTest, WithoutBouncingTheOffsetIsHeldBetweenTheFarAndTheNearEnd) {
    // 1200 - 4500 = -3300. The widths are equal, so x has no room at all and is held at 0.
    EXPECT_EQ(view_->minContainerOffset(), Vec2(0, -3300));
    struct Case {
        Vec2 asked, held;
    };
    for (Case c : {Case{{0, -4500}, {0, -3300}}, Case{{0, -1000}, {0, -1000}}, Case{{0, 250}, {0, 0}},
                   Case{{-40, -3300}, {0, -3300}}, Case{{40, 0}, {0, 0}}}) {
        view_->setContentOffset(c.asked);
        EXPECT_EQ(view_->getContentOffset(), c.held) << c.asked.x << ", " << c.asked.y;
        EXPECT_EQ(container_->getPosition(), c.held);
    }
}

TEST_F(ScrollViewTest, ABouncingViewTakesAnyOffsetItIsGiven) {
    view_->setBounceable(true);
    view_->setContentOffset({0, 300});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 300));
}

TEST_F(ScrollViewTest, ContentSmallerThanTheViewSitsAgainstItsTop) {
    view_->setContentSize({1242, 800});
    EXPECT_EQ(container_->getContentSize(), Size(1242, 800));
    EXPECT_EQ(view_->getViewSize(), Size(1242, 1200));
    EXPECT_EQ(view_->getContentSize(), Size(1242, 1200)) << "the view itself keeps its size";
    // For content 800 high the offset that puts it against the top is 1200 - 800 = 400, so the
    // -100 asked for becomes 400 and the gap is left below.
    view_->setContentOffset({0, -100});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 400));
}

TEST_F(ScrollViewTest, AnAnimatedOffsetGlidesThereWithinTheRange) {
    view_->setContentOffset({0, -4500});
    view_->setContentOffset({0, 0}, true);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -3300)) << "nothing moves before the first frame";
    ui_.frames(4);
    float midway = view_->getContentOffset().y;
    EXPECT_GT(midway, -3300);
    EXPECT_LT(midway, 0);
    ui_.frames(10);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));

    view_->setContentOffset({0, 9999}, true);  // out of range: glides only to the end
    ui_.frames(20);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, DraggingInsideTheViewScrollsAlongItsDirectionOnlyAndStaysInRange) {
    view_->setContentOffset({0, -3300});
    ui_.press({600, 900});
    EXPECT_TRUE(view_->isDragging());
    ui_.move({650, 1100});  // 200 up, 50 across
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -3100));
    ui_.move({650, 1000});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -3200));
    // 900 down from -3200 would be -4100, so the far end holds it at -3300.
    ui_.move({650, 100});  // far past the end
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -3300));
    ui_.lift({650, 100});
    EXPECT_FALSE(view_->isDragging());

    view_->setDirection(ScrollView::Direction::Both);
    // Wider than the window, so x may now go down to 1242 - 2000 = -758, and the 100 dragged to
    // the left fit.
    view_->setContentSize({2000, 4500});
    ui_.press({600, 900});
    ui_.move({500, 900});
    ui_.lift({500, 900});
    EXPECT_EQ(view_->getContentOffset(), Vec2(-100, -3300));
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWhileItIsHiddenDoNotScroll) {
    view_->setContentOffset({0, -2000});
    // The window covers y from 500 to 1700. A drag belongs to the view only if it was pressed
    // there, so moving into the window later does not count.
    ui_.press({600, 300});  // below the window
    ui_.move({600, 600});
    ui_.lift({600, 600});
    view_->setVisible(false);
    ui_.press({600, 900});
    ui_.move({600, 1200});
    ui_.lift({600, 1200});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -2000));
}

TEST_F(ScrollViewTest, ABouncingViewGlidesBackIntoRangeWhenTheFingerLifts) {
    view_->setBounceable(true);
    view_->setContentOffset({0, -3300});
    ui_.press({600, 900});
    // 200 down from -3300 is 200 past the end, kept while the finger is down and undone by the
    // glide after the lift.
    ui_.move({600, 700});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -3500)) << "pulled past the end while held";
    ui_.lift({600, 700});
    ui_.frames(20);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -3300));
}

TEST_F(ScrollViewTest, DrawsItsContentClippedToTheWindow) {
    assets_.image("icon_1.png", 10, 10);
    eng::Sprite* icon = eng::Sprite::create("icon_1.png");
    icon->setPosition(250, 4100);
    container_->addChild(icon);
    view_->setContentOffset({0, -3300});

    using Kind = test::RecordingRenderer::Kind;
    const auto& calls = ui_.draw().calls();
    // The container has an alpha of 0 and adds no quad, so the icon's is the only one between
    // setting the clip and taking it away.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, Kind::PushClip);
    EXPECT_EQ(calls[0].clip, eng::Rect(0, 500, 1242, 1200));
    EXPECT_EQ(calls[1].kind, Kind::Quad);
    EXPECT_EQ(calls[1].clipDepth, 1);
    EXPECT_EQ(calls[1].centre, Vec2(250, 4100 - 3300 + 500));
    EXPECT_EQ(calls[2].kind, Kind::PopClip);
}

TEST_F(ScrollViewTest, AMenuThatLetsTouchesThroughStillLetsTheListScroll) {
    assets_.image("btn_item_upgrade.png", 800, 200);
    int presses = 0;
    auto* row = eng::MenuItemImage::create("btn_item_upgrade.png", "btn_item_upgrade.png",
                                           [&presses](eng::Ref*) { ++presses; });
    row->setPosition(621, 4100);
    eng::Menu* menu = eng::Menu::create(row);
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    // With swallowing off, the same row takes a tap and leaves a drag of 100 up to the list.
    menu->getTouchListener()->setSwallowTouches(false);
    container_->addChild(menu, 4);
    view_->setContentOffset({0, -3300});

    // The row is on screen at y = 4100 - 3300 + 500 = 1300.
    ui_.tap({621, 1300});
    EXPECT_EQ(presses, 1);
    ui_.press({621, 1300});
    ui_.move({621, 1400});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -3200));
    ui_.lift({621, 1400});
}

TEST_F(ScrollViewTest, ButtonsScrolledOutOfTheWindowCannotBePressed) {
    assets_.image("btn_item_upgrade.png", 800, 200);
    int presses = 0;
    auto* row = eng::MenuItemImage::create("btn_item_upgrade.png", "btn_item_upgrade.png",
                                           [&presses](eng::Ref*) { ++presses; });
    row->setPosition(621, 100);
    eng::Menu* menu = eng::Menu::create(row);
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    container_->addChild(menu, 4);
    // The row shows at y = 100 + 0 + 500 = 600; at an offset of -300 it lies at 300, under the
    // window's lower edge at 500, and being clipped away there it takes no tap.
    view_->setContentOffset({0, 0});

    ui_.tap({621, 600});  // inside the window: the row shows here
    EXPECT_EQ(presses, 1);
    view_->setContentOffset({0, -300});
    ui_.tap({621, 300});  // where the row now lies, below the window
    EXPECT_EQ(presses, 1);
}

}  // namespace
