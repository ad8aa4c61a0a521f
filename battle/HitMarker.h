#pragma once

#include "engine/Sprite.h"

// The ship's deadly core made visible: a white dot with a dark ring, exactly as wide as the hit
// circle, drawn over the bullets and under the HUD so the player always knows which point has to
// stay clear, even in a thick swarm or while the ship is faded by stealth. It is looks only: it
// follows the ship as it is drawn, takes no touches, is in no list of the battle and no collision
// ever sees it.
class HitMarker : public eng::Sprite {
public:
    static constexpr const char* kPicture = "hit_marker.png";

    // creation: null (logged) when the picture is missing
    static HitMarker* create();

    // drawing: placed on the ship of the battle it lies in, hidden when there is none or the
    // battle is over
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld) override;

protected:
    ~HitMarker() override = default;
};
