#pragma once

#include "battle/enemies/Shooter.h"

// A random spray: `count` bullets per volley, each on its own random heading within `spread`
// turns about `angle`.
class Shooter_RandNWay : public Shooter {
public:
    float angle = 0.0f;   // centre of the spray, turns
    float spread = 0.0f;  // turns the spray spans
    float speed = 0.0f;   // pixels per frame of every bullet
    int count = 1;        // bullets in a volley
    int interval = 1;     // frames between two volleys
    int counter = 0;      // frames since the last volley, modulo interval

    // firing
    void shootBullet() override;
};
