#pragma once

#include "engine/MenuItem.h"
#include "engine/RefPtr.h"

#include <vector>

namespace eng {

// A switch made of several buttons of which one is shown (a music switch: on, off). A press
// moves on to the next one, round to the first after the last, and then calls back; the
// callback reads the new index from the sender.
class MenuItemToggle : public MenuItem {
public:
    template <class... Items>
    static MenuItemToggle* createWithCallback(Callback callback, Items*... items) {
        return createWithCallback(std::move(callback), std::vector<MenuItem*>{items...});
    }
    static MenuItemToggle* createWithCallback(Callback callback, const std::vector<MenuItem*>& items);
    bool initWithCallback(Callback callback, const std::vector<MenuItem*>& items);

    // states
    void addSubItem(MenuItem* item);
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return subItems_; }
    std::size_t getSelectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::size_t index);  // shows that state; out of range is logged and ignored
    MenuItem* getSelectedItem() const;

    // pressing
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void show(std::size_t index);

    std::vector<RefPtr<MenuItem>> subItems_;  // the states, in order
    std::size_t selectedIndex_ = 0;           // the state shown
};

}  // namespace eng
