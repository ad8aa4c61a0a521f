#include "battle/enemies/Bullet.h"

void Bullet::move() {
    // The bullet's step goes here: its heading, speed, acceleration and turning, the homing of the
    // guided kind, the slow-down and the pull of the black hole.
}
