#pragma once

#include "engine/Vec2.h"

class GameScene;

// An invisible emitter of enemy fire. The battle scene owns it in its `shooters` list and asks
// it once per frame to shoot; each recipe decides when its volley is due and what it looks like.
class Shooter {
public:
    GameScene* scene = nullptr;  // the battle that receives the bullets; not owned
    eng::Vec2 position;          // where volleys start unless the recipe says otherwise
    int mode = 1;                // a recipe's variant, where it has several

    virtual ~Shooter();  // the scene deletes every recipe through this base

    // firing
    virtual void shootBullet() = 0;  // one frame: fires the volley when it is due
};
