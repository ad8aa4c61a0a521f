#pragma once

#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/Vec2.h"

#include <string>

struct BattleParts;

// A boss of every fifth stage: a large sprite with a health bar, one of ten ways of moving, a
// number that fixes its picture and its strength, and a health class that fixes how much health
// it has and what its death does. A boss of class 1 bursts into two smaller copies of itself
// instead of dying, until the copies are too small to split again. Bosses do not shoot: the fire
// of a boss fight comes from the boss's pattern list. The battle scene lists its bosses in
// `bosses`, moves them every frame and applies the player's weapons to them.
class Boss : public eng::Sprite {
public:
    static constexpr int kLastPicture = 51;      // bosses above this borrow the picture of a random one
    static constexpr float kKeepAway = 500.0f;   // a jump never lands closer than this to the ship

    int moveType = 0;             // movement rule 0 … 9
    int number = 0;               // the boss number: picture and health follow from it
    int hpClass = 0;              // health class 0 … 4; 1 splits on death
    int moveCount = 0;            // steps since the movement rule last restarted
    int maxHp = 0;                // health at creation
    int hp = 0;                   // health left, never below 0
    eng::RefPtr<eng::Sprite> hpBar;    // the bar, emptying towards its left end
    eng::RefPtr<eng::Sprite> hpBarBg;  // the bar's frame
    float contactRadius = 0.0f;   // reach against the ship, from the picture's size at creation
    float bodyRadius = 0.0f;      // reach against the player's weapons, likewise
    eng::Vec2 position;           // where the boss is; every step writes it to the sprite
    float speed = 0.0f;           // pixels per frame
    float heading = 0.0f;         // turns, clockwise from +x; 0.25 is straight down
    bool movingState = false;     // it moves and can ram the ship; frozen by the stop effect
    bool slowToggle = false;      // the smog slowed the last step, so this one runs at full speed
    bool splitState = false;      // it has begun to split and is inert from then on

    // creation
    // A boss of a number, movement rule and health class at a point; null when its picture is
    // missing. Numbers above 51 show the picture of a boss drawn from 1 … 51 but keep their own
    // number for their health.
    static Boss* create(int number, int moveType, int hpClass, eng::Vec2 position);
    virtual bool initWithFile(const std::string& file, int number, int moveType, int hpClass, eng::Vec2 position);
    static int healthOf(int number, int hpClass);  // full health of a class; 0 for an unknown class

    // motion
    void move();  // one step of the movement rule; the scene calls it while the boss moves
    void Teleport();
    float getMyShipAngle(eng::Vec2 point) const;  // heading from the boss to a point, in turns

    // the stop effect
    void Stop() { movingState = false; }
    void ChangeState() { movingState = true; }
    bool getMovingState() const { return movingState; }

    // damage and splitting
    void Damaged(int damage);
    void Split() { splitState = true; }
    bool GetSplitState() const { return splitState; }

protected:
    ~Boss() override;

private:
    const BattleParts* battle() const;  // the battle the boss is fighting in, or null off the field
    void wander(int every, float newSpeed);  // a new random heading every so many steps
    void chase(float fullSpeed);             // heads for the ship; stands while it cannot be seen
};
