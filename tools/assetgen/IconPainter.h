#pragma once

#include "tools/assetgen/PaintJob.h"

namespace assetgen {

// The desktop program's icon: the ship rising through a ring of the title's coloured bullets
// on the menus' pale tile, readable from a launcher's 256 px down to a title bar's 16.
class IconPainter {
public:
    static bool paint(PaintJob& job);  // the look "app-icon"; false for any other
};

}  // namespace assetgen
