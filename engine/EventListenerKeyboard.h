#pragma once

#include "engine/EventListener.h"

#include <functional>

namespace eng {

// Key codes the game reacts to.
enum class KeyCode : int {
    Back = 6,  // Android's back key, Escape on the desktop
};

// Receives key releases, in the same order as touches: fixed negative priorities first, then
// node listeners from the topmost node down, then fixed positive priorities.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(int keyCode)> onKeyReleased;

    // A listener that swallows keys keeps them from every listener ranked below it (a dialog
    // that the back key closes must not take the screen under it back as well).
    void setSwallowKeys(bool swallow) { swallow_ = swallow; }
    bool isSwallowKeys() const { return swallow_; }

private:
    bool swallow_ = false;  // a key it heard goes no further
};

}  // namespace eng
