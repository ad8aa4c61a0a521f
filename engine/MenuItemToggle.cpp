/*
 * Cycles through a list of menu items, with the shown one as its child. subItems_ holds references
 * to all of them, so a state survives while it is out of the tree. Every change of state goes
 * through show(), which swaps the child, takes over its size and passes on the enabled and pressed
 * flags. Presses are handled by the toggle itself, and its own callback is the one that runs.
 */
#include "engine/MenuItemToggle.h"

#include "engine/Log.h"

namespace eng {

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    auto* toggle = new MenuItemToggle();
    if (!toggle->initWithCallback(std::move(callback), items)) {
        toggle->release();
        return nullptr;
    }
    toggle->autorelease();
    return toggle;
}

bool MenuItemToggle::initWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(std::move(callback))) return false;
    // Null entries are skipped, so indices count only the real items. An empty list is accepted
    // and leaves a toggle without a state to show.
    for (MenuItem* item : items)
        if (item) subItems_.emplace_back(item);
    if (!subItems_.empty()) show(0);
    return true;
}

// ---------------------------------------------------------------- states

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    subItems_.emplace_back(item);
    // Only the first item has to be shown at once; later ones wait for their turn.
    if (subItems_.size() == 1) show(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    // With no items the index is 0 and the size is 0, so this gives null.
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(std::size_t index) {
    if (index >= subItems_.size()) {
        ENG_LOG("MenuItemToggle: no state %zu of %zu", index, subItems_.size());
        return;
    }
    show(index);
}

// The index must be below subItems_.size(); the callers see to that. The old item has to be looked
// up before selectedIndex_ changes, and it is removed without cleanup because it may be shown
// again.
void MenuItemToggle::show(std::size_t index) {
    if (MenuItem* old = getSelectedItem(); old && old->getParent() == this) removeChild(old, false);
    selectedIndex_ = index;
    MenuItem* item = subItems_[index].get();
    if (item->getParent()) item->removeFromParent(false);
    addChild(item);
    Size size = item->getContentSize();
    setContentSize(size);
    // Centre anchor at the centre of the new size: an item of 200 x 80 sits at (100, 40) and fills
    // the toggle.
    item->setPosition(size.width * 0.5f, size.height * 0.5f);
    item->setAnchorPoint({0.5f, 0.5f});
    // A hidden item may have missed a press or release, so its flags are brought up to date here.
    item->setEnabled(enabled_);
    if (selected_) item->selected();
    else item->unselected();
}

// ---------------------------------------------------------------- pressing

void MenuItemToggle::activate() {
    if (!enabled_) return;
    // The step comes before the callback, so the callback sees the new index. With three states,
    // index 2 goes to 3 % 3 = 0. The state moves on even when no callback is set.
    if (!subItems_.empty()) show((selectedIndex_ + 1) % subItems_.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden items are told too, unlike a press, which goes to the shown item only.
    for (auto& item : subItems_) item->setEnabled(enabled);
}

}  // namespace eng
