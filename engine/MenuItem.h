#pragma once

#include "engine/Node.h"
#include "engine/Rect.h"

#include <functional>

namespace eng {

// A button of a menu: the menu selects it while a finger rests on it and activates it when the
// finger lifts there. Activation calls the callback with the item as sender, unless the item is
// disabled. Items are anchored at their centre.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(Callback callback = nullptr);
    bool init() override;
    bool initWithCallback(Callback callback);

    // state
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // pressing
    virtual void selected() { selected_ = true; }     // a finger came onto it
    virtual void unselected() { selected_ = false; }  // the finger left or lifted
    virtual void activate();                          // the press counts

    // The area that takes touches, in the item's own space.
    virtual Rect hitRect() const { return {0, 0, contentSize_.width, contentSize_.height}; }

protected:
    Callback callback_;     // what a press does
    bool enabled_ = true;   // a disabled item ignores presses and may show another picture
    bool selected_ = false; // a finger is on it now
};

}  // namespace eng
