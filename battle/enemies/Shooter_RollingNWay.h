#pragma once

#include "battle/enemies/Shooter.h"

// `groups` fans spaced evenly round the circle, the whole wheel turning a little further after
// every volley.
class Shooter_RollingNWay : public Shooter {
public:
    float angle = 0.0f;      // centre of the first fan, turns
    float spread = 0.0f;     // turns from the first bullet of a fan to the last
    float angleStep = 0.0f;  // turns the wheel moves on after each volley
    float speed = 0.0f;      // pixels per frame of every bullet
    int count = 1;           // bullets in a fan
    int groups = 1;          // fans round the circle
    int interval = 1;        // frames between two volleys
    int counter = 0;         // frames since the last volley, modulo interval

    // firing
    void shootBullet() override;
};
