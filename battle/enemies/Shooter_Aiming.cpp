/*
 * Each shot takes the ship's position as it fires, without leading its movement.
 */
#include "battle/enemies/Shooter_Aiming.h"

#include "battle/enemies/Bullet.h"

void Shooter_Aiming::shootBullet() {
    if (counter == 0) fire(Bullet::kStraight, position, getMyShipAngle(shipPosition()), speed);
    counter = nextCount(counter, interval);
}
