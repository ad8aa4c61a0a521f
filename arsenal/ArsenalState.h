#pragma once

#include "engine/Vec2.h"

// The state of the player's side in a battle: which item effects and assistants are running,
// the equipment's boosts and the turret, and the pac-man's quarry. The arsenal's modules
// (items, their effects, the equipment weapons, the assistants) change it; the collision pass
// and the enemy's bullets read it, and the collision pass finds the quarry.
struct ArsenalState {
    // item effects and assistants under way
    bool machineGuideShown = false;  // the turret's aim guide is on the field
    bool assistantActive = false;    // an assistant is flying for the player
    bool splitScreenOn = false;      // the swiper crosses the screen
    bool slowActive = false;         // the smog slows every bullet it catches
    bool blackholeActive = false;    // the black hole pulls every bullet in
    bool pacmanActive = false;       // the pac-man hunts bullets
    bool fireActive = false;         // fire sweeps the field

    // the equipment's boosts and the turret
    bool frontBoost = false;   // the head's missiles fly thick and fast for a while
    bool middleBoost = false;  // the body's guided missiles fly thick and fast for a while
    bool backBoost = false;    // the booster leaves its boosted fire for a while
    bool allBoost = false;     // the all-parts boost runs: every boost takes its level
    bool ironMode = false;     // the ship has docked with the iron frame; never undone in a battle
    int machineShotCount = 0;  // turret missiles fired since the turret was last deployed
    int fireCount = 0;         // fires of the latest fire stream placed so far
    int stormCount = 0;        // storm bodies sent since the storm was bought

    // the pac-man's quarry, found anew by every collision pass
    float nearestBulletDist = 0.0f;  // distance from a pac-man to the nearest bullet (2208 when none)
    eng::Vec2 nearestBulletPos;      // where that bullet is
    eng::Vec2 nearestBulletStep;     // a fiftieth of the way from the pac-man to it
};
