#pragma once

#include "battle/enemies/Shooter.h"

// A full ring of bullets that all curve and speed up alike, the ring turning a little further
// after every volley, so the rings trace bent spokes across the field.
class Shooter_Bent : public Shooter {
public:
    float angle = 0.0f;             // heading of the ring's first bullet, turns
    float angleStep = 0.0f;         // turns the ring moves on after each volley
    float speed = 0.0f;             // pixels per frame at launch
    int count = 1;                  // bullets in a ring
    int interval = 1;               // frames between two rings
    int counter = 0;                // frames since the last ring, modulo interval
    float bulletAngleSpeed = 0.0f;  // turns per frame each bullet curves by
    float bulletAccel = 0.0f;       // pixels per frame each bullet gains every frame

    // firing
    void shootBullet() override;
};
