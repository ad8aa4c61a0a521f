#pragma once

#include "engine/Node.h"

#include <array>
#include <cstdint>
#include <vector>

class Bullet;

// The clock a battle's bullets live by. A bullet swells into view over its first second, starts
// to fly at the end of it, and from thirteen seconds shrinks away over half a second and is done:
// what it shows on any frame follows from its age alone. Kept here rather than as three running
// actions per bullet, a frame costs only the bullets that are swelling or shrinking just then,
// not every bullet on the field.
//
// The clock is an invisible child of the battle and ticks among the actions, before any bullet's
// own, so it stands still whenever actions do (the director paused for the pause menu or the
// shop, the battle off the scene), and ages count frames exactly as the actions did: a bullet
// born during a frame first ages in the next one; one that leaves the battle keeps its age.
class BulletLife : public eng::Node {
public:
    static constexpr int64_t kSwellFrames = 60;   // grows in, then flies
    static constexpr int64_t kFadeStart = 780;    // 13 s: starts to shrink away ...
    static constexpr int64_t kFadeFrames = 30;    // ... over half a second
    static constexpr int64_t kLifeFrames = kFadeStart + kFadeFrames;

    // creation
    static BulletLife* create();
    bool init() override;

    // the bullets: a bullet joins as it enters the battle and leaves as it exits or is stopped
    void admit(Bullet* bullet);
    void dismiss(Bullet* bullet);  // its age is kept in the bullet
    std::size_t count() const { return admitted_; }

    // time
    void tick(int64_t frames, uint64_t update);  // the engine's update `update` steps it by `frames`
    int64_t getTicks() const { return ticks_; }

protected:
    ~BulletLife() override;

private:
    // one list per tick of birth, over the whole span of a life: a list is visited only while its
    // bullets swell or shrink, and is empty again once they are done
    static constexpr int64_t kRing = kLifeFrames + 1;

    void tickOnce();
    void place(Bullet* bullet, int64_t base);  // into the list of those of that birth tick
    void take(Bullet* bullet);                  // out of whichever list holds it
    std::vector<Bullet*>& listOf(int64_t base);  // a bullet back on a battle may date from before its first tick

    std::array<std::vector<Bullet*>, kRing> born_;  // bullets by birth tick, modulo the ring (not retained)
    std::vector<Bullet*> newcomers_;  // admitted since the last tick, their first tick still to come
    std::size_t admitted_ = 0;        // bullets on this clock
    int64_t ticks_ = 0;               // ticks so far
};
