/*
 * Checks a menu that sits inside a scrolling list and must tell a press from a drag. The fixture
 * places one button in a scrolled list, and the tests send touches at the button's place on
 * screen, then look at the press count, the button's selected state and the list's offset. The
 * menu leaves the touch to the list as well, and a plain menu in the same place shows what happens
 * otherwise.
 */
#include "platform/ScrollMenu.h"

#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "support/TestWorld.h"

#include <vector>

namespace {

using eng::Vec2;

// A list window like the upgrade screen's: 1242 x 1200 at (0, 500) over a 4500 high list, scrolled
// so that a 400 x 200 button in the list shows with its centre at (621, 1100).
class ScrollMenuTest : public test::TestWorld {
protected:
    static constexpr Vec2 kButton{621, 1100};

    void SetUp() override {
        test::TestWorld::SetUp();
        auto* scene = eng::Scene::create();
        container_ = eng::LayerColor::create({255, 255, 255, 0}, 1242, 4500);
        view_ = eng::ScrollView::create({1242, 1200}, container_);
        view_->setBounceable(false);
        view_->setDirection(eng::ScrollView::Direction::Vertical);
        view_->setPosition(0, 500);
        // A negative offset moves the list down: the button at 1600 in the list shows at 1600 -
        // 1000 + 500 = 1100, which is kButton's height. Changing the offset, the view's position
        // or the button's means changing kButton too.
        view_->setContentOffset({0, -1000});
        scene->addChild(view_);

        button_ = eng::MenuItem::create([this](eng::Ref*) { ++presses_; });
        button_->setContentSize({400, 200});
        button_->setPosition(621, 1600);  // in the list
        menu_ = ScrollMenu::createWithItem(button_);
        // With the menu at the list's origin, the button's position is also its position in the
        // list.
        menu_->setPosition(0, 0);
        container_->addChild(menu_);
        eng::Director::instance().runWithScene(scene);
        stepFrames(1);
    }

    eng::LayerColor* container_ = nullptr;
    eng::ScrollView* view_ = nullptr;
    eng::MenuItem* button_ = nullptr;
    ScrollMenu* menu_ = nullptr;
    int presses_ = 0;
};

// The limit holds for each axis on its own and includes 30: (30, 30) fires although it is about 42
// pixels away, while (31, 0) does not.
TEST_F(ScrollMenuTest, APressFiresWhenTheFingerLiftsWithinThirtyPixelsOfWhereItWentDown) {
    struct Case {
        Vec2 travel;
        bool fires;
    };
    for (Case c : {Case{{0, 0}, true}, Case{{30, 30}, true}, Case{{-30, -30}, true}, Case{{30, -30}, true},
                   Case{{-30, 30}, true}, Case{{31, 0}, false}, Case{{0, 31}, false}, Case{{-31, 0}, false},
                   Case{{0, -31}, false}, Case{{31, 31}, false}, Case{{30, -31}, false}}) {
        presses_ = 0;
        // Starting each case from the same offset keeps scrolling in an earlier case from moving
        // the button out from under kButton.
        view_->setContentOffset({0, -1000});
        touchBegan(kButton);
        stepFrames(1);
        EXPECT_TRUE(button_->isSelected());
        touchEnded(kButton + c.travel);
        stepFrames(1);
        EXPECT_EQ(presses_, c.fires ? 1 : 0) << c.travel.x << ", " << c.travel.y;
        EXPECT_FALSE(button_->isSelected()) << "let go either way";
        EXPECT_FALSE(menu_->isTrackingTouch());
    }
}

TEST_F(ScrollMenuTest, ADragThatStartsOnAButtonScrollsTheListAndPressesNothing) {
    drag(kButton, kButton + Vec2{0, 300}, 5);
    // -1000 + 300 = -700. The offset can run from 1200 - 4500 = -3300 to 0, so the list's ends
    // don't cut the drag short.
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -700));
    EXPECT_EQ(presses_, 0);
    EXPECT_FALSE(button_->isSelected());
}

TEST_F(ScrollMenuTest, APlainMenuInTheSamePlaceKeepsTheListFromScrolling) {
    // What the scroll-tolerant menu is for: the engine's own menu swallows the finger it claims.
    menu_->removeFromParent();
    auto* plain = eng::Menu::createWithItem(eng::MenuItem::create());
    // Same size and place as the fixture's button, so the kind of menu is what makes the
    // difference.
    plain->getChildren().front()->setContentSize({400, 200});
    plain->getChildren().front()->setPosition(621, 1600);
    plain->setPosition(0, 0);
    container_->addChild(plain);
    drag(kButton, kButton + Vec2{0, 300}, 5);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -1000));
}

TEST_F(ScrollMenuTest, ACancelledTouchLetsTheButtonGoWithoutFiring) {
    touchBegan(kButton);
    stepFrames(1);
    // Cancelled exactly where the finger went down, where a lift would have fired.
    touchCancelled(kButton);
    stepFrames(1);
    EXPECT_EQ(presses_, 0);
    EXPECT_FALSE(button_->isSelected());
    EXPECT_FALSE(menu_->isTrackingTouch());
}

TEST_F(ScrollMenuTest, EveryFactoryBuildsANonSwallowingMenuOfItsItemsInOrder) {
    auto items = [] { return std::vector<eng::MenuItem*>{eng::MenuItem::create(), eng::MenuItem::create(),
                                                         eng::MenuItem::create()}; };
    // Each factory gets items of its own, because a node can have only one parent.
    std::vector<eng::MenuItem*> a = items(), b = items(), c = items(), d = items();
    struct Case {
        ScrollMenu* menu;
        std::vector<eng::MenuItem*> expected;
    };
    for (const Case& m : {Case{ScrollMenu::create(), {}}, Case{ScrollMenu::createWithItem(a[0]), {a[0]}},
                          Case{ScrollMenu::create(b[0], b[1], b[2]), b},
                          Case{ScrollMenu::createWithItems(c[0], {c[1], c[2]}), c},
                          Case{ScrollMenu::createWithArray(d), d}}) {
        ASSERT_NE(m.menu, nullptr);
        // Not swallowing is what lets the scroll view follow a finger that went down on a button.
        EXPECT_FALSE(m.menu->getTouchListener()->isSwallowTouches());
        EXPECT_EQ(m.menu->getAnchorPoint(), Vec2(0.5f, 0.5f));
        if (m.expected.empty()) continue;
        ASSERT_EQ(m.menu->getChildrenCount(), m.expected.size());
        for (std::size_t i = 0; i < m.expected.size(); ++i) {
            EXPECT_EQ(m.menu->getChildren()[i], m.expected[i]);
            // The z-order follows the place in the list, starting from 0.
            EXPECT_EQ(m.expected[i]->getLocalZOrder(), static_cast<int>(i));
        }
    }
}

}  // namespace
