#pragma once

#include "battle/enemies/Shooter.h"

// Rain: one bullet at a time falling straight down from a random point near the top of the
// field. The emitter's own position plays no part.
class Shooter_Rain : public Shooter {
public:
    float speed = 0.0f;  // pixels per frame of each drop
    int interval = 1;    // frames between two drops
    int counter = 0;     // frames since the last drop, modulo interval

    // firing
    void shootBullet() override;
};
