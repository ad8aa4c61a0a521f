#pragma once

#include "tools/assetgen/Color.h"

// The game's own colours, so the placeholders sit in the same world as the labels and layers the
// code draws itself.
namespace assetgen::palette {

inline const Color kMenuBackground = Color::rgb(228, 234, 237);  // the menus' and battle's floor
inline const Color kLabel = Color::rgb(101, 135, 147);           // most labels
inline const Color kLabelSoft = Color::rgb(137, 159, 163);       // clock, pause title
inline const Color kLabelPale = Color::rgb(179, 195, 201);       // stage title, game over
inline const Color kCoin = Color::rgb(255, 174, 0);              // coin pop-ups
inline const Color kCharge = Color::rgb(0, 148, 255);            // the ship's charge glow
inline const Color kInk = Color::rgb(52, 66, 74);                // outlines and eyes
inline const Color kAlert = Color::rgb(230, 64, 60);             // badges, warnings
inline const Color kGood = Color::rgb(65, 158, 111);             // ticks and checks

// The enemy bullets' tint table, also the title's row of dots.
inline const Color kBulletTints[10] = {
    Color::rgb(245, 170, 10), Color::rgb(245, 100, 160), Color::rgb(175, 135, 80), Color::rgb(80, 150, 226),
    Color::rgb(65, 158, 111), Color::rgb(255, 70, 14),   Color::rgb(228, 8, 119),  Color::rgb(191, 12, 71),
    Color::rgb(86, 114, 67),  Color::rgb(0, 74, 143),
};

// Colours of the ship's part levels 1 … 6 (6 is the iron frame's steel).
inline Color partLevel(int level) {
    static const Color colours[6] = {Color::rgb(80, 150, 226), Color::rgb(65, 158, 111), Color::rgb(245, 170, 10),
                                     Color::rgb(228, 8, 119),  Color::rgb(255, 70, 14),  Color::rgb(96, 104, 118)};
    if (level < 1) level = 1;
    if (level > 6) level = 6;
    return colours[level - 1];
}

}  // namespace assetgen::palette
