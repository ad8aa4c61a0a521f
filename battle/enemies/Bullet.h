#pragma once

#include "battle/enemies/BulletList.h"
#include "battle/enemies/BulletPool.h"
#include "battle/enemies/BulletState.h"
#include "engine/Sprite.h"
#include "engine/Vec2.h"

#include <optional>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

class BulletLife;
struct BattleParts;

// One enemy projectile: a small tinted sprite born at an emitter, that swells into view, starts
// to fly one second later along its heading (turns, clockwise from +x: 0.25 is straight down),
// and shrinks away after thirteen seconds unless something removed it first. The battle scene
// lists it (BulletList) and steps every moving bullet once per frame; the collision pass reads its
// radii and flags. What the step and the pass read (its BulletState: place, heading, speeds,
// radii, flags) lies in the battle's list while it is listed, and the node is put in its place
// only when it is drawn: a bullet's place is its getPosition(), not the node's own. Its life runs on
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

    int color = 0;  // tint index 0 … 9 (BulletColors); the splash it leaves wears it too

    // creation, in the bullets' own pool (BulletPool)
    static void* operator new(std::size_t size);
    static void operator delete(void* at, std::size_t size);
    // Whether a node is a bullet, by its address alone: the node is not read.
    static bool isBullet(const eng::Node* node) { return BulletPool::forBullets().owns(node); }
    static Bullet* create(int kind);  // with its kind's picture; null (logged) for an unknown kind or a missing picture
    virtual bool initWithFile(const std::string& file, int kind);
    void initState(eng::Vec2 at, float heading, float turning, float pace, float speedUp);

    // what the step and the collision pass read, wherever it is kept
    BulletState& state() { return list_ ? list_->states_[slot_] : own_; }
    const BulletState& state() const { return list_ ? list_->states_[slot_] : own_; }

    // place: the bullet's own, which the node follows when it is drawn
    eng::Vec2 getPosition() const { return state().position; }
    float getPositionX() const { return state().position.x; }
    float getPositionY() const { return state().position.y; }
    void setPosition(eng::Vec2 at);
    void setPosition(float x, float y) { setPosition(eng::Vec2(x, y)); }

    // motion
    // What a step reads of the battle, the same for every bullet of a frame until something in
    // it changes (the collision pass takes it again after every hit).
    struct Surroundings {
        const BattleParts* field = nullptr;  // the battle, or null for a bullet on no battle
        std::optional<eng::Vec2> hole;       // the black hole that pulls every bullet in
        eng::Vec2 ship;                      // where homing bullets head
        bool stealth = false;                // homing bullets lose the ship
        bool backAway = false;               // homing bullets shy away (super shield, deployed turret)
        bool slowing = false;                // the smog catches every bullet that steps
        int slowLevel = 0;                   // the smog's level: how much a caught bullet crawls
    };
    static Surroundings surroundingsOf(const BattleParts* field);
    void move();  // one step; the scene steps every moving bullet once a frame
    // One step of the bullet whose state that is (the bullet's own, or its place in its list).
    void stepIn(const Surroundings& around, BulletState& s) {
        if (!stepPlain(around, s)) stepSteered(around, s);
    }
    // The step of most bullets, which nothing pulls, slows or steers: false, and nothing done,
    // for any other bullet.
    static bool stepPlain(const Surroundings& around, BulletState& s) {
        if (around.hole || around.slowing || s.slowed || s.type == kHoming) return false;
        s.position = stepFrom(s.position, s.angle, s.speed);
        s.angle += s.angleSpeed;
        s.speed += s.accel;
        return true;
    }
    static void stepAll(const BattleParts& field, BulletList& bullets);  // every moving bullet, in list order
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
    bool getMovingState() const { return state().movingState; }
    bool getDieState() const { return state().dieState; }
    int getColor() const { return color; }
    void ChangeState() { state().movingState = true; }
    void Stop() { state().movingState = false; }  // frozen in place; its life still runs out on time
    void setSelfDie() { state().dieState = true; }

    // the scene
    void onEnter() override;         // on a battle, its life goes on (or starts) on the battle's clock
    void onExit() override;          // off it, its age holds
    void stopAllActions() override;  // and its life with them: it never swells, flies or dies on its own again
    // A walk that shows nothing skips it; one that draws puts the node in the bullet's place first.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld) override;

protected:
    ~Bullet() override;

private:
    friend class BulletLife;
    friend class BulletList;

    BattleParts* battle();     // the battle the bullet is on, or null on any other parent
    void stepSteered(const Surroundings& around, BulletState& s);  // pulled by the hole, slowed or homing
    float slowedPace(const Surroundings& around, BulletState& s, float pace);  // the step once the smog has caught it
    void fallIn();             // swallowed by the black hole: it shrinks away and leaves the field
    void placeNode();          // the node to the bullet's place

    BulletState own_;               // its state while it is on no list
    BulletList* list_ = nullptr;    // the list that holds its state, or null
    std::size_t slot_ = 0;          // its place there

    eng::Node* battleParent_ = nullptr;  // the parent `battle_` was worked out for
    BattleParts* battle_ = nullptr;      // that parent as a battle, or null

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
