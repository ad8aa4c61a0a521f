#pragma once

#include "engine/Vec2.h"

// The frame the battle is in: how many frames of per-frame work have run, where the ship stood
// one frame ago and stands now, and the circles the ship and the shop pickup are touched by.
// The per-frame work writes the count and the places at the start of every frame, the ship's
// circles as the battle is built and the shop's as its pickup appears; everything else reads it
// (the weapons aim and leave fire by the ship's places, the collision pass and the boss fight
// test against its circles).
struct FrameState {
    int frameCount = 0;            // frames of per-frame work so far
    eng::Vec2 prevShipPos;         // the ship's place one frame ago
    eng::Vec2 shipPos;             // the ship's place this frame
    float shipOuterRadius = 0.0f;  // the ship's graze circle
    float shipHitRadius = 0.0f;    // the ship's deadly core
    float shopRadius = 0.0f;       // the shop pickup's circle
};
