#pragma once

#include "battle/enemies/Shooter.h"

// The plain fan: `count` bullets spread evenly `spread` turns wide about `angle`, once every
// `interval` frames. A spread of 1 is a full ring whose first and last bullets coincide.
class Shooter_NWay : public Shooter {
public:
    float angle = 0.0f;             // centre of the fan, turns
    float spread = 0.0f;            // turns from the first bullet to the last
    float speed = 0.0f;             // pixels per frame of every bullet
    int count = 1;                  // bullets in a fan
    int interval = 1;               // frames between two fans
    int counter = 0;                // frames since the last fan, modulo interval
    float bulletAngleSpeed = 0.0f;  // turns per frame each bullet curves by
    float bulletAccel = 0.0f;       // pixels per frame each bullet gains every frame

    // firing
    void shootBullet() override;
};
