#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/PaintJob.h"

#include <string>

namespace assetgen {

// The items' pictograms: every kind on a rounded square tile (no bullet is square) with a light
// rim, in the colour of its family (coin gold, weapons violet, protection teal, helpers and boosts
// green), showing what picking it up does. The same tile is painted wherever an item is named:
// its icon on the field and in the lists, the first-time bubble and the emoticons.
class ItemPainter {
public:
    static constexpr int kKinds = 19;

    // True for the "icon" look (icon_1 … icon_19), which is then painted.
    static bool paint(PaintJob& job);
    // The tile of a kind, `side` pixels across, centred at (cx, cy).
    static void tile(Canvas& c, int kind, float cx, float cy, float side);
    // What the in-battle shop sells, in the same language: "items" (a stack of tiles), "mines",
    // "storm" or "door"; false for another name.
    static bool shopGlyph(Canvas& c, const std::string& name, float cx, float cy, float side);

private:
    static Color family(int kind);                             // the tile's colour
    static void pictogram(Canvas& g, int kind, float s);        // white art on a `s` x `s` canvas
};

}  // namespace assetgen
