/*
 * Sprays count bullets on independently drawn headings whenever counter is zero.
 */
#include "battle/enemies/Shooter_RandNWay.h"

#include "battle/enemies/Bullet.h"
#include "engine/Random.h"

namespace {
constexpr double kOneOver2To31 = 1.0 / 2147483648.0;
}

void Shooter_RandNWay::shootBullet() {
    if (counter == 0) {
        for (int i = 0; i < count; ++i) {
            const double u = static_cast<double>(eng::lrand48()) * kOneOver2To31;
            // Subtracting 0.5 centres the spray: with spread 0.2, u = 0.25 gives angle - 0.05.
            fire(Bullet::kStraight, position, static_cast<float>(angle + spread * (u - 0.5)), speed);
        }
    }
    counter = nextCount(counter, interval);
}
