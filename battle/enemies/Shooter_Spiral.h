#pragma once

#include "battle/enemies/Shooter.h"

// Spirals. Mode 1: one bullet on every frame, its heading turning on by `angleStep` each time.
// Mode 2: a ring of `count` bullets every `interval` frames, the ring turning on by `angleStep`.
// Mode 3: two such rings each volley, turning by `angleStep` and `angleStep2`; with steps of
// opposite signs they wind in opposite directions. Any other mode fires nothing.
class Shooter_Spiral : public Shooter {
public:
    float angle = 0.0f;       // heading of the (first) spiral, turns
    float angle2 = 0.0f;      // heading of the second ring in mode 3, turns
    float angleStep = 0.0f;   // turns the (first) spiral winds on per shot
    float angleStep2 = 0.0f;  // turns the second ring winds on per volley in mode 3
    float speed = 0.0f;       // pixels per frame of every bullet
    int count = 1;            // bullets in a ring (modes 2 and 3)
    int interval = 1;         // frames between two rings (modes 2 and 3)
    int counter = 0;          // frames since the last ring, modulo interval

    // firing
    void shootBullet() override;
    void spiral();       // mode 1
    void multiSpiral();  // mode 2
    void bidirSpiral();  // mode 3
};
