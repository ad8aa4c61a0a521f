#pragma once

#include "battle/enemies/Shooter.h"

// A single shot aimed at where the ship is at that moment, once every `interval` frames.
class Shooter_Aiming : public Shooter {
public:
    float speed = 0.0f;  // pixels per frame of each shot
    int interval = 1;    // frames between two shots
    int counter = 0;     // frames since the last shot, modulo interval

    // firing
    void shootBullet() override;

    // aiming
    float getMyShipAngle(eng::Vec2 point) const { return headingTo(point); }  // heading from here to a point
};
