#pragma once

#include "engine/Sprite.h"

// A pickup on the field, coins included. The battle scene lists them in `items` and clears them
// with the field; their pop-in and what taking one does come with the items' rules.
class Item : public eng::Sprite {
public:
    int type = 0;  // the kind 1 … 19; 1 is a coin

    // creation
    // A pickup of a kind, showing "icon_<kind>.png"; null when the picture is missing.
    static Item* create(int kind);

    // state
    int getType() const { return type; }

protected:
    ~Item() override;
};
