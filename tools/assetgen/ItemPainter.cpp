/*
 * Paints the square item tiles and the art on them. paint checks the look and its number, then
 * tile draws the rim, shaded face and gloss, has pictogram fill a separate transparent canvas, and
 * lays the result over its own shadow. family gives the tile its colour and also colours details
 * that should look cut through the white art. shopGlyph picks its picture by name and builds one
 * of them from whole tiles. Nearly all measures are fractions of the side, so the art scales with
 * it, and later shapes cover earlier ones.
 */
#include "tools/assetgen/ItemPainter.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Palette.h"

#include <cmath>

namespace assetgen {

namespace {

using shapes::Pt;
constexpr float kPi = 3.14159265f;

const Color kWhite = Color::white();
const Color kGold = Color::rgb(255, 196, 40);
const Color kFlame = Color::rgb(255, 120, 30);
const Color kDeep = Color::rgb(40, 30, 60);

// The ship as the boost pictograms draw it, nose up: head, middle and booster in turn, each in
// white or, when boosted, in gold.
void boostShip(Canvas& g, float m, float u, bool head, bool middle, bool back) {
    // m serves as both the x and the y of the ship's middle, so changing it moves the drawing
    // diagonally.
    g.polygon({{m, m - 38 * u}, {m + 15 * u, m - 12 * u}, {m - 15 * u, m - 12 * u}}, head ? kGold : kWhite);
    g.roundRect(m - 18 * u, m - 8 * u, m + 18 * u, m + 14 * u, 5 * u, middle ? kGold : kWhite);
    g.polygon({{m - 13 * u, m + 18 * u}, {m + 13 * u, m + 18 * u}, {m + 20 * u, m + 32 * u}, {m - 20 * u, m + 32 * u}},
              back ? kGold : kWhite);
    // The flame appears only with a boosted booster, so it is a second sign beside the gold.
    if (back) g.polygon({{m - 9 * u, m + 34 * u}, {m + 9 * u, m + 34 * u}, {m, m + 46 * u}}, kFlame);
    // the "more" arrow beside the ship
    g.polygon({{m + 34 * u, m - 30 * u}, {m + 44 * u, m - 16 * u}, {m + 24 * u, m - 16 * u}}, kGold);
    // The shaft starts 1 u inside the arrowhead, which hides the seam, and is centred under its
    // tip at m + 34 u.
    g.roundRect(m + 30.5f * u, m - 17 * u, m + 37.5f * u, m + 2 * u, 2 * u, kGold);
}

}  // namespace

bool ItemPainter::paint(PaintJob& job) {
    // False means the look belongs to some other painter, and nothing has been drawn.
    if (job.look.keyword() != "icon") return false;
    int kind = job.look.integer("n", 1);
    // An unknown number still returns true, because the look was recognised; the failure is
    // reported through job.error and the canvas stays untouched.
    if (kind < 1 || kind > kKinds) {
        job.error = "no item kind " + std::to_string(kind);
        return true;
    }
    // Taking 2 pixels off the side leaves a margin of 1 pixel all round: a 64 × 64 picture gets a
    // tile of 62 centred at 32.
    tile(job.canvas, kind, job.w * 0.5f, job.h * 0.5f, std::min(job.w, job.h) - 2.f);
    return true;
}

Color ItemPainter::family(int kind) {
    // Numbers not listed take the last colour, so a new kind needs a case here only if it belongs
    // to another group.
    switch (kind) {
        case 1: return Color::rgb(236, 150, 0);                                        // coins
        case 2: case 5: case 11: case 13: case 15: return Color::rgb(0, 140, 156);     // protection
        case 12: case 16: case 17: case 18: case 19: return Color::rgb(44, 150, 84);   // helpers, boosts
        default: return Color::rgb(118, 70, 196);                                      // weapons
    }
}

void ItemPainter::tile(Canvas& c, int kind, float cx, float cy, float side) {
    const Color base = family(kind);
    // The rim never gets thinner than 2 pixels: a side of 100 gives 4.5, while a side of 20 would
    // give 0.9 and is raised to 2.
    const float h = side * 0.5f, corner = side * 0.18f, rim = std::max(2.f, side * 0.045f);
    const float x0 = cx - h, y0 = cy - h, x1 = cx + h, y1 = cy + h;
    auto box = [=](float x, float y) { return shapes::roundRect(x, y, x0, y0, x1, y1, corner); };
    // the light rim, then the face shading from a lit top to the family's colour, with a soft
    // glow behind the pictogram
    c.fill(x0, y0, x1, y1, box, Color::rgb(250, 252, 255));
    // Adding rim to the distance shrinks the box, so the light shape beneath stays visible as a
    // border. The glow fades with the square of the distance: at the middle the colour moves 45%
    // towards the brighter shade, and at h from the centre it no longer changes.
    c.fillWith(x0, y0, x1, y1, [&](float x, float y) { return box(x, y) + rim; }, [=](float x, float y) {
        float t = std::clamp((y - y0) / side, 0.f, 1.f);
        Color face = base.shade(1.25f).mix(base.shade(0.78f), t);
        float d = shapes::length(x - cx, y - cy) / h;
        return face.mix(base.shade(1.5f), 0.45f * std::max(0.f, 1.f - d) * std::max(0.f, 1.f - d));
    });
    // The gloss is the overlap of a box inset a further 3% and the region above 30% of the tile's
    // height, which gives it rounded top corners and a straight lower edge.
    c.fill(
        x0, y0, x1, y1,
        [&](float x, float y) { return std::max(box(x, y) + rim + side * 0.03f, y - (y0 + side * 0.3f)); },
        Color::white(0.16f));
    // the pictogram, with a soft shadow under it so it stands off the face
    int gs = static_cast<int>(std::lround(side * 0.78f));
    // The art needs its own canvas for two reasons: its alpha is reused as the shadow's shape, and
    // an erase inside pictogram then removes only the art and not the tile behind it.
    Canvas glyph(gs, gs);
    pictogram(glyph, kind, static_cast<float>(gs));
    // Canvases are placed at whole pixels. A side of 100 centred at 50 gives art 78 wide starting
    // at 11.
    int gx = static_cast<int>(std::lround(cx - gs * 0.5f)), gy = static_cast<int>(std::lround(cy - gs * 0.5f));
    // At least one pixel, so small tiles keep a shadow: a side of 200 gives 5, and a side of 10
    // would round to 0.
    int drop = std::max(1, static_cast<int>(std::lround(side * 0.025f)));
    // The shadow has to go down before the art, which then hides all but the part that sticks out
    // below.
    c.drawMask(glyph, gx, gy + drop, kDeep.withAlpha(0.45f));
    c.draw(glyph, gx, gy);
}

bool ItemPainter::shopGlyph(Canvas& c, const std::string& name, float cx, float cy, float side) {
    // One u is a hundredth of the side, so the offsets below read as percentages.
    const float u = side / 100.f;
    if (name == "items") {  // six items at once: a fanned stack of tiles
        // Drawn from back to front: the third tile is slightly larger and overlaps the two behind
        // it. Together they reach 44 u to each side.
        tile(c, 8, cx - 16 * u, cy - 10 * u, 56 * u);
        tile(c, 5, cx + 16 * u, cy - 10 * u, 56 * u);
        tile(c, 3, cx, cy + 16 * u, 60 * u);
        return true;
    }
    // Unknown names are turned away before anything is painted, so the caller gets false and an
    // unchanged canvas.
    if (name != "mines" && name != "storm" && name != "door") return false;
    // These are the same values family returns for helpers and weapons, written out again; a
    // change there does not reach this line.
    const Color base = name == "door" ? Color::rgb(44, 150, 84) : Color::rgb(118, 70, 196);
    auto box = [=](float x, float y) {
        return shapes::roundRect(x, y, cx - 46 * u, cy - 46 * u, cx + 46 * u, cy + 46 * u, 16 * u);
    };
    c.fill(cx - 48 * u, cy - 48 * u, cx + 48 * u, cy + 48 * u, box, Color::rgb(250, 252, 255));
    // Shrinking the box by 4 u leaves the light fill as a border, as in tile but without its
    // minimum width.
    c.fill(
        cx - 48 * u, cy - 48 * u, cx + 48 * u, cy + 48 * u, [&](float x, float y) { return box(x, y) + 4 * u; }, base);
    if (name == "mines") {  // a spiked mine with its red light
        // The points reach 34 u and the body only 22 u, so the body must come second to leave just
        // the spikes showing round it.
        c.polygon(shapes::regular(cx, cy + 4 * u, 34 * u, 8, 0.f, 0.72f), kDeep);
        c.circle(cx, cy + 4 * u, 22 * u, Color::rgb(70, 70, 86));
        c.circle(cx, cy + 4 * u, 8 * u, palette::kAlert);
        c.circle(cx - 2 * u, cy + 2 * u, 3 * u, Color::white(0.8f));
    } else if (name == "storm") {  // a whirlwind
        for (int i = 0; i < 4; ++i) {
            // The bars step down 16 u at a time while their half width shrinks from 30 u to 24, 18
            // and 12, forming a funnel that the short slanted stroke below finishes.
            float y = cy - 26 * u + i * 16 * u, half = (30 - i * 6) * u;
            c.line({cx - half, y}, {cx + half, y}, 7 * u, kWhite);
        }
        c.line({cx - 4 * u, cy + 36 * u}, {cx + 6 * u, cy + 30 * u}, 6 * u, kWhite);
    } else {  // the door opening, the way out above it
        // The two leaves leave a gap of 16 u, and the arrow's shaft, 12 u wide, passes through it
        // with 2 u free on each side.
        c.roundRect(cx - 36 * u, cy + 4 * u, cx - 8 * u, cy + 14 * u, 3 * u, kWhite);
        c.roundRect(cx + 8 * u, cy + 4 * u, cx + 36 * u, cy + 14 * u, 3 * u, kWhite);
        c.polygon({{cx, cy - 38 * u}, {cx + 16 * u, cy - 16 * u}, {cx - 16 * u, cy - 16 * u}}, kGold);
        c.roundRect(cx - 6 * u, cy - 18 * u, cx + 6 * u, cy + 30 * u, 3 * u, kGold);
    }
    return true;
}

// The art of each kind, drawn in a square of side s around its middle (unit u = s / 100).
void ItemPainter::pictogram(Canvas& g, int kind, float s) {
    const float m = s * 0.5f, u = s / 100.f;
    // Details in this colour imitate holes in the white art. It is the flat family colour, not the
    // shaded one tile paints, so the match is approximate.
    const Color tileColour = family(kind);
    switch (kind) {
        case 1: {  // coin
            // The darker disc is 4 u larger than the lit one and forms the coin's edge.
            g.circle(m, m, 40 * u, Color::rgb(196, 118, 0));
            g.radialCircle(m, m, 36 * u, Color::rgb(255, 226, 110), kGold, -0.25f, -0.25f);
            g.ring(m, m, 27 * u, 4 * u, Color::rgb(214, 134, 0));
            g.polygon(shapes::regular(m, m, 19 * u, 5, 0.f, 0.45f), kWhite);
            break;
        }
        case 2: {  // stop: everything freezes - a snowflake
            for (int i = 0; i < 3; ++i) {
                // Three strokes through the middle, 60 degrees apart, make six arms; starting at a
                // quarter turn sets one of them upright.
                float a = i * kPi / 3.f + kPi / 2.f;
                Pt p{m + std::cos(a) * 40 * u, m + std::sin(a) * 40 * u},
                    q{m - std::cos(a) * 40 * u, m - std::sin(a) * 40 * u};
                g.line(p, q, 8 * u, kWhite);
                for (float end : {1.f, -1.f}) {
                    Pt at{m + end * std::cos(a) * 24 * u, m + end * std::sin(a) * 24 * u};
                    for (float side : {0.6f, -0.6f}) {
                        // On the opposite arm the direction is turned by half a circle, so the
                        // side branches, 0.6 radians off the arm, point outwards at both ends.
                        float b = a + (end > 0 ? 0.f : kPi) + side;
                        g.line(at, {at.x + std::cos(b) * 14 * u, at.y + std::sin(b) * 14 * u}, 6 * u, kWhite);
                    }
                }
            }
            break;
        }
        case 3: {  // skull bomb
            g.circle(m, m - 6 * u, 32 * u, kWhite);
            // The jaw starts well inside the skull's disc, so the two white shapes merge without a
            // seam.
            g.roundRect(m - 18 * u, m + 10 * u, m + 18 * u, m + 38 * u, 6 * u, kWhite);
            g.circle(m - 13 * u, m - 4 * u, 10 * u, tileColour.shade(0.5f));
            g.circle(m + 13 * u, m - 4 * u, 10 * u, tileColour.shade(0.5f));
            g.polygon({{m, m + 6 * u}, {m + 5 * u, m + 15 * u}, {m - 5 * u, m + 15 * u}}, tileColour.shade(0.5f));
            // Three dark strokes divide the jaw into four teeth.
            for (float x : {-9.f, 0.f, 9.f})
                g.line({m + x * u, m + 26 * u}, {m + x * u, m + 37 * u}, 3.5f * u, tileColour.shade(0.5f));
            break;
        }
        case 4: {  // the charged big missile
            g.polygon({{m - 8 * u, m + 30 * u}, {m + 8 * u, m + 30 * u}, {m, m + 48 * u}}, kFlame);
            g.polygon({{m - 14 * u, m + 6 * u}, {m - 28 * u, m + 30 * u}, {m - 14 * u, m + 26 * u}}, kGold);
            g.polygon({{m + 14 * u, m + 6 * u}, {m + 28 * u, m + 30 * u}, {m + 14 * u, m + 26 * u}}, kGold);
            g.roundRect(m - 14 * u, m - 22 * u, m + 14 * u, m + 30 * u, 5 * u, kWhite);
            // The nose begins 2 u below the top of the body, so no gap can open between them.
            g.polygon({{m - 14 * u, m - 20 * u}, {m + 14 * u, m - 20 * u}, {m, m - 46 * u}}, kWhite);
            g.circle(m, m - 4 * u, 6 * u, tileColour);
            break;
        }
        case 5: {  // shield
            std::vector<Pt> crest = {{m - 32 * u, m - 36 * u},
                                     {m + 32 * u, m - 36 * u},
                                     {m + 32 * u, m},
                                     {m, m + 42 * u},
                                     {m - 32 * u, m}};
            g.polygon(crest, kWhite);
            // The smaller crest in the tile's colour leaves a white border, and the bar drawn
            // after it splits the coloured field in two.
            std::vector<Pt> inner = {{m - 22 * u, m - 27 * u},
                                     {m + 22 * u, m - 27 * u},
                                     {m + 22 * u, m - 3 * u},
                                     {m, m + 28 * u},
                                     {m - 22 * u, m - 3 * u}};
            g.polygon(inner, tileColour);
            g.polygon({{m - 4 * u, m - 27 * u},
                       {m + 4 * u, m - 27 * u},
                       {m + 4 * u, m + 24 * u},
                       {m - 4 * u, m + 24 * u}},
                      kWhite);
            break;
        }
        case 6: {  // multishot: darts that lock on - a target
            g.ring(m, m, 30 * u, 7 * u, kWhite);
            for (int i = 0; i < 4; ++i) {
                float a = i * kPi / 2.f;
                // Each stroke runs from 22 u to 46 u and so crosses the ring, whose radius is 30
                // u.
                g.line({m + std::cos(a) * 22 * u, m + std::sin(a) * 22 * u},
                       {m + std::cos(a) * 46 * u, m + std::sin(a) * 46 * u}, 7 * u, kWhite);
            }
            g.circle(m, m, 9 * u, palette::kAlert);
            break;
        }
        case 7: {  // pac-man eating a bullet
            // The body sits 8 u left of the middle to make room for the bullet on the right.
            float r = 30 * u, cx = m - 8 * u;
            g.circle(cx, m, r, Color::rgb(255, 220, 40));
            // The mouth is a wedge cut out of the disc, so the tile shows through it. The bullet
            // is drawn after the cut and so cannot lose any of its own pixels to it.
            g.erase(cx, m - r, cx + r + 2.f, m + r, [=](float x, float y) {
                return shapes::polygon(x, y, {{cx, m}, {cx + 40 * u, m - 24 * u}, {cx + 40 * u, m + 24 * u}});
            });
            g.circle(cx + 2 * u, m - 16 * u, 5 * u, kDeep);
            g.circle(m + 36 * u, m, 8 * u, kWhite);
            break;
        }
        case 8: {  // spread shot: three arrows fanning out
            for (float a : {-0.42f, 0.f, 0.42f}) {
                // The angle is measured from straight up, so 0 gives (0, -1); the outer arrows
                // lean about 24 degrees either way. Their bases shift slightly against the lean.
                float dx = std::sin(a), dy = -std::cos(a);
                Pt base{m + dx * -6 * u, m + 40 * u}, tip{base.x + dx * 70 * u, base.y + dy * 70 * u};
                // The shaft stops 10 u short of the tip so that its blunt end stays hidden under
                // the arrowhead.
                g.line(base, {tip.x - dx * 10 * u, tip.y - dy * 10 * u}, 7 * u, kWhite);
                // A direction at right angles to the arrow; the barbs lie 20 u back from the tip
                // and 11 u to either side along it.
                float px = -dy, py = dx;
                g.polygon({tip, {tip.x - dx * 20 * u + px * 11 * u, tip.y - dy * 20 * u + py * 11 * u},
                           {tip.x - dx * 20 * u - px * 11 * u, tip.y - dy * 20 * u - py * 11 * u}}, kWhite);
            }
            break;
        }
        case 9: {  // turret machine gun
            g.roundRect(m - 6 * u, m - 44 * u, m + 6 * u, m, 3 * u, kWhite);
            // The bands are 20 u long across a barrel of 12 u, so they stand out on both sides.
            for (float y : {-40.f, -30.f}) g.line({m - 10 * u, m + y * u}, {m + 10 * u, m + y * u}, 3 * u, kGold);
            g.fill(
                0, 0, s, s,
                [=](float x, float y) {
                    return std::max(shapes::circle(x, y, m, m + 16 * u, 26 * u), (m + 16 * u) - y);
                },
                kWhite);
            g.roundRect(m - 38 * u, m + 18 * u, m + 38 * u, m + 32 * u, 4 * u, kWhite);
            g.line({m - 24 * u, m + 32 * u}, {m - 32 * u, m + 44 * u}, 6 * u, kWhite);
            g.line({m + 24 * u, m + 32 * u}, {m + 32 * u, m + 44 * u}, 6 * u, kWhite);
            break;
        }
        case 10: {  // fire
            // Joins a disc and a pointed triangle into one drop. The triangle's base corners, at
            // 0.96 r across and 0.3 r up, lie almost exactly on the disc's rim, so the sides run
            // on from the curve. `top` is the height of the tip above the middle of the square,
            // not above the disc.
            auto flame = [&](float r, float top, Color colour) {
                g.fill(0, 0, s, s, [=](float x, float y) {
                    float drop = shapes::circle(x, y, m, m + 14 * u, r);
                    float tip = shapes::polygon(x, y,
                                                {{m - r * 0.96f, m + 14 * u - r * 0.3f},
                                                 {m + r * 0.96f, m + 14 * u - r * 0.3f},
                                                 {m + 4 * u, m - top}});
                    return std::min(drop, tip);
                }, colour);
            };
            // Largest first, since each smaller flame is painted inside the one before.
            flame(30 * u, 46 * u, kFlame);
            flame(19 * u, 22 * u, kGold);
            flame(9 * u, 2 * u, kWhite);
            break;
        }
        case 11: {  // slow-down: an hourglass
            g.roundRect(m - 32 * u, m - 44 * u, m + 32 * u, m - 36 * u, 3 * u, kWhite);
            g.roundRect(m - 32 * u, m + 36 * u, m + 32 * u, m + 44 * u, 3 * u, kWhite);
            // One outline makes both bulbs: it narrows to 8 u at the middle and widens again to
            // the same 52 u below.
            g.polygon({{m - 26 * u, m - 36 * u}, {m + 26 * u, m - 36 * u}, {m + 4 * u, m}, {m + 26 * u, m + 36 * u},
                       {m - 26 * u, m + 36 * u}, {m - 4 * u, m}}, kWhite);
            g.polygon({{m - 16 * u, m - 28 * u}, {m + 16 * u, m - 28 * u}, {m, m - 6 * u}}, tileColour);
            g.polygon({{m, m + 14 * u}, {m + 18 * u, m + 30 * u}, {m - 18 * u, m + 30 * u}}, kGold);
            break;
        }
        case 12: {  // call Zelbrin: the helper ship flies in
            // Hull and wings are two white shapes centred 8 u right of the middle, which leaves
            // the left side for the speed lines.
            g.polygon({{m + 8 * u, m - 40 * u},
                       {m + 26 * u, m + 20 * u},
                       {m + 8 * u, m + 10 * u},
                       {m - 10 * u, m + 20 * u}},
                      kWhite);
            g.polygon({{m + 8 * u, m - 10 * u},
                       {m + 40 * u, m + 26 * u},
                       {m + 8 * u, m + 18 * u},
                       {m - 24 * u, m + 26 * u}},
                      kWhite);
            g.circle(m + 8 * u, m - 12 * u, 6 * u, tileColour);
            // Each line starts 6 u further right and 16 u lower than the one above, and all are 22
            // u long.
            for (float k : {0.f, 1.f, 2.f})
                g.line({m - 44 * u + k * 6 * u, m - 10 * u + k * 16 * u},
                       {m - 22 * u + k * 6 * u, m - 10 * u + k * 16 * u}, 5 * u, kGold);
            break;
        }
        case 13: {  // knives circling the ship
            g.ring(m, m, 12 * u, 5 * u, kWhite);
            for (int i = 0; i < 5; ++i) {
                float a = i * 2.f * kPi / 5.f;
                float ca = std::cos(a), sa = std::sin(a);
                Pt in{m + ca * 20 * u, m + sa * 20 * u}, out{m + ca * 46 * u, m + sa * 46 * u};
                float px = -sa, py = ca;
                // The shoulder is on one side only, 8 u across and 10 u out, so all five blades
                // lean the same way round and suggest turning.
                g.polygon({in, {in.x + px * 8 * u + ca * 10 * u, in.y + py * 8 * u + sa * 10 * u}, out}, kWhite);
            }
            break;
        }
        case 14: {  // swiper: a blade of light wiping across
            // The streaks end 4 u earlier with each row down, and the blade to their right is
            // drawn after them.
            for (float k : {0.f, 1.f, 2.f, 3.f})
                g.line({m - 44 * u, m - 30 * u + k * 20 * u}, {m - 4 * u - k * 4 * u, m - 30 * u + k * 20 * u}, 5 * u,
                       Color::white(0.75f));
            g.roundRect(m + 2 * u, m - 46 * u, m + 20 * u, m + 46 * u, 9 * u, kWhite);
            g.polygon({{m + 20 * u, m - 30 * u}, {m + 40 * u, m}, {m + 20 * u, m + 30 * u}}, kGold);
            break;
        }
        case 15: {  // black hole
            for (int i = 0; i < 3; ++i) {
                // Three arms a third of a turn apart. An inner arc covers 1.7 of the 2.09 radians
                // available, which leaves a gap before the next, and the outer arc starts 0.6
                // later to give a swirl.
                float a0 = i * 2.f * kPi / 3.f;
                g.fill(
                    0, 0, s, s, [=](float x, float y) { return shapes::arc(x, y, m, m, 26 * u, 8 * u, a0, a0 + 1.7f); },
                    kWhite);
                g.fill(
                    0, 0, s, s,
                    [=](float x, float y) { return shapes::arc(x, y, m, m, 40 * u, 5 * u, a0 + 0.6f, a0 + 1.9f); },
                    Color::white(0.8f));
            }
            // The dark core is painted before its violet ring, which would otherwise lose its
            // inner half.
            g.circle(m, m, 15 * u, kDeep);
            g.ring(m, m, 15 * u, 3 * u, Color::rgb(190, 140, 255));
            break;
        }
        // The shift of 6 u applies to both axes and balances the arrow on the right: the drawing
        // then reaches 38 u right of the true middle and 44 u above it.
        case 16: boostShip(g, m - 6 * u, u, true, false, false); break;
        case 17: boostShip(g, m - 6 * u, u, false, true, false); break;
        case 18: boostShip(g, m - 6 * u, u, false, false, true); break;
        case 19: boostShip(g, m - 6 * u, u, true, true, true); break;
        // A kind without art leaves the canvas transparent, so its tile would show only the plain
        // face.
        default: break;
    }
}

}  // namespace assetgen
