/*
 * Aims a fan afresh at the ship each time the counter is zero.
 */
#include "battle/enemies/Shooter_AimingNWay.h"

#include "battle/enemies/Bullet.h"

void Shooter_AimingNWay::shootBullet() {
    if (counter == 0) {
        if (count < 2) {
            fire(Bullet::kStraight, position, getMyShipAngle(shipPosition()), speed, 0, 0, kDefaultZ);
        } else {
            // An even count straddles the ship: 2 bullets with spread 0.2 go 0.1 turns either
            // side.
            for (int i = 0; i < count; ++i)
                fire(Bullet::kStraight, position, fanHeading(getMyShipAngle(shipPosition()), spread, i, count), speed);
        }
    }
    counter = nextCount(counter, interval);
}
