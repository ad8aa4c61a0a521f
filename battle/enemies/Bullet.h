#pragma once

#include "engine/Sprite.h"

// One enemy projectile: a small tinted sprite that the battle scene lists in `bullets` and steps
// once per frame while it moves. The battle's clean-up reads its colour for the debris it
// leaves; its flight, its timers and its radii come with the rest of the bullet's rules.
class Bullet : public eng::Sprite {
public:
    int color = 0;             // tint index 0 … 9 (BulletColors); the debris of a burst wears it too
    bool movingState = false;  // it flies; false while it swells into view or is held still

    // motion
    void move();  // one step along its heading; the scene calls it every frame while it moves
    bool getMovingState() const { return movingState; }
    int getColor() const { return color; }

protected:
    ~Bullet() override = default;
};
