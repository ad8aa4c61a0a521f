#include "battle/enemies/Shooter_Gap.h"

#include "battle/enemies/Bullet.h"
#include "engine/Random.h"

namespace {
constexpr double kOneOver2To31 = 1.0 / 2147483648.0;
}

void Shooter_Gap::shootBullet() {
    // Drawn on every frame, fired or not: the opening's centre, half a turn from the fan's, lands
    // anywhere from 0.125 to 0.375 turns — always in the lower quarter of the circle.
    const double u = static_cast<double>(eng::lrand48()) * kOneOver2To31;
    angle = static_cast<float>(-(0.125 + 0.25 * u));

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
