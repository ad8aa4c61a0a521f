#pragma once

#include "battle/enemies/Shooter.h"

// A fan whose centre swings to and fro: `amplitude` turns either side of `angle`, once round
// every `period` frames, a fan leaving every `interval` frames of the swing.
class Shooter_WavingNWay : public Shooter {
public:
    float angle = 0.0f;      // the centre of the swing, turns
    float spread = 0.0f;     // turns from the first bullet of a fan to the last
    float amplitude = 0.0f;  // turns the fan swings either side
    float speed = 0.0f;      // pixels per frame of every bullet
    int count = 1;           // bullets in a fan
    int interval = 1;        // frames between two fans
    int period = 1;          // frames of one whole swing
    int counter = 0;         // frame of the swing

    // firing
    void shootBullet() override;
};
