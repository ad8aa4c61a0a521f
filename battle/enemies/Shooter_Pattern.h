#pragma once

#include "battle/enemies/Shooter.h"

#include <string_view>

// A picture drawn in bullets: one row per volley, the bottom row first, so that the picture
// arrives on screen upright. The picture is `rows` rows of `width` characters, top row first,
// with no separators: a space is no bullet, anything else is one. It repeats every
// rows × rowInterval frames.
class Shooter_Pattern : public Shooter {
public:
    float angle = 0.0f;       // heading of the picture's centre column, turns
    float spread = 0.0f;      // turns from the leftmost column to the rightmost
    float speed = 0.0f;       // pixels per frame of every bullet
    int rowInterval = 1;      // frames between two rows
    int width = 1;            // characters in a row
    int rows = 1;             // rows in the picture
    int counter = 0;          // frame of the picture, modulo rows × rowInterval
    std::string_view bitmap;  // the picture's characters, row after row; not owned: it must outlive the emitter

    // firing
    void shootBullet() override;
};
