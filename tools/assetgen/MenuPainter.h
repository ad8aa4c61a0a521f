#pragma once

#include "tools/assetgen/PaintJob.h"

namespace assetgen {

// The menus' and the battle's furniture: buttons with their word, signs, doors, the border
// frame, full-screen pages, panels, arrows, coins and badges, in the menus' flat
// slate-on-pale style.
class MenuPainter {
public:
    static bool paint(PaintJob& job);

private:
    static void button(PaintJob& j);
    static void sign(PaintJob& j);
    static void door(PaintJob& j);
    static void border(PaintJob& j);
    static void page(PaintJob& j);
    static void splash(PaintJob& j);
    static void logo(PaintJob& j);
    static void panel(PaintJob& j);
    static void arrow(PaintJob& j);
    static void coin(PaintJob& j);
    static void info(PaintJob& j);
    static void badge(PaintJob& j);
    static void stamp(PaintJob& j);
    static void dot(PaintJob& j);
    static void playIcon(PaintJob& j);
    static void leader(PaintJob& j);
    static void shopIcon(PaintJob& j);
};

}  // namespace assetgen
