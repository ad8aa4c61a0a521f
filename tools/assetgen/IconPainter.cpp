#include "tools/assetgen/IconPainter.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Palette.h"

#include <cmath>
#include <vector>

namespace assetgen {

using shapes::Pt;

bool IconPainter::paint(PaintJob& j) {
    if (j.look.keyword() != "app-icon") return false;
    Canvas& c = j.canvas;
    const float w = j.w, h = j.h, s = std::min(w, h), cx = w * 0.5f, cy = h * 0.5f;

    // The tile: pale, shading down to the menus' floor, with the labels' blue-grey edge.
    const float edge = s * 0.035f, inset = s * 0.03f, corner = s * 0.2f;
    draw::outlinedShaded(
        c, 0, 0, w, h,
        [&](float x, float y) { return shapes::roundRect(x, y, inset, inset, w - inset, h - inset, corner); },
        Color::rgb(246, 249, 250), palette::kMenuBackground.shade(0.92f), palette::kLabel, edge);

    // Ten bullets in a ring, the title's tints in order, each with the dark rim that tells a
    // bullet from the floor.
    const float ring = s * 0.31f, dot = s * 0.055f;
    for (int i = 0; i < 10; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / 10.f - 1.5707963f;
        float x = cx + ring * std::cos(a), y = cy + s * 0.02f + ring * std::sin(a);
        c.circle(x, y, dot, palette::kInk);
        c.radialCircle(x, y, dot - s * 0.012f, palette::kBulletTints[i].shade(1.3f), palette::kBulletTints[i], -0.3f,
                       -0.3f);
    }

    // The ship in the middle, pointing up: swept wings, a long hull, the blue canopy, the flame.
    const float u = s / 256.f;
    auto P = [&](float x, float y) { return Pt{cx + x * u, cy + y * u}; };
    c.polygon({P(0, 18), P(-12, 30), P(0, 62), P(12, 30)}, Color::rgb(255, 170, 50));
    std::vector<Pt> wings = {P(0, -40), P(-50, 22), P(-50, 36), P(-14, 28), P(14, 28), P(50, 36), P(50, 22)};
    draw::outlinedShaded(c, 0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, wings); },
                         Color::white(), Color::grey(205), palette::kLabel, 3.f * u);
    draw::outlinedShaded(
        c, 0, 0, w, h,
        [&](float x, float y) {
            return shapes::roundRect(x, y, cx - 17 * u, cy - 66 * u, cx + 17 * u, cy + 38 * u, 17 * u);
        },
        Color::white(), Color::grey(210), palette::kLabel, 3.f * u);
    c.ellipse(cx, cy - 38 * u, 9 * u, 15 * u, palette::kCharge);
    c.ellipse(cx - 3 * u, cy - 44 * u, 3 * u, 5 * u, Color::white(0.8f));
    return true;
}

}  // namespace assetgen
