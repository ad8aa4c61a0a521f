#include "battle/enemies/Shooter_WavingNWay.h"

#include "battle/enemies/Bullet.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
}

void Shooter_WavingNWay::shootBullet() {
    const int swing = std::max(period, 1);
    if (counter % std::max(interval, 1) == 0) {
        // Where the swing has got to: worked out in double, turned to single precision for the sine.
        const float phase = static_cast<float>(kTwoPi * counter / swing);
        const float centre = angle + amplitude * std::sin(phase);
        for (int i = 0; i < count; ++i) fire(Bullet::kCurving, position, fanHeading(centre, spread, i, count), speed);
    }
    counter = nextCount(counter, swing);
}
