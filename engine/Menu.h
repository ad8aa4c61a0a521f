#pragma once

#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/RefPtr.h"

#include <vector>

namespace eng {

class Touch;

// A group of buttons that share one finger. A touch that begins on an enabled, visible button
// selects it and belongs to the menu alone; while the finger moves the selection follows it
// from button to button (or to none); lifting the finger on the selected button activates it,
// lifting it anywhere else, or a cancelled touch, activates nothing. The menu takes no touch
// while it, or anything it sits in, is hidden or it is disabled; inside a scroll view only the
// buttons within the window can be pressed.
//
// Like a layer it is as large as the screen and placed by its bottom-left corner; by default
// that corner sits at the screen's centre, so items at (0, 0) appear in the middle. Items are
// added at z-orders 0, 1, 2, … in the order given; colour and opacity pass on to them.
class Menu : public Layer {
public:
    static Menu* create() { return createWithArray({}); }
    template <class... Items>
    static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override { return initWithArray({}); }
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    // state
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    bool isTrackingTouch() const { return tracking_; }
    EventListenerTouchOneByOne* getTouchListener() const { return listener_.get(); }

    // layout: items stacked around the menu's origin, in the order they were added
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    // touches: the listener's events; a menu of another kind may filter them
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    // life cycle
    void onExit() override;

protected:
    static constexpr float kDefaultPadding = 5.0f;
    MenuItem* itemForTouch(const Touch* touch);
    bool isShownWithAncestors() const;
    void releaseSelection();  // lets the pressed button go without firing it
    std::vector<MenuItem*> items() const;

    RefPtr<EventListenerTouchOneByOne> listener_;  // one finger at a time, swallowed once claimed
    RefPtr<MenuItem> selectedItem_;                // the button under the finger, or null
    bool tracking_ = false;                        // a touch belongs to the menu now
    bool enabled_ = true;                          // a disabled menu takes no touches
};

}  // namespace eng
