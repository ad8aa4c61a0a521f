#pragma once

#include "engine/Color4B.h"

#include <string>

namespace eng {

// How the in-game message box looks and sounds. The engine draws it from plain shapes and a
// font, so a game gives it its own look by its colours, its face and its click; what is not
// given stays the neutral look below.
struct MessageBoxStyle {
    std::string fontFile;                        // the face of every word on the box; required
    std::string clickEffect;                     // played when OK is pressed; empty: silent
    Color4B shade{30, 36, 40, 150};              // veils the screen under the box
    Color4B panel{250, 250, 250, 255};           // the box itself
    Color4B border{120, 120, 120, 255};          // its edge
    Color4B titleColor{60, 60, 60, 255};
    Color4B textColor{90, 90, 90, 255};
    Color4B button{120, 120, 120, 255};          // the OK button
    Color4B buttonPressed{80, 80, 80, 255};      // while a finger holds it
    Color4B buttonText{255, 255, 255, 255};
    std::string buttonLabel = "OK";
    float width = 900;                           // the box across, design pixels
    float titleSize = 84;                        // font sizes
    float textSize = 64;
    float buttonTextSize = 72;
};

}  // namespace eng
