#pragma once

#include "engine/Node.h"
#include "engine/Vec2.h"

#include <cstdint>

class Boss;

// What a boss shows beyond its picture, for the player's eyes only: the health bar is kept inside
// the field when the boss drifts partly off it, and a hit makes the boss flash for a moment. It
// lives as an invisible child of its boss, drawn before the boss itself; it changes no health,
// position or radius and nothing in the fight reads it.
class BossLooks : public eng::Node {
public:
    static constexpr int kTag = 7301;          // found again by its boss
    static constexpr int kFlashFrames = 5;     // how long a hit lights the boss
    static constexpr float kMargin = 8.0f;     // the bar keeps this far inside the field's edges
    static constexpr float kFieldTop = 2008.0f;    // the top wall
    static constexpr float kFieldBottom = 200.0f;  // the bottom wall

    // creation: under a boss whose bars are in their places
    static BossLooks* create(const Boss& boss);

    // a hit landed now
    void hit();

    // drawing: the flash and the bar's place, settled just before the boss is drawn
    void visit(eng::Renderer& renderer, const eng::AffineTransform& bossToWorld) override;

protected:
    ~BossLooks() override = default;

private:
    eng::Vec2 frameHome_;     // the bar frame's place on an unhurried boss, in the boss's space
    eng::Vec2 barOffset_;     // the bar's place relative to its frame
    int64_t hitFrame_ = -1;   // the frame of the last hit; -1 = never hit
};
