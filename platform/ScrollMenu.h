#pragma once

#include "engine/Menu.h"
#include "engine/Vec2.h"

#include <vector>

// A menu of buttons inside a scrolling list. Touches pass through it to the list, and a finger
// that travelled more than a little between press and lift was scrolling, so the button it
// started on does not fire.
class ScrollMenu : public eng::Menu {
public:
    static constexpr float kTapSlop = 30.0f;  // design pixels a press may wander, per axis, and still count

    static ScrollMenu* create() { return createWithArray({}); }
    template <class... Items>
    static ScrollMenu* create(eng::MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<eng::MenuItem*>{first, rest...});
    }
    static ScrollMenu* createWithItem(eng::MenuItem* item) { return createWithArray({item}); }
    static ScrollMenu* createWithItems(eng::MenuItem* first, const std::vector<eng::MenuItem*>& rest);
    static ScrollMenu* createWithArray(const std::vector<eng::MenuItem*>& items);
    bool initWithArray(const std::vector<eng::MenuItem*>& items) override;

    // touches; a cancelled one is the plain menu's
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

private:
    eng::Vec2 touchStart_;  // where the current finger went down
    eng::Vec2 touchEnd_;    // where it lifted
};
