#include "battle/enemies/Shooter_Overtaking.h"

#include "battle/enemies/Bullet.h"

#include <algorithm>

void Shooter_Overtaking::shootBullet() {
    const int gap = std::max(waveInterval, 1);
    const int wave = counter / gap;
    // The aim is taken once per cycle: every wave of it flies at where the ship was then.
    if (counter == 0) aimAngle = getMyShipAngle(shipPosition());
    if (wave < waves && counter % gap == 0) {
        const float centre = aimAngle + static_cast<float>(wave) * angleStep;
        const float pace = speed + static_cast<float>(wave) * speedStep;
        for (int i = 0; i < count; ++i) fire(Bullet::kStraight, position, fanHeading(centre, spread, i, count), pace);
    }
    counter = nextCount(counter, interval);
}
