#include "tools/assetgen/ShipPainter.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Palette.h"

#include <cmath>

namespace assetgen {

namespace {

using shapes::Pt;

const Color kHullWhite = Color::rgb(242, 246, 248);
const Color kHullShade = Color::rgb(206, 218, 224);
const Color kGlass = Color::rgb(0, 148, 255);
const Color kSteel = Color::rgb(84, 92, 104);

// A polygon mirrored about the picture's vertical centre line, given by its left half.
std::vector<Pt> mirrored(float w, std::vector<Pt> left) {
    std::vector<Pt> all = left;
    for (auto it = left.rbegin(); it != left.rend(); ++it) all.push_back({w - it->x, it->y});
    return all;
}

void glass(Canvas& c, float cx, float cy, float rx, float ry) {
    c.ellipse(cx, cy, rx, ry, palette::kInk);
    c.ellipse(cx, cy, rx - 3.f, ry - 3.f, kGlass);
    c.ellipse(cx - rx * 0.3f, cy - ry * 0.35f, rx * 0.3f, ry * 0.22f, Color::white(0.75f));
}

}  // namespace

bool ShipPainter::paint(PaintJob& job) {
    const std::string& k = job.look.keyword();
    if (k == "ship") {
        std::string part = job.look.text("part");
        int level = job.look.integer("level", 1);
        if (part == "hull") hull(job, false);
        else if (part == "small") hull(job, true);
        else if (part == "head") head(job, level);
        else if (part == "body") body(job, level);
        else if (part == "booster") booster(job, level);
        else if (part == "iron") iron(job, true);
        else if (part == "frame") iron(job, false);
        else job.error = "unknown ship part \"" + part + "\"";
        return true;
    }
    if (k == "shield") return shield(job), true;
    if (k == "turret") return turret(job), true;
    if (k == "flash") return flash(job), true;
    return false;
}

// The bare hull: a fuselage with swept wings and a glass canopy. Parts bought in the upgrade
// scene cover its nose, middle and tail. Shown at a fifth of its size in battle, it needs a heavy
// dark outline and slate wings to stand off the pale floor, and it carries the deadly core as a
// bright disc exactly as wide as the hit circle (a third of the smaller side, at its centre).
void ShipPainter::hull(PaintJob& j, bool small) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h, cx = w * 0.5f;
    float sx = w / 200.f, sy = h / 280.f;
    auto P = [&](float x, float y) { return Pt{x * sx, y * sy}; };
    Color outline = palette::kInk;
    float line = small ? 3.f : 9.f;
    const Color wing = Color::rgb(120, 150, 164), wingShade = Color::rgb(88, 116, 130);
    std::vector<Pt> wings = mirrored(w, {P(100, 92), P(6, 196), P(6, 228), P(78, 210)});
    draw::outlinedShaded(c, 0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, wings); }, wing, wingShade,
                         outline, line);
    std::vector<Pt> fins = mirrored(w, {P(74, 222), P(40, 272), P(76, 262)});
    c.polygon({fins[0], fins[1], fins[2]}, outline);
    c.polygon({fins[3], fins[4], fins[5]}, outline);
    draw::outlinedShaded(
        c, 0, 0, w, h,
        [&](float x, float y) { return shapes::roundRect(x, y, 66 * sx, 14 * sy, 134 * sx, 264 * sy, 34 * sx); },
        kHullWhite, kHullShade, outline, line);
    c.roundRect(cx - 14 * sx, 250 * sy, cx + 14 * sx, 266 * sy, 6 * sx, Color::rgb(255, 170, 50));
    if (small) {
        glass(c, cx, 92 * sy, 20 * sx, 34 * sy);
        return;
    }
    // the core: a white heart in a cyan glow, rimmed where the hit circle ends
    float core = std::min(w, h) / 3.f, cy = h * 0.5f;
    c.radialCircle(cx, cy, core, Color::white(), Color::rgb(150, 230, 255));
    c.ring(cx, cy, core - 3.f, 6.f, Color::rgb(0, 148, 255));
    c.circle(cx, cy, core * 0.45f, Color::white());
    glass(c, cx, 44 * sy, 16 * sx, 26 * sy);
}

// The nose part: a cone in the level's colour, gaining cannons, a crest and gold trim as it
// rises. The game hangs it from its top edge, 25 px above the hull.
void ShipPainter::head(PaintJob& j, int level) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h, cx = w * 0.5f;
    Color tone = palette::partLevel(level), dark = tone.shade(0.55f);
    if (level >= 2) {
        float gw = level >= 3 ? 16.f : 12.f;
        for (float side : {-1.f, 1.f}) {
            float x = cx + side * (w * 0.5f - gw * 0.5f - 3.f);
            draw::outlined(
                c, 0, 0, w, h,
                [=](float px, float py) {
                    return shapes::roundRect(px, py, x - gw * 0.5f, h * 0.3f, x + gw * 0.5f, h * 0.92f, gw * 0.4f);
                },
                Color::grey(200), dark, 3.f);
        }
    }
    if (level >= 4) c.polygon({{cx, 2.f}, {cx + 8.f, h * 0.4f}, {cx - 8.f, h * 0.4f}}, dark);
    std::vector<Pt> cone = {{cx, h * 0.08f}, {cx + w * 0.33f, h * 0.62f}, {cx + w * 0.3f, h - 4.f},
                            {cx - w * 0.3f, h - 4.f}, {cx - w * 0.33f, h * 0.62f}};
    draw::outlinedShaded(c, 0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, cone) + 4.f; },
                         tone.shade(1.35f), tone, dark, 4.f);
    if (level >= 5) {
        c.line({cx - w * 0.26f, h * 0.72f}, {cx + w * 0.26f, h * 0.72f}, 5.f, Color::rgb(255, 214, 60));
        c.line({cx - w * 0.27f, h * 0.84f}, {cx + w * 0.27f, h * 0.84f}, 5.f, Color::rgb(255, 214, 60));
    }
    glass(c, cx, h * 0.6f, w * 0.11f, h * 0.13f);
}

// The middle part: armour over the fuselage and plates over the wings, wider and with wing-tip
// pods at higher levels. The guided-missile weapon also flies it on its own.
void ShipPainter::body(PaintJob& j, int level) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h, cx = w * 0.5f;
    Color tone = palette::partLevel(level), dark = tone.shade(0.55f);
    float reach = 0.34f + 0.03f * std::min(level, 5);
    std::vector<Pt> plates = mirrored(w, {{cx - w * 0.1f, h * 0.3f}, {cx - w * reach, h * 0.62f},
                                          {cx - w * reach, h * 0.8f}, {cx - w * 0.1f, h * 0.7f}});
    draw::outlinedShaded(c, 0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, plates) + 3.f; },
                         tone.shade(1.3f), tone, dark, 4.f);
    if (level >= 3) {
        for (float side : {-1.f, 1.f}) {
            float x = cx + side * w * (reach - 0.02f);
            draw::outlined(
                c, 0, 0, w, h,
                [=](float px, float py) {
                    return shapes::roundRect(px, py, x - 7.f, h * 0.45f, x + 7.f, h * 0.88f, 6.f);
                },
                Color::grey(210), dark, 3.f);
        }
    }
    draw::outlinedShaded(
        c, 0, 0, w, h,
        [&](float x, float y) {
            return shapes::roundRect(x, y, cx - w * 0.2f, h * 0.08f, cx + w * 0.2f, h * 0.94f, w * 0.16f);
        },
        tone.shade(1.45f), tone.shade(1.1f), dark, 4.f);
    for (int k = 0; k < std::min(level, 5); ++k) {
        float y = h * (0.3f + 0.12f * k);
        c.line({cx - w * 0.1f, y}, {cx + w * 0.1f, y}, 4.f, dark.withAlpha(0.7f));
    }
    if (level >= 6) c.circle(cx, h * 0.5f, w * 0.08f, palette::kAlert);
}

// The tail part: engine nozzles with their flames, one more nozzle every other level.
void ShipPainter::booster(PaintJob& j, int level) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h, cx = w * 0.5f;
    Color tone = palette::partLevel(level), dark = tone.shade(0.55f);
    int nozzles = level <= 1 ? 1 : level <= 3 ? 2 : 3;
    float nw = (level == 3 || level == 5) ? w * 0.24f : w * 0.2f;
    float gap = w * 0.28f;
    if (level >= 3) {
        float span = (nozzles - 1) * 0.5f * gap + nw * 0.6f;
        draw::outlined(
            c, 0, 0, w, h,
            [=](float px, float py) { return shapes::roundRect(px, py, cx - span, 2.f, cx + span, h * 0.2f, 8.f); },
            tone, dark, 3.f);
    }
    for (int i = 0; i < nozzles; ++i) {
        float x = cx + (i - (nozzles - 1) * 0.5f) * gap;
        c.fillWith(
            0, 0, w, h,
            [=](float px, float py) { return shapes::ellipse(px, py, x, h * 0.78f, nw * 0.45f, h * 0.22f); },
            [=](float, float py) {
                float t = std::clamp((py - h * 0.56f) / (h * 0.44f), 0.f, 1.f);
                return Color::rgb(255, 240, 180).mix(Color::rgb(255, 120, 30), t).withAlpha(1.f - t * 0.8f);
            });
        std::vector<Pt> bell = {{x - nw * 0.35f, h * 0.08f}, {x + nw * 0.35f, h * 0.08f}, {x + nw * 0.5f, h * 0.6f},
                                {x - nw * 0.5f, h * 0.6f}};
        draw::outlinedShaded(c, 0, 0, w, h, [&](float px, float py) { return shapes::polygon(px, py, bell) + 3.f; },
                             Color::grey(150), kSteel, palette::kInk, 3.f);
        c.line({x - nw * 0.38f, h * 0.3f}, {x + nw * 0.38f, h * 0.3f}, 6.f, tone);
    }
}

// The iron frame: armour in steel with red plates and a yellow visor that covers the whole ship.
// Before it docks it flies in open, the chest still hollow.
void ShipPainter::iron(PaintJob& j, bool docked) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h, cx = w * 0.5f;
    Color steel = Color::rgb(120, 128, 142), red = Color::rgb(200, 40, 44);
    for (float side : {-1.f, 1.f}) {
        float x = cx + side * w * 0.33f;
        draw::outlined(
            c, 0, 0, w, h, [=](float px, float py) { return shapes::circle(px, py, x, h * 0.36f, w * 0.15f); }, red,
            palette::kInk, 4.f);
        draw::outlined(
            c, 0, 0, w, h,
            [=](float px, float py) {
                return shapes::roundRect(px, py, x - w * 0.07f, h * 0.4f, x + w * 0.07f, h * 0.8f, 10.f);
            },
            steel, palette::kInk, 4.f);
    }
    std::vector<Pt> chest = mirrored(w, {{cx - w * 0.08f, h * 0.16f}, {cx - w * 0.26f, h * 0.3f},
                                         {cx - w * 0.22f, h * 0.78f}, {cx - w * 0.1f, h * 0.94f}});
    draw::outlinedShaded(c, 0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, chest) + 4.f; },
                         steel.shade(1.35f), steel, palette::kInk, 5.f);
    draw::outlined(
        c, 0, 0, w, h,
        [=](float x, float y) {
            return shapes::roundRect(x, y, cx - w * 0.13f, h * 0.02f, cx + w * 0.13f, h * 0.2f, 18.f);
        },
        red, palette::kInk, 4.f);
    c.roundRect(cx - w * 0.1f, h * 0.09f, cx + w * 0.1f, h * 0.13f, 4.f, Color::rgb(255, 220, 60));
    if (docked) {
        c.circle(cx, h * 0.48f, w * 0.08f, palette::kInk);
        c.circle(cx, h * 0.48f, w * 0.06f, Color::rgb(140, 220, 255));
    } else {
        c.erase(0, 0, w, h, [=](float x, float y) {
            return shapes::roundRect(x, y, cx - w * 0.12f, h * 0.34f, cx + w * 0.12f, h * 0.7f, 16.f);
        });
    }
}

// The shield bubble; three frames let its shine travel round.
void ShipPainter::shield(PaintJob& j) {
    Canvas& c = j.canvas;
    int n = j.look.integer("n", 1);
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f - 1.f;
    Color cyan = Color::rgb(80, 200, 255);
    c.fillWith(0, 0, j.w, j.h, [=](float x, float y) { return shapes::circle(x, y, cx, cy, r); },
               [=](float x, float y) {
                   float t = shapes::length(x - cx, y - cy) / r;
                   return cyan.withAlpha(0.1f + 0.3f * t * t);
               });
    c.ring(cx, cy, r - 2.f, 3.f, cyan.shade(0.85f));
    float a0 = -2.4f + 0.7f * (n - 1);
    c.fill(
        0, 0, j.w, j.h, [=](float x, float y) { return shapes::arc(x, y, cx, cy, r * 0.74f, r * 0.1f, a0, a0 + 0.9f); },
        Color::white(0.85f));
}

// The turret's pieces: a dome over the hull, legs at its feet and the long barrel on its nose.
void ShipPainter::turret(PaintJob& j) {
    Canvas& c = j.canvas;
    std::string part = j.look.text("part");
    float w = j.w, h = j.h, cx = w * 0.5f;
    if (part == "base") {
        float r = std::min(w, h) * 0.5f - 1.f;
        c.circle(cx, h * 0.5f, r, palette::kInk);
        c.radialCircle(cx, h * 0.5f, r - 4.f, Color::grey(170), kSteel, -0.2f, -0.2f);
        c.ring(cx, h * 0.5f, r * 0.55f, 3.f, palette::kInk);
        c.circle(cx, h * 0.5f, r * 0.2f, palette::kAlert);
    } else if (part == "leg") {
        std::vector<Pt> strut = {{2.f, 2.f}, {w - 2.f, 2.f}, {w * 0.7f, h - 2.f}, {w * 0.3f, h - 2.f}};
        draw::outlined(c, 0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, strut); }, Color::grey(160),
                       palette::kInk, 3.f);
    } else if (part == "barrel") {
        draw::outlined(
            c, 0, 0, w, h,
            [=](float x, float y) {
                return shapes::roundRect(x, y, cx - w * 0.25f, 2.f, cx + w * 0.25f, h - 2.f, 4.f);
            },
            Color::grey(150), palette::kInk, 3.f);
        draw::outlined(c, 0, 0, w, h,
                       [=](float x, float y) { return shapes::roundRect(x, y, 2.f, h * 0.8f, w - 2.f, h - 2.f, 6.f); },
                       kSteel, palette::kInk, 3.f);
        for (int k = 1; k <= 3; ++k)
            c.line({cx - w * 0.22f, h * 0.18f * k}, {cx + w * 0.22f, h * 0.18f * k}, 4.f, palette::kInk);
        c.roundRect(cx - w * 0.34f, 1.f, cx + w * 0.34f, 10.f, 3.f, palette::kInk);
    } else {
        j.error = "unknown turret part \"" + part + "\"";
    }
}

// The muzzle flash at the barrel's end, two frames.
void ShipPainter::flash(PaintJob& j) {
    Canvas& c = j.canvas;
    int n = j.look.integer("n", 1);
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f - 1.f;
    float s = n == 1 ? 1.f : 0.7f;
    c.polygon(shapes::regular(cx, cy, r * s, 6, n * 0.26f, 0.4f), Color::rgb(255, 190, 40));
    c.polygon(shapes::regular(cx, cy, r * s * 0.6f, 6, n * 0.26f + 0.5f, 0.45f), Color::rgb(255, 250, 200));
}

}  // namespace assetgen
