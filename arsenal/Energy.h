#pragma once

#include "engine/Sprite.h"
#include "engine/Vec2.h"

#include <string>

struct BattleParts;
struct ArsenalState;
struct SaveRecord;

// One weapon object of the player's side (a missile, a bomb, a shield, a mine, …). The battle
// scene lists them in `energies` and clears them with the field; the collision pass tests
// bullets against them by their kind and radius. The kind decides the picture, the power, the
// opening and how long the object lives; once its own time is up it raises `deleteState`, and
// the battle's weapon pass takes it away.
class Energy : public eng::Sprite {
public:
    int power = 0;             // damage dealt to a boss for every frame of overlap
    int type = 0;              // the kind number: 1 missile, 6 swiper, 8 pac-man, 101 mine, 102 its blast, …
    float radius = 0.0f;       // the hit circle bullets must touch: half the picture's smaller side, or more
    eng::Vec2 delta;           // unit direction of travel
    float angle = 0.0f;        // rotation given at launch, degrees clockwise
    float speed = 0.0f;        // pixels per frame along `delta`
    bool deleteState = false;  // its own timer ran out: it asks to leave the field; never cleared
    bool leaving = false;      // its way off the field (a shrink, or a removal on the next step) has begun

    // creation
    // A weapon object of a kind, with the kind's picture and power, for the battle that fields it
    // (whose item levels make it stronger); null for a kind that does not exist or a missing picture.
    static Energy* create(int kind, const BattleParts* battle);
    // The same from the battle's parts it reads: the record's levels and the all-parts boost.
    static Energy* create(int kind, const SaveRecord* record, const ArsenalState* arsenal);
    // The picture, the kind's radius, opening, timers and sounds; false when the picture is missing.
    virtual bool initWithFile(const std::string& file, int kind, int power, const SaveRecord* record,
                              const ArsenalState* arsenal);
    // A launched object: where it starts, how it is turned and how it flies.
    void initState(eng::Vec2 position, float angle, float speed, eng::Vec2 delta);
    // An object that stays where it is put.
    void initState(eng::Vec2 position);

    // state
    eng::Vec2 GetDelta() const { return delta; }
    int getType() const { return type; }
    bool getDeleteState() const { return deleteState; }
    void changeBombState() { deleteState = true; }  // its own time is up

    // sounds that last as long as the object
    void startKnifeSound(float dt);  // the knife shield whirs
    void endKnifeSound();            // the knives slow down with a last ring
    void startPacmanSound(float dt); // the pac-man munches, one of its three sounds at random
    void endPacmanSound();           // the pac-man is full

protected:
    ~Energy() override;

private:
    void openKnifeShield(int level);  // the spinning ring of knives round the ship
    void openBackFire(int kind, int level);  // a puff of the booster's fire that swells and dies away
};
