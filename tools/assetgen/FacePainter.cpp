/*
 * Paints a speech bubble with a mood face and an optional word. paint builds the bubble's outline,
 * then either centres the face or puts it on the left with the text beside it; an item number
 * swaps the large face for that item's tile with a small face on its corner. face draws skin,
 * eyes, brows, mouth and drop in that order, so the features land on top of the skin. Its measures
 * are mostly fractions of the radius, which lets the same code serve both sizes.
 */
#include "tools/assetgen/FacePainter.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/ItemPainter.h"
#include "tools/assetgen/Palette.h"

#include <cmath>

namespace assetgen {

namespace {

using shapes::Pt;
constexpr float kPi = 3.14159265f;

// The parts overlap, so the colour should be opaque or the overlaps would show. The heart reaches
// 1.05 s to each side, 0.75 s up and 1.1 s down from (cx, cy).
void heart(Canvas& c, float cx, float cy, float s, Color color) {
    c.circle(cx - s * 0.5f, cy - s * 0.2f, s * 0.55f, color);
    c.circle(cx + s * 0.5f, cy - s * 0.2f, s * 0.55f, color);
    c.polygon({{cx - s * 1.02f, cy}, {cx + s * 1.02f, cy}, {cx, cy + s * 1.1f}}, color);
}

}  // namespace

bool FacePainter::paint(PaintJob& job) {
    if (job.look.keyword() != "face") return false;
    Canvas& c = job.canvas;
    // The bottom 18% is kept for the tail: a height of 100 leaves a body 82 high, and the content
    // is centred in that body.
    float w = job.w, h = job.h, tail = h * 0.18f, bh = h - tail;
    bool tailRight = job.look.text("tail", "left") == "right";
    // The smaller of two distances joins box and tail into one shape, so the outline runs round
    // both without crossing the join. The tail's base sits 12 pixels up inside the body to leave
    // no gap. For w = 200 and a left tail, the base runs from x = 26 to 66 and the tip is at x =
    // 2.
    auto bubble = [=](float x, float y) {
        float box = shapes::roundRect(x, y, 2, 2, w - 2, bh, bh * 0.3f);
        float tx = tailRight ? w - 2.f : 2.f, in = tailRight ? -1.f : 1.f;
        std::vector<Pt> t = {{tx + in * w * 0.12f, bh - 12.f}, {tx + in * w * 0.32f, bh - 12.f}, {tx, h - 2.f}};
        return std::min(box, shapes::polygon(x, y, t));
    };
    draw::outlined(c, 0, 0, w, h, bubble, Color::white(), palette::kLabel, 4.f);
    std::string word = job.look.text("word");
    std::string mood = job.look.text("mood", "happy");
    if (word.empty()) {
        face(c, w * 0.5f, bh * 0.5f, bh * 0.36f, mood);
    } else {
        float r = bh * 0.33f;
        // Zero, the default, means no item.
        if (int item = job.look.integer("item", 0); item > 0) {
            // the item's own tile, the mood on a small face at its corner
            r = bh * 0.36f;
            ItemPainter::tile(c, item, 12.f + r, bh * 0.5f, 2.f * r);
            face(c, 12.f + 1.75f * r, bh * 0.5f + 0.72f * r, r * 0.42f, mood);
        } else {
            face(c, 14.f + r, bh * 0.5f, r, mood);
        }
        // Text starts 12 pixels after the large face, whose right edge is at 14 + 2r. With w = 300
        // and r = 33, left is 92 and the text is centred at 191 with a width limit of 194.
        float left = 26.f + 2.f * r;
        job.text.drawCentred(c, job.look.lines("word"), (left + w - 10.f) * 0.5f, bh * 0.5f, bh * 0.3f, w - left - 14.f,
                             bh * 0.8f, palette::kLabel);
    }
    return true;
}

// A round yellow face; the mood sets the eyes and the mouth.
void FacePainter::face(Canvas& c, float cx, float cy, float r, const std::string& mood) {
    // A mood not named in any branch ends up with yellow skin, round eyes and a smile.
    Color skin = mood == "angry" ? Color::rgb(255, 140, 90) : mood == "sad" ? Color::rgb(170, 210, 240)
                                                                            : Color::rgb(255, 212, 72);
    Color ink = palette::kInk;
    // The lit disc on top is 3 pixels smaller, so this darker one shows as a rim of constant width
    // at any radius.
    c.circle(cx, cy, r, skin.shade(0.62f));
    c.radialCircle(cx, cy, r - 3.f, skin.shade(1.25f), skin, -0.25f, -0.3f);
    float ex = r * 0.36f, ey = cy - r * 0.18f, er = r * 0.13f, lw = r * 0.1f;
    auto arcAt = [&](float x, float y, float rr, float a0, float a1) {
        c.fill(
            cx - r, cy - r, cx + r, cy + r,
            [=](float px, float py) { return shapes::arc(px, py, x, y, rr, lw, a0, a1); }, ink);
    };
    // eyes
    if (mood == "cool") {
        // The lenses stop 0.08 r short of the middle on each side, and the line bridges that gap.
        c.roundRect(cx - r * 0.7f, ey - er * 1.3f, cx - r * 0.08f, ey + er * 1.3f, er, ink);
        c.roundRect(cx + r * 0.08f, ey - er * 1.3f, cx + r * 0.7f, ey + er * 1.3f, er, ink);
        c.line({cx - r * 0.1f, ey - er * 0.6f}, {cx + r * 0.1f, ey - er * 0.6f}, lw, ink);
    } else if (mood == "love") {
        heart(c, cx - ex, ey, er * 1.1f, palette::kAlert);
        heart(c, cx + ex, ey, er * 1.1f, palette::kAlert);
    } else if (mood == "dizzy") {
        for (float s : {-1.f, 1.f}) {
            float x = cx + s * ex;
            c.line({x - er, ey - er}, {x + er, ey + er}, lw, ink);
            c.line({x - er, ey + er}, {x + er, ey - er}, lw, ink);
        }
    } else if (mood == "grin" || mood == "happy") {
        arcAt(cx - ex, ey + er * 0.6f, er * 1.1f, kPi + 0.3f, 2.f * kPi - 0.3f);
        arcAt(cx + ex, ey + er * 0.6f, er * 1.1f, kPi + 0.3f, 2.f * kPi - 0.3f);
    } else if (mood == "wink") {
        c.circle(cx - ex, ey, er, ink);
        arcAt(cx + ex, ey + er * 0.6f, er * 1.1f, kPi + 0.3f, 2.f * kPi - 0.3f);
    } else {
        // Sad, angry and sweat share these plain round eyes with wow, which only enlarges them.
        c.circle(cx - ex, ey, er * (mood == "wow" ? 1.3f : 1.f), ink);
        c.circle(cx + ex, ey, er * (mood == "wow" ? 1.3f : 1.f), ink);
    }
    if (mood == "angry") {
        // Each brow is higher at its outer end and drops towards the nose.
        c.line({cx - ex - er * 1.4f, ey - er * 2.2f}, {cx - ex + er * 1.4f, ey - er * 1.1f}, lw, ink);
        c.line({cx + ex + er * 1.4f, ey - er * 2.2f}, {cx + ex - er * 1.4f, ey - er * 1.1f}, lw, ink);
    }
    // mouth
    float my = cy + r * 0.3f;
    if (mood == "sad" || mood == "angry") {
        arcAt(cx, my + r * 0.28f, r * 0.32f, kPi + 0.6f, 2.f * kPi - 0.6f);
    } else if (mood == "wow" || mood == "dizzy") {
        c.ellipse(cx, my, r * 0.16f, r * 0.2f, ink);
    } else if (mood == "grin") {
        // The larger of two distances keeps only what is inside both: the disc, and the half below
        // its centre line, which makes an open mouth with a flat top.
        c.fill(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) {
            return std::max(shapes::circle(x, y, cx, my - r * 0.1f, r * 0.4f), (my - r * 0.1f) - y);
        }, ink);
        // The tongue is cut by a disc 0.05 r smaller than the mouth, so a dark edge remains
        // beneath it.
        c.fill(
            cx - r, cy - r, cx + r, cy + r,
            [=](float x, float y) {
                return std::max(shapes::circle(x, y, cx, my + r * 0.12f, r * 0.2f),
                                shapes::circle(x, y, cx, my - r * 0.1f, r * 0.35f));
            },
            palette::kAlert);
    } else {
        arcAt(cx, my - r * 0.15f, r * 0.38f, 0.5f, kPi - 0.5f);
    }
    if (mood == "sweat" || mood == "sad") {
        c.circle(cx + r * 0.72f, cy - r * 0.2f, r * 0.12f, Color::rgb(90, 170, 240));
        c.polygon({{cx + r * 0.62f, cy - r * 0.24f},
                   {cx + r * 0.82f, cy - r * 0.24f},
                   {cx + r * 0.72f, cy - r * 0.48f}},
                  Color::rgb(90, 170, 240));
    }
}

}  // namespace assetgen
