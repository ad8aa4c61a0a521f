#include "engine/MenuItem.h"

#include "engine/RefPtr.h"

namespace eng {

MenuItem* MenuItem::create(Callback callback) {
    auto* item = new MenuItem();
    if (!item->initWithCallback(std::move(callback))) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItem::init() { return initWithCallback(nullptr); }

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item or replace its own callback; both stay valid meanwhile.
    RefPtr<MenuItem> keep(this);
    Callback callback = callback_;
    callback(this);
}

}  // namespace eng
