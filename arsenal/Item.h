#pragma once

#include "engine/Sprite.h"
#include "engine/Vec2.h"

#include <string>

// A pickup on the field, coins included. The battle scene lists them in `items` and clears them
// with the field. An item placed with initState pops in and cannot be taken until it has grown
// to full size; one only given a position (the coins a boss leaves) can be taken at once.
class Item : public eng::Sprite {
public:
    int type = 0;          // the kind 1 … 19; 1 is a coin
    float radius = 0.0f;   // half the smaller side of the picture: the pick-up circle
    bool gettable = true;  // the ship may take it (false while it pops in)

    // creation
    // A pickup of a kind, showing "icon_<kind>.png"; null when the picture is missing.
    static Item* create(int kind);
    using eng::Sprite::initWithFile;
    virtual bool initWithFile(const std::string& file, int kind);  // the picture, the kind and the circle

    // the pop-in
    void initState(eng::Vec2 at);  // placed there; it swells in and becomes gettable after 0.6 s
    void Large_item();
    void change_get_state() { gettable = true; }

    // state
    int getType() const { return type; }
    float getRadius() const { return radius; }

protected:
    ~Item() override;
};
