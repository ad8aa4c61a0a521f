#pragma once

#include "battle/enemies/Shooter.h"

// A fan aimed at the ship: `count` bullets spread `spread` turns wide about the heading to the
// ship, once every `interval` frames. A fan of one is a single aimed shot.
class Shooter_AimingNWay : public Shooter {
public:
    float spread = 0.0f;  // turns from the first bullet to the last
    float speed = 0.0f;   // pixels per frame of every bullet
    int count = 1;        // bullets in a fan
    int interval = 1;     // frames between two fans
    int counter = 0;      // frames since the last fan, modulo interval

    // firing
    void shootBullet() override;

    // aiming
    float getMyShipAngle(eng::Vec2 point) const { return headingTo(point); }  // heading from here to a point
};
