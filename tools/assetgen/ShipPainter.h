#pragma once

#include "tools/assetgen/PaintJob.h"

namespace assetgen {

// The player's ship: the hull the battle shows at a fifth of its size, the head, body and
// booster parts per level that sit on it, the iron frame, the shield bubble and the turret.
// Every part points up, as the ship does at rotation 0.
class ShipPainter {
public:
    static bool paint(PaintJob& job);

private:
    static void hull(PaintJob& j, bool small);
    static void head(PaintJob& j, int level);
    static void body(PaintJob& j, int level);
    static void booster(PaintJob& j, int level);
    static void iron(PaintJob& j, bool docked);
    static void shield(PaintJob& j);
    static void turret(PaintJob& j);
    static void flash(PaintJob& j);
};

}  // namespace assetgen
