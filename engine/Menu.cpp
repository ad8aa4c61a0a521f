/*
 * Lays out buttons and turns a touch into at most one press. initWithArray() registers a listener
 * that feeds the onTouch methods: a touch that begins on a button sets tracking_ and
 * selectedItem_, moves shift the selection, and an end or a cancel clears both through
 * releaseSelection(). itemForTouch() decides for the first three of these, so the same rules on
 * hidden, disabled and scrolled-out buttons hold throughout a touch.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ScrollView.h"
#include "engine/Touch.h"

namespace eng {

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size visible = Director::instance().getVisibleSize();
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(visible);
    setPosition(visible.width * 0.5f, visible.height * 0.5f);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    int z = 0;
    // Null entries are skipped and use up no z-order: the list A, null, B puts A at 0 and B at 1.
    for (MenuItem* item : items)
        if (item) addChild(item, z++);

    listener_ = EventListenerTouchOneByOne::createFor(this, true, &Menu::onTouchBegan, &Menu::onTouchMoved,
                                                      &Menu::onTouchEnded, &Menu::onTouchCancelled);
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

// ---------------------------------------------------------------- layout

std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> list;
    for (Node* child : children_)
        if (auto* item = dynamic_cast<MenuItem*>(child)) list.push_back(item);
    return list;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    std::vector<MenuItem*> list = items();
    // Starting at minus one padding leaves gaps only between items. Two items of height 40 with
    // padding 5 make 85, so y starts at 42.5 and they land at 22.5 and -22.5, balanced around the
    // origin. Heights are taken after scaling.
    float height = -padding;
    for (MenuItem* item : list) height += item->getContentSize().height * item->getScaleY() + padding;
    float y = height * 0.5f;
    for (MenuItem* item : list) {
        float h = item->getContentSize().height * item->getScaleY();
        item->setPosition(0, y - h * 0.5f);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    std::vector<MenuItem*> list = items();
    // The same sum from left to right: widths 30 and 50 with padding 10 make 90, so x starts at
    // -45 and the items land at -30 and 20.
    float width = -padding;
    for (MenuItem* item : list) width += item->getContentSize().width * item->getScaleX() + padding;
    float x = -width * 0.5f;
    for (MenuItem* item : list) {
        float w = item->getContentSize().width * item->getScaleX();
        item->setPosition(x + w * 0.5f, 0);
        x += w + padding;
    }
}

// ---------------------------------------------------------------- touches

bool Menu::isShownWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) {
    // The search below walks children_ backwards as the order from top to bottom, which holds only
    // once they are sorted.
    sortAllChildren();
    Vec2 world = touch->getLocation();
    // Buttons scrolled out of a list's window are not on screen, and a finger there means
    // whatever is shown at that place instead.
    for (const Node* node = parent_; node; node = node->getParent())
        if (auto* view = dynamic_cast<const ScrollView*>(node); view && !view->isWorldPointInView(world))
            return nullptr;
    // From the topmost down, so that of two overlapping buttons the one drawn on top is pressed.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // A hidden or disabled button does not block the touch; an enabled one beneath it can
        // still be pressed.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Rect area = item->hitRect();
        if (area.size.width <= 0 || area.size.height <= 0) continue;  // nothing to press yet
        // The point is brought into the item's own space, so its position and scale need no
        // handling here.
        if (area.containsPoint(item->convertToNodeSpace(world))) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // While one finger is tracked a second is refused. Returning false leaves the touch unclaimed;
    // true is returned only once a button is selected.
    if (tracking_ || !enabled_ || !isRunning() || !isShownWithAncestors()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* current = itemForTouch(touch);
    // Sliding off a button makes current null, which deselects it but leaves tracking_ set, so the
    // finger can come back or move to another button.
    if (current == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = current;
    if (current) current->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!tracking_) return;
    // The button's callback may tear the menu down or start a new touch; finish first.
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item = selectedItem_;
    // Tested again at the point of lifting, since the finger may have moved or the button been
    // hidden or disabled after the last move.
    bool liftedOnIt = item && itemForTouch(touch) == item.get();
    releaseSelection();
    if (liftedOnIt) item->activate();
}

void Menu::onTouchCancelled(Touch*) {
    if (tracking_) releaseSelection();
}

void Menu::releaseSelection() {
    // The selection moves to a local and the state is cleared first, so unselected() runs when the
    // menu no longer tracks a touch, and the item stays alive through the call.
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_ = nullptr;
    tracking_ = false;
    if (item) item->unselected();
}

// ---------------------------------------------------------------- life cycle

void Menu::onExit() {
    // A menu that leaves the screen mid-press lets the button go without firing it.
    if (tracking_) releaseSelection();
    Layer::onExit();
}

}  // namespace eng
