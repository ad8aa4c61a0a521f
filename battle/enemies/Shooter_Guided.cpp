#include "battle/enemies/Shooter_Guided.h"

#include "battle/enemies/Bullet.h"
#include "engine/Random.h"

void Shooter_Guided::shootBullet() {
    if (counter == 0) {
        eng::Vec2 from;
        if (mode == 1) {
            // Near the ship: within 400 px of it on either axis.
            const int dx = eng::randomInt(-400, 400);
            from.x = static_cast<float>(static_cast<int>(shipPosition().x + static_cast<float>(dx)));
            const int dy = eng::randomInt(-400, 400);
            from.y = static_cast<float>(static_cast<int>(shipPosition().y + static_cast<float>(dy)));
        } else {
            // Anywhere on the field.
            from.x = static_cast<float>(eng::arc4random() % 1192 + 25);
            from.y = static_cast<float>(eng::arc4random() % 1958 + 150);
        }
        speed = Bullet::kHomingSpeed;
        // The bullet re-aims at every step anyway; this first heading is taken from the emitter.
        fire(Bullet::kHoming, from, getMyShipAngle(shipPosition()), speed);
    }
    counter = nextCount(counter, interval);
}
