#include "battle/enemies/Shooter_NWay.h"

#include "battle/enemies/Bullet.h"

void Shooter_NWay::shootBullet() {
    if (counter == 0) {
        if (count < 2) {
            fire(Bullet::kStraight, position, angle, speed, bulletAngleSpeed, bulletAccel, kDefaultZ);
        } else {
            for (int i = 0; i < count; ++i)
                fire(Bullet::kStraight, position, fanHeading(angle, spread, i, count), speed, bulletAngleSpeed,
                     bulletAccel);
        }
    }
    counter = nextCount(counter, interval);
}
