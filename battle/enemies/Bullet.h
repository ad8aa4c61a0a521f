#pragma once

#include "engine/Sprite.h"
#include "engine/Vec2.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

class BulletLife;
class GameScene;

// One enemy projectile: a small tinted sprite born at an emitter, that swells into view, starts
// to fly one second later along its heading (turns, clockwise from +x: 0.25 is straight down),
// and shrinks away after thirteen seconds unless something removed it first. The battle scene
// lists it in `bullets` and steps it once per frame while it moves; the collision pass reads its
// radii and flags. Speeds are pixels per frame, turning rates turns per frame. Its life runs on
// the battle's BulletLife clock while it is on the battle; stopping all its actions stops that too.
class Bullet : public eng::Sprite {
public:
    // the kinds an emitter asks for; only the homing kind flies differently
    static constexpr int kStraight = 1;  // "bullet_2.png": the plain shot of most recipes
    static constexpr int kCurving = 2;   // "bullet_1.png": the bent, rolling and waving streams
    static constexpr int kHoming = 3;    // "bullet_2.png": crawls after the ship at its own pace
    static constexpr int kSpare = 4;     // "bullet_2.png": no emitter uses it
    static constexpr int kMine = 5;      // "bullet_2.png": stands where it was laid
    static constexpr int kRain = 6;      // "bullet_2.png": falls from the top

    static constexpr float kHomingSpeed = 1.5f;  // a homing bullet's pace, whatever its own speed says
    static constexpr float kTwoPi = 6.28318530717958647692f;
    static constexpr double kTwoPiDouble = 6.28318530717958647692;

    int type = 0;               // kind 1 … 6 (above)
    bool absorbing = false;     // it has begun to vanish into the black hole; set once
    float outerRadius = 0.0f;   // half its smaller side: what the player's weapons must touch
    float hitRadius = 0.0f;     // a fifth of its smaller side: what kills the ship
    eng::Vec2 position;         // where it is; every step puts the sprite here
    float angle = 0.0f;         // heading in turns
    float angleSpeed = 0.0f;    // turns added to the heading after every step
    float speed = 0.0f;         // pixels of one step, before any slow-down
    float accel = 0.0f;         // pixels added to the speed after every step
    int color = 0;              // tint index 0 … 9 (BulletColors); the splash it leaves wears it too
    bool dieState = false;      // its life has run out: the collision pass takes it off the field
    bool movingState = false;   // it flies; false while it swells into view or is held still
    bool slowed = false;        // the smog caught it: it crawls for the rest of its life

    // creation
    static Bullet* create(int kind);  // with its kind's picture; null (logged) for an unknown kind or a missing picture
    virtual bool initWithFile(const std::string& file, int kind);
    void initState(eng::Vec2 at, float heading, float turning, float pace, float speedUp);

    // motion
    void move();  // one step; the scene calls it every frame while the bullet moves
    float getMyShipAngle(eng::Vec2 target) const;  // heading in turns from here to a point

    // The arithmetic of a step, for whoever predicts a bullet (the autopilot) to step it exactly
    // as the battle will: where a step of `pace` along `heading` (turns) leads from `at`, the
    // heading in turns from one point to another, and the step of a bullet the smog has caught.
    static eng::Vec2 stepFrom(eng::Vec2 at, float heading, float pace) {
        const float turn = heading * kTwoPi;
        return {at.x + pace * std::cos(turn), at.y - pace * std::sin(turn)};
    }
    static float headingFrom(eng::Vec2 from, eng::Vec2 target) {
        return static_cast<float>(-std::atan2(target.y - from.y, target.x - from.x) / kTwoPiDouble);
    }
    static float slowedStep(float pace, int slowLevel) {
        return static_cast<float>(pace / ((1 + 0.05 * slowLevel) * 3));
    }

    // state
    bool getMovingState() const { return movingState; }
    bool getDieState() const { return dieState; }
    int getColor() const { return color; }
    void ChangeState() { movingState = true; }
    void Stop() { movingState = false; }  // frozen in place; its life still runs out on time
    void setSelfDie() { dieState = true; }

    // the scene
    void onEnter() override;         // on a battle, its life goes on (or starts) on the battle's clock
    void onExit() override;          // off it, its age holds
    void stopAllActions() override;  // and its life with them: it never swells, flies or dies on its own again

protected:
    ~Bullet() override;

private:
    friend class BulletLife;

    GameScene* battle();       // the battle the bullet is on, or null on any other parent
    float slowedPace(const GameScene* field, float pace);  // the step once the smog has caught it
    void stepAlong(float pace);

    eng::Node* battleParent_ = nullptr;  // the parent `battle_` was worked out for
    GameScene* battle_ = nullptr;        // that parent as a battle, or null

    // its life, kept by the clock
    BulletLife* clock_ = nullptr;  // the clock it ages on, while it is on a battle
    uint64_t lifeStamp_ = 0;       // the engine's update count when it was born: it ages from the next
    uint64_t actionPlace_ = 0;     // its turn among the nodes that act, taken when it was born
    int64_t lifeBase_ = 0;         // on a clock: the clock's tick at which it was 0 frames old
    int64_t lifeAge_ = 0;          // off a clock: the frames it has lived
    std::size_t lifeSlot_ = 0;     // its place in the clock's list
    float fadeFromX_ = 1.0f;       // its scale when it started to shrink away
    float fadeFromY_ = 1.0f;
    bool lifeAged_ = false;        // a clock has counted its first frame (or found that frame still to come)
    bool lifeOver_ = false;        // done, or stopped: no clock takes it again
};
