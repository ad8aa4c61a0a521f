/*
 * Fires all the fans on one frame when counter is zero, then turns the wheel.
 */
#include "battle/enemies/Shooter_RollingNWay.h"

#include "battle/enemies/Bullet.h"

void Shooter_RollingNWay::shootBullet() {
    if (counter == 0) {
        for (int i = 0; i < groups; ++i) {
            const float centre = static_cast<float>(i) / static_cast<float>(groups) + angle;
            for (int j = 0; j < count; ++j)
                fire(Bullet::kCurving, position, fanHeading(centre, spread, j, count), speed);
        }
        // Moved on only after both loops, so every fan of a volley shares one base angle.
        angle = fractional(angle + angleStep);
    }
    counter = nextCount(counter, interval);
}
