/*
 * Drops one bullet whenever counter is zero, then advances the counter.
 */
#include "battle/enemies/Shooter_Rain.h"

#include "battle/enemies/Bullet.h"
#include "engine/Random.h"

namespace {
// A quarter turn: headings are in turns, not radians.
constexpr float kStraightDown = 0.25f;
}

void Shooter_Rain::shootBullet() {
    if (counter == 0) {
        // Somewhere along the top of the field.
        const float x = static_cast<float>(eng::arc4random() % 1192 + 25);
        // The remainder is 0 to 603, so y runs from 1354 to 1957.
        const float y = static_cast<float>(eng::arc4random() % 604 + 1354);
        fire(Bullet::kRain, {x, y}, kStraightDown, speed);
    }
    counter = nextCount(counter, interval);
}
