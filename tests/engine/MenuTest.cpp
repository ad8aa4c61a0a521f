/*
 * Checks menus and their buttons by sending simulated touches to a test screen and noting which
 * callbacks run. A menu claims a touch that begins on one of its usable buttons, moves the
 * selection with the finger, and activates whatever is selected when the finger lifts. The tests
 * follow that path through cancelled touches, hidden or disabled nodes, overlapping buttons and
 * menus removed in the middle of a press. The last ones cover image buttons whose pictures are
 * missing or change, and toggles that step through several sub-items.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/MenuItemImage.h"
#include "engine/MenuItemToggle.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/TestAssets.h"
#include "support/UiScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Menu;
using eng::MenuItem;
using eng::MenuItemImage;
using eng::MenuItemToggle;
using eng::Vec2;

// A screen with one menu at (0, 0) and buttons of 100 x 50 pixels; every press is written down.
class MenuTest : public ::testing::Test {
protected:
    // The three pictures share one size, so a button's touch area stays the same whichever state
    // it shows; the file names tell the states apart.
    MenuTest() {
        assets_.image("btn.png", 100, 50, {200, 200, 200, 255});
        assets_.image("btn_prs.png", 100, 50, {100, 100, 100, 255});
        assets_.image("btn_off.png", 100, 50, {50, 50, 50, 255});
    }

    // The button is centred on the given point and reaches 50 pixels to either side and 25 up and
    // down. The name is captured by value because the callback runs long after this call has
    // returned.
    MenuItemImage* button(const std::string& name, Vec2 at) {
        MenuItemImage* item = MenuItemImage::create("btn.png", "btn_prs.png", "btn_off.png",
                                                    [this, name](eng::Ref*) { pressed_.push_back(name); });
        item->setPosition(at);
        return item;
    }

    // With the menu's corner at (0, 0), item positions are screen coordinates, and the tests can
    // tap where they placed a button. Left alone, a menu starts from the centre of the screen.
    Menu* menuOf(std::vector<MenuItem*> items) {
        Menu* menu = Menu::createWithArray(items);
        menu->setAnchorPoint({0, 0});
        menu->setPosition(0, 0);
        ui_.add(menu);
        return menu;
    }

    // The file of the picture a button shows now.
    static std::string shownPicture(MenuItemImage* item) {
        // Any of the three images may be missing, so null is skipped, and the first visible one
        // counts.
        for (eng::Node* image : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
            if (image && image->isVisible()) {
                std::string key = static_cast<eng::Sprite*>(image)->getTexture()->getKey();
                // Cuts the key down to its file name. Without a slash rfind returns npos, and npos
                // + 1 wraps to 0, so the whole key is kept.
                return key.substr(key.rfind('/') + 1);
            }
        return "";
    }

    // Declared before the screen, so it is destroyed after it: the pictures outlast the nodes that
    // show them.
    test::TestAssets assets_;
    test::UiScene ui_;
    std::vector<std::string> pressed_;  // buttons fired, in order
};

TEST_F(MenuTest, APressLiftedOnTheButtonFiresItOnceAndShowsThePressedPictureMeanwhile) {
    MenuItemImage* play = button("play", {300, 400});
    menuOf({play});
    EXPECT_EQ(shownPicture(play), "btn.png");

    ui_.press({330, 410});
    EXPECT_TRUE(play->isSelected());
    EXPECT_EQ(shownPicture(play), "btn_prs.png");
    EXPECT_TRUE(pressed_.empty()) << "fires on lifting, not on touching";

    ui_.lift({331, 412});
    EXPECT_EQ(pressed_, std::vector<std::string>{"play"});
    EXPECT_FALSE(play->isSelected());
    EXPECT_EQ(shownPicture(play), "btn.png");
}

TEST_F(MenuTest, TouchesThatDoNotBothBeginAndEndOnTheButtonFireNothing) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // press, moves..., lift
    };
    // The button covers x 250..350, y 375..425.
    std::vector<Case> cases = {
        {"outside", {{100, 100}, {100, 100}}},
        {"just past the right edge", {{351, 400}, {351, 400}}},
        {"began outside, lifted on it", {{100, 400}, {300, 400}, {300, 400}}},
        {"dragged off", {{300, 400}, {500, 400}, {500, 400}}},
        {"lifted off without a move", {{300, 400}, {500, 400}}},
    };
    // The first point is the press, the last is the lift, and those between are moves. A path of
    // two points has no moves, so "lifted off without a move" checks that the place of the lift
    // itself counts, not just the last move.
    for (const Case& c : cases) {
        MenuItemImage* item = button("b", {300, 400});
        Menu* menu = menuOf({item});
        ui_.press(c.path.front());
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) ui_.move(c.path[i]);
        ui_.lift(c.path.back());
        EXPECT_TRUE(pressed_.empty()) << c.what;
        EXPECT_FALSE(item->isSelected()) << c.what;
        EXPECT_FALSE(menu->isTrackingTouch()) << c.what;
        // Takes this case's menu off the screen, so that it cannot answer the touches of the next
        // case at the same spot.
        menu->removeFromParent();
    }
}

TEST_F(MenuTest, DraggingOffAndBackOnStillFiresAndTheSelectionFollowsTheFinger) {
    MenuItemImage* left = button("left", {200, 400});
    MenuItemImage* right = button("right", {400, 400});
    Menu* menu = menuOf({left, right});

    ui_.press({200, 400});
    // The buttons cover x 150..250 and 350..450, so x = 600 is off both of them.
    ui_.move({600, 400});
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_FALSE(left->isSelected());
    ui_.move({400, 400});
    // The finger went down on the left button, but the one under it now is selected and will fire.
    EXPECT_EQ(menu->getSelectedItem(), right);
    EXPECT_TRUE(right->isSelected());
    ui_.lift({400, 400});
    EXPECT_EQ(pressed_, std::vector<std::string>{"right"});

    ui_.press({400, 400});
    ui_.move({600, 400});
    ui_.move({400, 400});
    ui_.lift({400, 400});
    EXPECT_EQ(pressed_, (std::vector<std::string>{"right", "right"}));
}

TEST_F(MenuTest, ACancelledTouchLetsTheButtonGoWithoutFiring) {
    MenuItemImage* item = button("b", {300, 400});
    menuOf({item});
    ui_.press({300, 400});
    // The touch is cancelled right on the button, where a lift would have fired it.
    ui_.cancel({300, 400});
    EXPECT_TRUE(pressed_.empty());
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, DisabledButtonsShowTheirDisabledPictureAndTakeNoTouch) {
    MenuItemImage* item = button("b", {300, 400});
    menuOf({item});
    item->setEnabled(false);
    EXPECT_EQ(shownPicture(item), "btn_off.png");
    ui_.tap({300, 400});
    EXPECT_TRUE(pressed_.empty());
    // Goes round the touch handling, so the item's own check is what stops it.
    item->activate();
    EXPECT_TRUE(pressed_.empty()) << "a disabled button ignores activation too";

    item->setEnabled(true);
    EXPECT_EQ(shownPicture(item), "btn.png");
    ui_.tap({300, 400});
    EXPECT_EQ(pressed_.size(), 1u);
}

TEST_F(MenuTest, AHiddenOrDisabledMenuOrOneInsideAHiddenNodeTakesNoTouch) {
    eng::Node* page = eng::Node::create();
    ui_.add(page);
    MenuItemImage* item = button("b", {300, 400});
    Menu* menu = Menu::create(item);
    menu->setPosition(0, 0);
    page->addChild(menu);

    // Before each tap the previous obstacle is undone and one new one put in place, so each of the
    // four must block the touch by itself: the hidden page, the hidden menu, the hidden button,
    // the disabled menu.
    page->setVisible(false);
    ui_.tap({300, 400});
    page->setVisible(true);
    menu->setVisible(false);
    ui_.tap({300, 400});
    menu->setVisible(true);
    item->setVisible(false);
    ui_.tap({300, 400});
    item->setVisible(true);
    menu->setEnabled(false);
    ui_.tap({300, 400});
    EXPECT_TRUE(pressed_.empty());

    // With everything restored the same tap fires, so the silence above was not due to a tap that
    // missed.
    menu->setEnabled(true);
    ui_.tap({300, 400});
    EXPECT_EQ(pressed_.size(), 1u);
}

TEST_F(MenuTest, AClaimedTouchIsSwallowedAndAMissedOneGoesToWhatLiesBelow) {
    menuOf({button("b", {300, 400})});
    int heardBelow = 0;
    auto* below = eng::EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&heardBelow](eng::Touch*) {
        ++heardBelow;
        return true;
    };
    // With this priority the listener comes after the menu, so it hears just what the menu lets
    // through.
    eng::Director::instance().eventDispatcher().addEventListenerWithFixedPriority(below, 1);

    ui_.tap({300, 400});
    EXPECT_EQ(heardBelow, 0);
    // At x = 800 the touch misses the button, and the menu passes it on.
    ui_.tap({800, 400});
    EXPECT_EQ(heardBelow, 1);
    EXPECT_EQ(pressed_.size(), 1u);
}

TEST_F(MenuTest, ByDefaultAMenuSitsWithItsCornerAtTheScreensCentre) {
    MenuItemImage* item = button("b", {0, 0});
    Menu* menu = Menu::create(item);
    ui_.add(menu);
    EXPECT_EQ(menu->getContentSize(), eng::Director::instance().getVisibleSize());
    // (50, 25) is the middle of the 100 x 50 button, and it falls on half the 1242 x 2208 screen:
    // (621, 1104).
    EXPECT_EQ(item->convertToWorldSpace({50, 25}), Vec2(621, 1104));
    ui_.tap({621, 1104});
    EXPECT_EQ(pressed_.size(), 1u);
}

TEST_F(MenuTest, OfOverlappingButtonsTheOneOnTopIsPressed) {
    MenuItemImage* under = button("under", {300, 400});
    MenuItemImage* over = button("over", {340, 400});
    menuOf({under, over});  // later items lie on top
    // The buttons cover x 250..350 and 290..390, so 320 lies on both while 260 lies on the lower
    // one alone.
    ui_.tap({320, 400});
    ui_.tap({260, 400});
    EXPECT_EQ(pressed_, (std::vector<std::string>{"over", "under"}));
}

TEST_F(MenuTest, AButtonMayRemoveItsWholeMenuWhenPressed) {
    Menu* menu = nullptr;
    // The button has to exist before its menu does, so the callback captures the menu pointer by
    // reference and reads it when pressed.
    MenuItemImage* close = MenuItemImage::create("btn.png", "btn.png", [&menu, this](eng::Ref*) {
        menu->removeFromParent();
        // Runs after the menu has been removed and still uses a captured pointer, so the button
        // and its callback must outlive the removal until the call returns.
        pressed_.push_back("close");
    });
    close->setPosition(300, 400);
    menu = menuOf({close});
    ui_.tap({300, 400});
    ui_.frames(1);  // the removed menu and button are let go here
    EXPECT_EQ(pressed_, std::vector<std::string>{"close"});
    ui_.tap({300, 400});
    EXPECT_EQ(pressed_.size(), 1u);
}

TEST_F(MenuTest, AMenuThatLeavesMidPressFiresNothingWhenTheFingerLifts) {
    MenuItemImage* item = button("b", {300, 400});
    Menu* menu = menuOf({item});
    // Keeps the menu, and with it the button, alive after the removal, so that the button can
    // still be examined at the end.
    eng::RefPtr<Menu> held = menu;
    ui_.press({300, 400});
    menu->removeFromParent();
    ui_.lift({300, 400});
    EXPECT_TRUE(pressed_.empty());
    // The lift no longer reaches the menu, so leaving the screen is what has to clear the
    // selection.
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, ItemsGoInAtZOrdersByTheirPlaceAndAlignInARowOrColumn) {
    MenuItemImage* a = button("a", {0, 0});
    MenuItemImage* b = button("b", {0, 0});
    MenuItemImage* c = button("c", {0, 0});
    Menu* menu = menuOf({a, b, c});
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(c->getLocalZOrder(), 2);

    // The step is a button's height plus the padding, 50 + 10 = 60. The column is centred on the
    // menu's origin with the first item on top.
    menu->alignItemsVerticallyWithPadding(10);
    EXPECT_EQ(a->getPosition(), Vec2(0, 60));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(c->getPosition(), Vec2(0, -60));
    menu->alignItemsHorizontally();
    // The step is 105, a button's width of 100 plus a default padding of 5, and the first item is
    // on the left.
    EXPECT_EQ(a->getPosition(), Vec2(-105, 0));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(c->getPosition(), Vec2(105, 0));
}

// ---------------------------------------------------------------- image buttons

TEST_F(MenuTest, AnImageButtonNeedsItsRestingPictureButNotTheOthers) {
    test::LogCapture log;
    // Without its resting picture there is no button at all, and the caller gets null.
    EXPECT_EQ(MenuItemImage::create("btn_gone.png", "btn_prs.png"), nullptr);
    EXPECT_TRUE(log.contains("btn_gone.png"));

    log.clear();
    MenuItemImage* item = MenuItemImage::create("btn.png", "btn_prs_gone.png");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(log.contains("btn_prs_gone.png"));
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getContentSize(), eng::Size(100, 50));
    item->selected();
    EXPECT_EQ(shownPicture(item), "btn.png") << "the resting picture stands in";
}

TEST_F(MenuTest, ChangingTheRestingPictureShowsItAndKeepsTheButtonWorking) {
    // A different size from the other pictures, so the test can see the button's content size
    // follow the new picture.
    assets_.image("btn_opened.png", 120, 60);
    MenuItemImage* shop = button("shop", {300, 400});
    menuOf({shop});
    ASSERT_TRUE(shop->setNormalImageFile("btn_opened.png"));
    EXPECT_EQ(shownPicture(shop), "btn_opened.png");
    EXPECT_EQ(shop->getContentSize(), eng::Size(120, 60));
    // A file that cannot be loaded returns false and leaves the picture already shown in place.
    EXPECT_FALSE(shop->setNormalImageFile("btn_nothing.png"));
    EXPECT_EQ(shownPicture(shop), "btn_opened.png");
    ui_.tap({300, 400});
    EXPECT_EQ(pressed_.size(), 1u);
}

TEST_F(MenuTest, AButtonOverAPictureThatArrivesLaterTakesTouchesOverThatPicture) {
    // A sprite without a texture has no size, so the first tap has nothing to hit.
    eng::Sprite* icon = eng::Sprite::create();  // still downloading
    int presses = 0;
    auto* badge = eng::MenuItemSprite::create(icon, nullptr, [&presses](eng::Ref*) { ++presses; });
    badge->setPosition(300, 400);
    menuOf({badge});
    ui_.tap({300, 400});
    EXPECT_EQ(presses, 0);

    // The touch area has to follow the icon's present size; had it been fixed when the button was
    // made, the button would stay impossible to hit.
    icon->setTexture(eng::TextureCache::instance().addImage("btn.png"));
    ui_.tap({340, 440});  // the 100 x 50 picture hangs up and right of the button's corner
    EXPECT_EQ(presses, 1);
}

// ---------------------------------------------------------------- toggles

TEST_F(MenuTest, AToggleAdvancesRoundItsStatesBeforeCallingBack) {
    std::vector<std::size_t> seen;
    MenuItemToggle* music = MenuItemToggle::createWithCallback(
        [&seen](eng::Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        MenuItemImage::create("btn.png", "btn_prs.png"), MenuItemImage::create("btn_off.png", "btn_prs.png"),
        MenuItemImage::create("btn_prs.png", "btn.png"));
    ASSERT_NE(music, nullptr);
    music->setPosition(300, 400);
    menuOf({music});
    EXPECT_EQ(music->getSelectedIndex(), 0u);
    // Four taps on three states go once round and one further: from 0 to 1, 2, 0 and 1. The
    // callback reads the index after the step, so the starting 0 is not seen first.
    for (int i = 0; i < 4; ++i) ui_.tap({300, 400});
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 0, 1}));
}

TEST_F(MenuTest, AToggleShowsTheSubItemOfItsIndexAndRefusesIndexesItHasNot) {
    MenuItemImage* on = MenuItemImage::create("btn.png", "btn_prs.png");
    MenuItemImage* off = MenuItemImage::create("btn_off.png", "btn_prs.png");
    MenuItemToggle* sound = MenuItemToggle::createWithCallback(nullptr, on, off);
    sound->setSelectedIndex(1);  // stored as "off"
    EXPECT_EQ(sound->getSelectedItem(), off);
    // The sub-item of the current index is a child of the toggle, while the other one has no
    // parent and so is not drawn or positioned with it.
    EXPECT_EQ(off->getParent(), sound);
    EXPECT_EQ(on->getParent(), nullptr);
    EXPECT_EQ(sound->getContentSize(), eng::Size(100, 50));

    test::LogCapture log;
    // Two sub-items make 0 and 1 the valid indexes; 2 is logged and the index stays at 1.
    sound->setSelectedIndex(2);
    EXPECT_TRUE(log.contains("MenuItemToggle"));
    EXPECT_EQ(sound->getSelectedIndex(), 1u);

    // The pressed look is passed on to the sub-item on show, whose own picture changes.
    sound->selected();
    EXPECT_EQ(shownPicture(off), "btn_prs.png");
    sound->unselected();
    sound->setEnabled(false);
    sound->activate();
    EXPECT_EQ(sound->getSelectedIndex(), 1u) << "a disabled switch stays where it is";
}

}  // namespace
