#pragma once

#include "engine/Sprite.h"

// A boss of every fifth stage: a large sprite with a health bar and a way of moving. The battle
// scene lists its bosses in `bosses` and clears them with the field; their health, their motion
// and their splitting come with the boss fight's own rules.
class Boss : public eng::Sprite {
protected:
    ~Boss() override;
};
