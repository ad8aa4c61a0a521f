#include "battle/enemies/Shooter_Stop.h"

#include "battle/enemies/Bullet.h"
#include "engine/Random.h"

void Shooter_Stop::shootBullet() {
    if (counter == 0) {
        // A mine anywhere on the field, standing where it is laid.
        const float x = static_cast<float>(eng::arc4random() % 1192 + 25);
        const float y = static_cast<float>(eng::arc4random() % 1958 + 150);
        speed = 0;
        fire(Bullet::kMine, {x, y}, 0, speed);
    }
    counter = nextCount(counter, interval);
}
