#pragma once

#include "engine/Layer.h"

// The boss collection: every boss beaten so far, one page each.
// Until the screen is built, create() gives an empty layer (the boot already makes one to load
// its pictures early).
class CollectScene : public eng::Layer {
public:
    static CollectScene* create();
    bool init() override;
};
