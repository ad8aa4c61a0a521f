#pragma once

#include "engine/EventListener.h"

#include <functional>

namespace eng {

// Key codes the game reacts to.
enum class KeyCode : int {
    Back = 6,  // Android's back key, Escape on the desktop
};

// Receives key releases.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(int keyCode)> onKeyReleased;
};

}  // namespace eng
