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

    fanVolley(counter, interval, angle, spread, count, speed, bulletAngleSpeed, bulletAccel);
}
