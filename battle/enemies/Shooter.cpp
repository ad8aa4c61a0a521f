/*
 * Turns one call per frame into volleys of bullets. A recipe's counter fires at zero and is then
 * moved on by nextCount, so a counter starting at zero shoots on the first call. Headings are
 * worked out in turns, and fire puts each bullet on the battle's field.
 */
#include "battle/enemies/Shooter.h"

#include "battle/BattleParts.h"
#include "battle/enemies/Bullet.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

std::uint64_t nextSerial() {
    static std::uint64_t made = 0;  // the battle runs on the main thread only
    // Counting up before returning makes the first serial 1, so 0 is not handed out.
    return ++made;
}

}  // namespace

Shooter::Shooter() : serial_(nextSerial()) {}

Shooter::~Shooter() = default;

Bullet* Shooter::fire(int kind, eng::Vec2 from, float heading, float speed, float angleSpeed, float accel, int zOrder) {
    if (!scene) return nullptr;
    Bullet* bullet = Bullet::create(kind);
    if (!bullet) return nullptr;
    bullet->initState(from, heading, angleSpeed, speed, accel);
    scene->field.add(scene->field.bullets, bullet, zOrder);
    return bullet;
}

float Shooter::headingTo(eng::Vec2 point) const {
    // The minus flips atan2's upward angles into downward headings: a point straight below gives
    // -(-0.25) = 0.25.
    return static_cast<float>(-std::atan2(point.y - position.y, point.x - position.x) / kTwoPi);
}

eng::Vec2 Shooter::shipPosition() const { return scene ? scene->shipPosition() : eng::Vec2(); }

// With length 3 the count runs 0, 1, 2, 0, so every third call is due.
int Shooter::nextCount(int counter, int length) { return length > 1 ? (counter + 1) % length : 0; }

float Shooter::fractional(float turns) { return turns - std::floor(turns); }

void Shooter::fanVolley(int& counter, int interval, float centre, float spread, int count, float speed,
                        float angleSpeed, float accel) {
    if (counter == 0) {
        if (count < 2) {
            fire(Bullet::kStraight, position, centre, speed, angleSpeed, accel, kDefaultZ);
        } else {
            for (int i = 0; i < count; ++i)
                fire(Bullet::kStraight, position, fanHeading(centre, spread, i, count), speed, angleSpeed, accel);
        }
    }
    counter = nextCount(counter, interval);
}

float Shooter::fanHeading(float centre, float spread, int i, int n) {
    if (n < 2) return centre;
    // The share across the fan is a single-precision quotient; the rest is worked in double.
    const float share = static_cast<float>(i) / static_cast<float>(n - 1);
    // Centre 0.25, spread 0.2 and n = 3 give 0.15, 0.25 and 0.35.
    return static_cast<float>(centre + spread * (share - 0.5));
}
