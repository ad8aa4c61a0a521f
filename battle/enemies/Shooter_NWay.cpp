/*
 * Passes its fields straight to fanVolley, keeping no firing logic here.
 */
#include "battle/enemies/Shooter_NWay.h"

#include "battle/enemies/Bullet.h"

void Shooter_NWay::shootBullet() {
    fanVolley(counter, interval, angle, spread, count, speed, bulletAngleSpeed, bulletAccel);
}
