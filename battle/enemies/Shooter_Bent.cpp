/*
 * Fires a whole ring when counter is zero, then turns the start heading.
 */
#include "battle/enemies/Shooter_Bent.h"

#include "battle/enemies/Bullet.h"

void Shooter_Bent::shootBullet() {
    if (counter == 0) {
        for (int i = 0; i < count; ++i) {
            // With count 4 and angle 0.1, the headings are 0.1, 0.35, 0.6 and 0.85.
            const float heading = static_cast<float>(i) / static_cast<float>(count) + angle;
            fire(Bullet::kCurving, position, heading, speed, bulletAngleSpeed, bulletAccel);
        }
        angle = fractional(angle + angleStep);
    }
    counter = nextCount(counter, interval);
}
