#pragma once

#include "battle/enemies/Shooter.h"

// Mines: one bullet at a time laid at a random point of the field, where it stands still until
// its life runs out. The emitter's own position plays no part.
class Shooter_Stop : public Shooter {
public:
    float speed = 0.0f;  // set to 0 before every shot: mines do not move
    int interval = 1;    // frames between two mines
    int counter = 0;     // frames since the last mine, modulo interval

    // firing
    void shootBullet() override;
};
