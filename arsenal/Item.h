#pragma once

#include "engine/Sprite.h"

// A pickup on the field, coins included. The battle scene lists them in `items` and clears them
// with the field; their kinds, their pop-in and what taking one does come with the items' rules.
class Item : public eng::Sprite {
protected:
    ~Item() override;
};
