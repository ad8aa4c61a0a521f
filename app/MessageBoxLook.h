#pragma once

#include "engine/MessageBoxStyle.h"

// The game's message boxes ("Not Enough Coins", "Bravo") in the menus' own look: the pale
// panel of the menu screens, the blue-grey of their words, a round button, and the click
// every button makes.
class MessageBoxLook {
public:
    static eng::MessageBoxStyle style();
};
