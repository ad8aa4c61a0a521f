/*
 * Picks a firing routine by mode on each call. Each routine fires from the current heading first
 * and only then advances it, so the starting angle is used by the first shot. The two ring
 * routines share counter, while the single spiral leaves it untouched.
 */
#include "battle/enemies/Shooter_Spiral.h"

#include "battle/enemies/Bullet.h"

namespace {

// Heading of bullet i of an n-bullet ring whose first bullet points at `start`.
float ringHeading(float start, int i, int n) { return static_cast<float>(i) / static_cast<float>(n) + start; }

}  // namespace

void Shooter_Spiral::shootBullet() {
    switch (mode) {
        case 1:
            spiral();
            break;
        case 2:
            multiSpiral();
            break;
        case 3:
            bidirSpiral();
            break;
        default:
            break;
    }
}

void Shooter_Spiral::spiral() {
    // One bullet on every frame, whatever the interval says.
    fire(Bullet::kStraight, position, angle, speed, 0, 0, kDefaultZ);
    angle = fractional(angle + angleStep);
}

void Shooter_Spiral::multiSpiral() {
    if (counter == 0) {
        for (int i = 0; i < count; ++i) fire(Bullet::kStraight, position, ringHeading(angle, i, count), speed);
        // Advanced once per volley, not per bullet, so the ring stays evenly spaced.
        angle = fractional(angle + angleStep);
    }
    counter = nextCount(counter, interval);
}

void Shooter_Spiral::bidirSpiral() {
    if (counter == 0) {
        for (int i = 0; i < count; ++i)
            fire(Bullet::kStraight, position, ringHeading(angle, i, count), speed, 0, 0, kDefaultZ);
        angle = fractional(angle + angleStep);
        for (int i = 0; i < count; ++i)
            fire(Bullet::kStraight, position, ringHeading(angle2, i, count), speed, 0, 0, kDefaultZ);
        // Each ring keeps its own heading: steps of 0.02 and -0.02 turn them apart by 0.04 a
        // volley.
        angle2 = fractional(angle2 + angleStep2);
    }
    counter = nextCount(counter, interval);
}
