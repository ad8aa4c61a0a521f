#pragma once

#include "battle/enemies/Shooter.h"

// The homing emitter: one slow bullet at a time that turns towards the ship at every step. In
// mode 1 its bullets appear near the ship, in mode 0 anywhere on the field. It hunts a
// well-equipped ship harder, because the battle gives such a ship a shorter interval.
class Shooter_Guided : public Shooter {
public:
    float speed = 0.0f;  // pixels per frame of the bullet it fires
    int interval = 1;    // frames between two shots
    int counter = 0;     // frames since the last shot, modulo interval

    // firing
    void shootBullet() override;

    // aiming
    float getMyShipAngle(eng::Vec2 point) const { return headingTo(point); }  // heading from here to a point
};
