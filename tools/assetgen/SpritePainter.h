#pragma once

#include "tools/assetgen/PaintJob.h"

namespace assetgen {

// Everything that flies over the battle field: enemy bullets and their splashes (drawn in white
// and greys so the game's tint colours them), the player's weapon objects, blasts and effects.
class SpritePainter {
public:
    // True when the keyword is one of this painter's; the picture is then painted (or `error`
    // set when its parameters are wrong).
    static bool paint(PaintJob& job);

private:
    static void bullet(PaintJob& j);
    static void splash(PaintJob& j);
    static void slash(PaintJob& j);
    static void puff(PaintJob& j);
    static void moon(PaintJob& j);
    static void aim(PaintJob& j);
    static void smog(PaintJob& j);
    static void skull(PaintJob& j);
    static void stun(PaintJob& j);
    static void blackhole(PaintJob& j);
    static void caution(PaintJob& j);
    static void guide(PaintJob& j);
    static void shell(PaintJob& j);
    static void pulse(PaintJob& j);
    static void storm(PaintJob& j);
    static void mine(PaintJob& j);
    static void flame(PaintJob& j);
    static void blast(PaintJob& j);
    static void missile(PaintJob& j);
    static void knives(PaintJob& j);
    static void swiper(PaintJob& j);
    static void pacman(PaintJob& j);
    static void halo(PaintJob& j);
    static void hitMarker(PaintJob& j);
};

}  // namespace assetgen
