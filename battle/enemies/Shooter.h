#pragma once

#include "engine/Vec2.h"

#include <cstdint>

class Bullet;
struct BattleParts;

// An invisible emitter of enemy fire. The battle scene owns it in its `shooters` list and asks
// it once per frame to shoot; each recipe decides when its volley is due and what it looks like.
// Whoever makes one fills its fields, lists it and arranges its retirement (the battle's ShooterStop).
class Shooter {
public:
    BattleParts* scene = nullptr;  // the battle whose field receives the bullets and whose ship it aims at
    eng::Vec2 position;            // where volleys start unless the recipe says otherwise
    int mode = 1;                  // a recipe's variant, where it has several

    Shooter();
    Shooter(const Shooter&) = delete;
    Shooter& operator=(const Shooter&) = delete;
    virtual ~Shooter();  // the scene deletes every recipe through this base

    // firing
    virtual void shootBullet() = 0;  // one frame: fires the volley when it is due

    // identity: tells this emitter from a later one that happens to reuse its memory
    std::uint64_t serial() const { return serial_; }

protected:
    // One bullet of the volley onto the field: made, set moving, added to the scene and listed.
    // Null when the bullet could not be made or there is no scene to put it in.
    Bullet* fire(int kind, eng::Vec2 from, float heading, float speed, float angleSpeed = 0.0f, float accel = 0.0f,
                 int zOrder = kBulletZ);

    // The heading in turns from this emitter to a point: 0.25 is straight down.
    float headingTo(eng::Vec2 point) const;
    // Where the ship is now; the field's centre when there is no battle to ask.
    eng::Vec2 shipPosition() const;

    // The next value of a frame count that runs round a cycle of `length` frames; a cycle shorter
    // than one frame counts as one, so a bad length makes every frame due instead of dividing by 0.
    static int nextCount(int counter, int length);
    // x − floor(x): the part of a heading past its last whole turn, in [0, 1) for either sign.
    static float fractional(float turns);
    // Heading of bullet i of an n-bullet fan `spread` wide about `centre`; a fan of one is its centre.
    static float fanHeading(float centre, float spread, int i, int n);
    // One frame of a plain fan: `count` straight bullets about `centre` when the cycle of
    // `interval` frames comes round (a single bullet sits with the single shots), then the count
    // moves on.
    void fanVolley(int& counter, int interval, float centre, float spread, int count, float speed,
                   float angleSpeed, float accel);

    static constexpr int kBulletZ = 99;        // where volleys sit on the field
    static constexpr int kDefaultZ = 0;        // where single shots and spirals sit

private:
    std::uint64_t serial_;  // distinct for every emitter made in this run of the program
};
