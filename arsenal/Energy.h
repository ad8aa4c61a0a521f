#pragma once

#include "engine/Sprite.h"

class GameScene;

// One weapon object of the player's side (a missile, a bomb, a shield, a mine, …). The battle
// scene lists them in `energies` and clears them with the field; the collision pass tests
// bullets against them by their kind and radius. Their pictures, powers, openings and motion
// come with the weapons' own rules.
class Energy : public eng::Sprite {
public:
    int power = 0;             // damage dealt to a boss for every frame of overlap
    int type = 0;              // the kind number: 1 missile, 6 swiper, 8 pac-man, 101 mine, 102 its blast, …
    float radius = 0.0f;       // the hit circle bullets must touch
    bool deleteState = false;  // its own timer ran out: it asks to leave the field; never cleared

    // creation
    // A weapon object of a kind, for the battle that fields it; null when it cannot be made.
    // For now it is a bare object of that kind: the kind's picture, power, radius and opening
    // come with the weapons' rules.
    static Energy* create(int kind, GameScene* scene);

    // state
    int getType() const { return type; }
    bool getDeleteState() const { return deleteState; }

protected:
    ~Energy() override;
};
