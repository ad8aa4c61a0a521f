#pragma once

#include "engine/Layer.h"

// The upgrade screen: ship parts, skills, item levels and the in-battle shop, bought with coins.
// Until the screen is built, create() gives an empty layer (the boot already makes one to load
// its pictures early).
class UpgradeScene : public eng::Layer {
public:
    static UpgradeScene* create();
    bool init() override;
};
