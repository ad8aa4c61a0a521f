#pragma once

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"

// The battle's fixed pictures and texts: the doors, the border, the HUD, the emoticon bubble
// and the pause button. The battle builds the doors, the border and the bubble and moves the
// doors; the HUD builds the labels, the coin badge and the pause button and keeps them up to
// date; the emoticons change the bubble, the stealth skill counts down in its label, and the
// game-over layer flies coins to the badge.
struct BattleNodes {
    eng::RefPtr<eng::Sprite> topDoorLeft;  // the exit's halves, closed at the start
    eng::RefPtr<eng::Sprite> topDoorRight;
    eng::RefPtr<eng::Sprite> bottomDoorLeft;  // the entry's halves, open at the start
    eng::RefPtr<eng::Sprite> bottomDoorRight;
    eng::RefPtr<eng::Sprite> borderSprite;  // the frame round the field
    eng::RefPtr<eng::Sprite> imoticon;      // the emoticon bubble beside the ship
    int imoticonId = 0;                     // the emoticon shown; above 999 the bubble sits on the left
    eng::RefPtr<eng::Label> centerLabel;    // "STAGE n", "GO", "KILL BOSS"
    eng::RefPtr<eng::Label> timeLabel;      // the stage clock
    eng::RefPtr<eng::Label> coinLabel;      // the coin balance
    eng::RefPtr<eng::Sprite> coinIcon;      // the badge beside the balance
    eng::RefPtr<eng::Label> stealthLabel;   // the seconds of stealth left
    eng::RefPtr<eng::Menu> pauseMenu;       // the pause button
};
