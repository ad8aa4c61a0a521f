/*
 * Builds a menu that shares its touches with the list below and tells taps from scrolls when the
 * finger lifts. onTouchBegan records the starting point. onTouchEnded compares it with the lift
 * point, then ends or cancels the touch in the base menu.
 */
#include "platform/ScrollMenu.h"

#include "engine/Touch.h"

ScrollMenu* ScrollMenu::createWithItems(eng::MenuItem* first, const std::vector<eng::MenuItem*>& rest) {
    std::vector<eng::MenuItem*> items{first};
    items.insert(items.end(), rest.begin(), rest.end());
    return createWithArray(items);
}

ScrollMenu* ScrollMenu::createWithArray(const std::vector<eng::MenuItem*>& items) {
    auto* menu = new ScrollMenu();
    if (!menu->initWithArray(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool ScrollMenu::initWithArray(const std::vector<eng::MenuItem*>& items) {
    if (!Menu::initWithArray(items)) return false;
    // The list underneath must see the same finger to scroll.
    getTouchListener()->setSwallowTouches(false);
    return true;
}

bool ScrollMenu::onTouchBegan(eng::Touch* touch) {
    touchStart_ = touch->getLocation();
    return Menu::onTouchBegan(touch);
}

void ScrollMenu::onTouchMoved(eng::Touch* touch) { Menu::onTouchMoved(touch); }

void ScrollMenu::onTouchEnded(eng::Touch* touch) {
    touchEnd_ = touch->getLocation();
    // Only the net distance counts, each axis by itself: (30, -30) is still a tap, (31, 0) is not,
    // and a finger that strays far but returns counts as a tap.
    eng::Vec2 travel = touchEnd_ - touchStart_;
    bool pressed = travel.x >= -kTapSlop && travel.x <= kTapSlop && travel.y >= -kTapSlop && travel.y <= kTapSlop;
    if (pressed) Menu::onTouchEnded(touch);
    else Menu::onTouchCancelled(touch);
}
