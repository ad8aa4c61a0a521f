#pragma once

#include "engine/Sprite.h"

// One weapon object of the player's side (a missile, a bomb, a shield, a mine, …). The battle
// scene lists them in `energies` and clears them with the field; their kinds, powers, radii and
// motion come with the weapons' own rules.
class Energy : public eng::Sprite {
protected:
    ~Energy() override;
};
