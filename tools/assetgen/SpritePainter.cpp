#include "tools/assetgen/SpritePainter.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Palette.h"

#include <cmath>
#include <map>

namespace assetgen {

namespace {

using shapes::Pt;
constexpr float kPi = 3.14159265f;

// A soft disc whose opacity falls from `a0` at the centre to nothing at its rim.
void glow(Canvas& c, float cx, float cy, float r, Color color, float a0) {
    c.fillWith(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return shapes::circle(x, y, cx, cy, r); },
               [=](float x, float y) {
                   float t = std::clamp(shapes::length(x - cx, y - cy) / r, 0.f, 1.f);
                   return color.withAlpha(a0 * (1.f - t) * (1.f - t));
               });
}

// A spiky burst: a star whose points reach `r`, in one colour.
void burst(Canvas& c, float cx, float cy, float r, int points, float inner, float turn, Color color) {
    c.polygon(shapes::regular(cx, cy, r, points, turn, inner), color);
}

}  // namespace

bool SpritePainter::paint(PaintJob& job) {
    static const std::map<std::string, void (*)(PaintJob&)> looks = {
        {"bullet", bullet}, {"splat", splash}, {"slash", slash},       {"puff", puff},     {"moon", moon},
        {"aim", aim},       {"smog", smog},     {"skull", skull},       {"stun", stun},     {"blackhole", blackhole},
        {"caution", caution}, {"guide", guide}, {"shell", shell},       {"pulse", pulse},   {"storm", storm},
        {"mine", mine},     {"flame", flame},   {"blast", blast},       {"missile", missile}, {"knives", knives},
        {"swiper", swiper}, {"pacman", pacman}, {"halo", halo},     {"hit-marker", hitMarker},
    };
    auto it = looks.find(job.look.keyword());
    if (it == looks.end()) return false;
    it->second(job);
    return true;
}

// Enemy bullets are greys the game multiplies by one of ten colours. Danger has to read against
// the pale floor at a glance, whatever the tint, so most of a bullet is a dark rim and a mid-grey
// body (the tint comes out deep and saturated) around a small white core that shows the tint at
// full strength. The streaming kind keeps a faint halo outside its solid disc.
void SpritePainter::bullet(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f - 1.f;
    if (j.look.text("style") == "glow") {
        glow(c, cx, cy, r, Color::white(), 0.55f);
        float core = r * 0.66f;
        c.circle(cx, cy, core, Color::grey(70));
        c.radialCircle(cx, cy, core - 2.5f, Color::grey(215), Color::grey(140));
        c.circle(cx, cy, core * 0.32f, Color::white());
    } else {
        c.circle(cx, cy, r, Color::grey(62));
        c.radialCircle(cx, cy, r - 4.5f, Color::grey(205), Color::grey(135));
        c.circle(cx, cy, r * 0.3f, Color::white());
    }
    c.ellipse(cx - r * 0.3f, cy - r * 0.32f, r * 0.16f, r * 0.1f, Color::white(0.85f));
}

// The ship's hit circle: a white dot in a dark ring with a thin light rim, so it shows over dark
// and light bullets alike; the picture's edge is the circle's rim.
void SpritePainter::hitMarker(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    c.circle(cx, cy, r - 0.5f, Color::white());
    c.circle(cx, cy, r * 0.88f, Color::rgb(24, 30, 38));
    c.circle(cx, cy, r * 0.5f, Color::white());
}

// A splat where a bullet burst: a blob with droplets, light grey so the bullet's tint shows.
void SpritePainter::splash(PaintJob& j) {
    Canvas& c = j.canvas;
    int n = j.look.integer("n", 1);
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    int drops = 5 + n;
    for (int i = 0; i < drops; ++i) {
        float a = (i + draw::hash01(n, i) * 0.6f) * 2.f * kPi / drops;
        float d = r * (0.55f + 0.3f * draw::hash01(i, n + 7));
        float rr = r * (0.09f + 0.08f * draw::hash01(n + 3, i));
        c.line({cx, cy}, {cx + std::cos(a) * d * 0.8f, cy + std::sin(a) * d * 0.8f}, rr * 1.3f,
               Color::grey(235, 0.95f));
        c.circle(cx + std::cos(a) * d, cy + std::sin(a) * d, rr, Color::grey(235, 0.95f));
    }
    c.circle(cx, cy, r * 0.38f, Color::grey(235, 0.95f));
    c.circle(cx, cy, r * 0.22f, Color::white());
}

// The swiper's cut: a streak, thick at its left end, where the picture is anchored.
void SpritePainter::slash(PaintJob& j) {
    Canvas& c = j.canvas;
    int n = j.look.integer("n", 1);
    float mid = j.h * 0.5f;
    auto streak = [&](float y, float thick, float len) {
        c.polygon({{2.f, y - thick * 0.5f}, {len, y - 1.f}, {len, y + 1.f}, {2.f, y + thick * 0.5f}}, Color::grey(230));
        c.polygon({{2.f, y - thick * 0.2f}, {len * 0.8f, y}, {2.f, y + thick * 0.2f}}, Color::white());
    };
    if (n == 1) {
        streak(mid, j.h * 0.8f, j.w - 2.f);
    } else {
        streak(mid - j.h * 0.2f, j.h * 0.45f, j.w - 2.f);
        streak(mid + j.h * 0.25f, j.h * 0.35f, j.w * 0.75f);
    }
}

// The back part's trail: a soft white puff, tinted by the game.
void SpritePainter::puff(PaintJob& j) {
    float r = std::min(j.w, j.h) * 0.5f;
    glow(j.canvas, j.w * 0.5f, j.h * 0.5f, r, Color::white(), 1.f);
    j.canvas.circle(j.w * 0.5f, j.h * 0.5f, r * 0.35f, Color::white());
}

// The orbiting moon: pale so its orange tint shows, craters in grey.
void SpritePainter::moon(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f - 1.f;
    c.circle(cx, cy, r, Color::grey(175));
    c.radialCircle(cx, cy, r - 3.f, Color::white(), Color::grey(225), -0.2f, -0.2f);
    c.circle(cx + r * 0.3f, cy - r * 0.2f, r * 0.18f, Color::grey(195));
    c.circle(cx - r * 0.25f, cy + r * 0.35f, r * 0.22f, Color::grey(200));
    c.circle(cx + r * 0.15f, cy + r * 0.45f, r * 0.1f, Color::grey(200));
}

// Where a guided body or a multishot will land.
void SpritePainter::aim(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    Color red = palette::kAlert;
    c.ring(cx, cy, r * 0.72f, r * 0.1f, red);
    c.ring(cx, cy, r * 0.3f, r * 0.07f, red.withAlpha(0.85f));
    for (int i = 0; i < 4; ++i) {
        float a = i * kPi * 0.5f;
        Pt p0{cx + std::cos(a) * r * 0.5f, cy + std::sin(a) * r * 0.5f};
        Pt p1{cx + std::cos(a) * (r - 3.f), cy + std::sin(a) * (r - 3.f)};
        c.line(p0, p1, r * 0.09f, red);
    }
    c.circle(cx, cy, r * 0.07f, red);
}

// The slow-down's cloud, grown to three times its size around the ship.
void SpritePainter::smog(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    Color tone = Color::rgb(170, 190, 160);
    for (int i = 0; i < 9; ++i) {
        float a = i * 2.f * kPi / 9.f, d = r * 0.45f;
        glow(c, cx + std::cos(a) * d, cy + std::sin(a) * d, r * 0.5f, tone, 0.45f);
    }
    glow(c, cx, cy, r * 0.7f, tone, 0.5f);
}

// The skull that rises from the skull bomb.
void SpritePainter::skull(PaintJob& j) {
    Canvas& c = j.canvas;
    float s = std::min(j.w, j.h);
    float cx = j.w * 0.5f, top = (j.h - s) * 0.5f;
    auto y = [&](float f) { return top + s * f; };
    Color bone = Color::rgb(246, 244, 236), ink = palette::kInk;
    auto head = [=](float x, float yy) {
        float cranium = shapes::circle(x, yy, cx, top + s * 0.42f, s * 0.38f);
        float jaw =
            shapes::roundRect(x, yy, cx - s * 0.22f, top + s * 0.55f, cx + s * 0.22f, top + s * 0.9f, s * 0.08f);
        return std::min(cranium, jaw);
    };
    draw::outlined(c, 0, 0, j.w, j.h, head, bone, ink, s * 0.03f);
    c.ellipse(cx - s * 0.15f, y(0.45f), s * 0.1f, s * 0.11f, ink);
    c.ellipse(cx + s * 0.15f, y(0.45f), s * 0.1f, s * 0.11f, ink);
    c.polygon({{cx, y(0.55f)}, {cx - s * 0.05f, y(0.65f)}, {cx + s * 0.05f, y(0.65f)}}, ink);
    for (int i = -2; i <= 2; ++i)
        c.line({cx + i * s * 0.075f, y(0.74f)}, {cx + i * s * 0.075f, y(0.86f)}, s * 0.02f, ink);
}

// The stop item's reach: the picture grows to the same factor as the stop radius, so its rim is
// where bullets freeze.
void SpritePainter::stun(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    Color ice = Color::rgb(120, 200, 250);
    c.fillWith(0, 0, j.w, j.h, [=](float x, float y) { return shapes::circle(x, y, cx, cy, r - 2.f); },
               [=](float x, float y) {
                   float t = shapes::length(x - cx, y - cy) / r;
                   return ice.withAlpha(0.06f + 0.22f * t * t);
               });
    c.ring(cx, cy, r - 8.f, 10.f, ice.shade(0.8f).withAlpha(0.85f));
    for (int k = 1; k <= 3; ++k) c.ring(cx, cy, r * k * 0.24f, 4.f, ice.withAlpha(0.35f));
}

// The black hole: a dark core, a swirl that turns over it, and the sparks it swallows.
void SpritePainter::blackhole(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    Color violet = Color::rgb(150, 70, 220);
    std::string part = j.look.text("part", "core");
    if (part == "core") {
        glow(c, cx, cy, r, violet, 0.8f);
        c.radialCircle(cx, cy, r * 0.62f, Color::rgb(8, 4, 20), Color::rgb(60, 20, 100));
        c.ring(cx, cy, r * 0.64f, r * 0.05f, violet.shade(1.3f));
    } else if (part == "swirl") {
        for (int arm = 0; arm < 4; ++arm) {
            float a0 = arm * kPi * 0.5f;
            for (int k = 0; k < 40; ++k) {
                float t0 = k / 40.f, t1 = (k + 1) / 40.f;
                auto at = [&](float t) {
                    float rr = r * (0.2f + 0.75f * t);
                    float a = a0 + t * 2.6f;
                    return Pt{cx + std::cos(a) * rr, cy + std::sin(a) * rr};
                };
                c.line(at(t0), at(t1), r * (0.09f - 0.07f * t0), violet.withAlpha(0.8f - 0.6f * t0));
            }
        }
    } else {
        glow(c, cx, cy, r, violet.shade(1.4f), 1.f);
        c.circle(cx, cy, r * 0.35f, Color::white());
    }
}

// The warning sign that blinks before a pattern starts.
void SpritePainter::caution(PaintJob& j) {
    Canvas& c = j.canvas;
    float m = 8.f;
    std::vector<Pt> tri = {{j.w * 0.5f, m}, {j.w - m, j.h - m}, {m, j.h - m}};
    auto d = [&](float x, float y) { return shapes::polygon(x, y, tri) - 6.f; };
    std::vector<Pt> inner = {{j.w * 0.5f, m + 6.f}, {j.w - m - 6.f, j.h - m - 6.f}, {m + 6.f, j.h - m - 6.f}};
    auto di = [&](float x, float y) { return shapes::polygon(x, y, inner); };
    draw::outlined(c, 0, 0, j.w, j.h, [&](float x, float y) { return std::min(d(x, y), di(x, y)); },
                   Color::rgb(255, 204, 40), palette::kInk, j.h * 0.06f);
    j.text.drawCentred(c, "!", j.w * 0.5f, j.h * 0.62f, j.h * 0.55f, j.w * 0.5f, palette::kInk);
}

// The turret's aiming guide around the still ship: a dashed ring and four arrows.
void SpritePainter::guide(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    Color tone = palette::kLabel.withAlpha(0.8f);
    for (int k = 0; k < 24; ++k) {
        float a0 = k * 2.f * kPi / 24.f, a1 = a0 + kPi / 24.f;
        c.fill(
            0, 0, j.w, j.h, [=](float x, float y) { return shapes::arc(x, y, cx, cy, r * 0.78f, 5.f, a0, a1); }, tone);
    }
    for (int i = 0; i < 4; ++i) {
        float a = i * kPi * 0.5f, ca = std::cos(a), sa = std::sin(a);
        Pt tip{cx + ca * (r - 3.f), cy + sa * (r - 3.f)};
        Pt b1{cx + ca * r * 0.86f - sa * r * 0.08f, cy + sa * r * 0.86f + ca * r * 0.08f};
        Pt b2{cx + ca * r * 0.86f + sa * r * 0.08f, cy + sa * r * 0.86f - ca * r * 0.08f};
        c.polygon({tip, b1, b2}, tone);
    }
}

// A spent turret cartridge.
void SpritePainter::shell(PaintJob& j) {
    Canvas& c = j.canvas;
    c.roundRect(1, 1, j.w - 1, j.h - 1, j.w * 0.3f, Color::rgb(150, 110, 30));
    c.roundRect(2.5f, 2.5f, j.w - 2.5f, j.h * 0.75f, j.w * 0.25f, Color::rgb(220, 180, 70));
}

// The EMP: an expanding ring that wipes bullets within its reach.
void SpritePainter::pulse(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    Color blue = palette::kCharge;
    c.fillWith(0, 0, j.w, j.h, [=](float x, float y) { return shapes::circle(x, y, cx, cy, r - 4.f); },
               [=](float x, float y) {
                   float t = shapes::length(x - cx, y - cy) / r;
                   return blue.withAlpha(0.04f + 0.3f * t * t * t);
               });
    c.ring(cx, cy, r - r * 0.03f, r * 0.035f, blue.withAlpha(0.9f));
    c.ring(cx, cy, r - r * 0.03f, r * 0.012f, Color::white(0.9f));
    c.ring(cx, cy, r * 0.86f, r * 0.012f, blue.withAlpha(0.5f));
}

// The storm the shop sells: a whirlwind sweeping down across the field.
void SpritePainter::storm(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    Color wind = Color::rgb(120, 160, 190);
    glow(c, cx, cy, r, wind, 0.35f);
    for (int k = 0; k < 5; ++k) {
        float rr = r * (0.25f + 0.15f * k), a0 = k * 1.3f;
        c.fill(0, 0, j.w, j.h,
               [=](float x, float y) { return shapes::arc(x, y, cx, cy, rr, r * 0.06f, a0, a0 + 3.6f); },
               wind.shade(0.8f).withAlpha(0.85f - 0.1f * k));
    }
    c.circle(cx, cy, r * 0.1f, Color::white(0.9f));
}

// A land mine: a dark spiked disc with a red light.
void SpritePainter::mine(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f - 1.f;
    burst(c, cx, cy, r, 8, 0.7f, 0.f, palette::kInk);
    c.circle(cx, cy, r * 0.62f, Color::rgb(84, 92, 100));
    c.circle(cx, cy, r * 0.5f, Color::rgb(110, 120, 128));
    glow(c, cx, cy, r * 0.42f, palette::kAlert, 1.f);
    c.circle(cx, cy, r * 0.16f, Color::rgb(255, 120, 110));
}

// A fire standing on its base (the game anchors it at the bottom middle).
void SpritePainter::flame(PaintJob& j) {
    Canvas& c = j.canvas;
    int n = j.look.integer("n", 1);
    float sway = n == 1 ? -0.08f : 0.08f;
    auto tongue = [&](float scale, Color color) {
        float r = j.w * 0.42f * scale, base = j.h - 2.f - r;
        Pt tip{j.w * (0.5f + sway * scale), j.h - 2.f - (j.h - 4.f) * scale};
        float cx = j.w * 0.5f;
        c.fill(0, 0, j.w, j.h, [=](float x, float y) {
            float body = shapes::circle(x, y, cx, base, r);
            std::vector<Pt> cone = {{cx - r * 0.97f, base - r * 0.2f},
                                    tip,
                                    {cx + r * 0.97f, base - r * 0.2f},
                                    {cx, base}};
            return std::min(body, shapes::polygon(x, y, cone));
        }, color);
    };
    tongue(1.f, Color::rgb(255, 110, 20));
    tongue(0.72f, Color::rgb(255, 190, 40));
    tongue(0.42f, Color::rgb(255, 246, 200));
}

// Explosions and bursts of the player's weapons, in the colour of what made them.
void SpritePainter::blast(PaintJob& j) {
    Canvas& c = j.canvas;
    std::string style = j.look.text("style");
    int frame = j.look.integer("frame", 1);
    int level = j.look.integer("level", 1);
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f - 2.f;
    if (style == "skull") {
        Color purple = Color::rgb(150, 70, 200);
        glow(c, cx, cy, r, purple, 0.55f);
        c.ring(cx, cy, r * 0.92f, r * 0.06f, purple.withAlpha(0.85f));
        c.ring(cx, cy, r * 0.7f, r * 0.03f, purple.shade(1.4f).withAlpha(0.6f));
    } else if (style == "shield") {
        Color cyan = Color::rgb(80, 200, 255);
        float rr = r * (0.55f + 0.2f * (frame - 1));
        glow(c, cx, cy, r, cyan, 0.45f);
        c.ring(cx, cy, rr, r * 0.05f, cyan.withAlpha(0.9f));
        for (int k = 0; k < 10; ++k) {
            float a = k * 2.f * kPi / 10.f + frame * 0.3f;
            Pt p{cx + std::cos(a) * rr * 1.1f, cy + std::sin(a) * rr * 1.1f};
            c.polygon(shapes::regular(p.x, p.y, r * 0.07f, 3, a), Color::white(0.9f));
        }
    } else if (style == "multishot") {
        glow(c, cx, cy, r, palette::kCoin, 0.7f);
        burst(c, cx, cy, r * 0.9f, 8, 0.45f, 0.2f, Color::rgb(255, 200, 60));
        c.circle(cx, cy, r * 0.3f, Color::white());
    } else if (style == "body") {
        // six frames: a white flash grows into fire and fades into smoke
        float t = (frame - 1) / 5.f;
        Color fire = Color::rgb(255, 240, 200).mix(Color::rgb(255, 120, 30), std::min(1.f, t * 2.f));
        fire = fire.mix(Color::grey(120), std::max(0.f, t * 2.f - 1.f)).withAlpha(1.f - 0.6f * t);
        glow(c, cx, cy, r, fire, 0.8f);
        burst(c, cx, cy, r * (0.5f + 0.45f * t), 10, 0.6f, frame * 0.4f, fire);
        if (frame < 4) c.circle(cx, cy, r * 0.3f * (1.f - t), Color::white());
    } else if (style == "mine") {
        glow(c, cx, cy, r, Color::rgb(255, 90, 40), 0.75f);
        burst(c, cx, cy, r * 0.85f, 12, 0.55f, 0.1f, Color::rgb(255, 140, 40));
        burst(c, cx, cy, r * 0.5f, 12, 0.6f, 0.3f, Color::rgb(255, 220, 120));
    } else if (style == "guided") {
        Color blue = palette::partLevel(level);
        glow(c, cx, cy, r, blue, 0.6f);
        burst(c, cx, cy, r * 0.8f, 5 + level, 0.55f, 0.f, blue.shade(1.3f));
        c.circle(cx, cy, r * 0.25f, Color::white());
    } else {
        j.error = "unknown blast style \"" + style + "\"";
    }
}

// Missiles point up; the game turns them to their heading.
void SpritePainter::missile(PaintJob& j) {
    Canvas& c = j.canvas;
    std::string style = j.look.text("style");
    int level = j.look.integer("level", 1);
    float w = j.w, h = j.h, cx = w * 0.5f;
    auto rocket = [&](Color body, Color nose, float finSpread) {
        float bw = w * 0.36f;
        // fins, body, nose, window, exhaust
        c.polygon({{cx - bw * 0.5f, h * 0.55f}, {cx - w * finSpread, h * 0.85f}, {cx - bw * 0.5f, h * 0.8f}}, nose);
        c.polygon({{cx + bw * 0.5f, h * 0.55f}, {cx + w * finSpread, h * 0.85f}, {cx + bw * 0.5f, h * 0.8f}}, nose);
        draw::outlined(
            c, 0, 0, w, h,
            [=](float x, float y) {
                return shapes::roundRect(x, y, cx - bw * 0.5f, h * 0.18f, cx + bw * 0.5f, h * 0.86f, bw * 0.3f);
            },
            body, body.shade(0.6f), 2.f);
        c.polygon({{cx, 2.f}, {cx + bw * 0.5f, h * 0.22f}, {cx - bw * 0.5f, h * 0.22f}}, nose);
        glow(c, cx, h * 0.92f, w * 0.3f, Color::rgb(255, 170, 50), 0.9f);
    };
    if (style == "big") {
        Color blue = palette::kCharge;
        glow(c, cx, h * 0.5f, std::min(w, h) * 0.5f, blue, 0.6f);
        c.ellipse(cx, h * 0.45f, w * 0.3f, h * 0.42f, blue);
        c.ellipse(cx, h * 0.42f, w * 0.16f, h * 0.32f, Color::rgb(200, 235, 255));
        c.ellipse(cx, h * 0.38f, w * 0.07f, h * 0.2f, Color::white());
    } else if (style == "spread") {
        rocket(Color::rgb(250, 250, 250), Color::rgb(255, 120, 30), 0.48f);
    } else if (style == "dart") {
        rocket(Color::rgb(240, 240, 240), Color::rgb(245, 170, 10), 0.5f);
    } else if (style == "turret") {
        glow(c, cx, h * 0.5f, std::max(w, h) * 0.45f, Color::rgb(255, 220, 80), 0.5f);
        c.roundRect(cx - w * 0.22f, 2.f, cx + w * 0.22f, h - 2.f, w * 0.22f, Color::rgb(255, 210, 70));
        c.roundRect(cx - w * 0.1f, 4.f, cx + w * 0.1f, h * 0.6f, w * 0.1f, Color::white());
    } else if (style == "front") {
        Color body = palette::partLevel(level);
        rocket(body.shade(1.5f), body, 0.45f);
        if (j.look.integer("frame", 1) == 0) glow(c, cx, h * 0.95f, w * 0.45f, Color::rgb(255, 240, 160), 1.f);
    } else if (style == "star") {
        Color steel = palette::partLevel(level);
        float r = std::min(w, h) * 0.5f - 2.f, cy = h * 0.5f;
        int points = level;  // 4, 5 or 6 blades
        std::vector<Pt> star = shapes::regular(cx, cy, r, points, 0.f, 0.38f);
        draw::outlined(c, 0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, star); }, steel.shade(1.4f),
                       steel.shade(0.6f), 4.f);
        c.circle(cx, cy, r * 0.22f, steel.shade(0.6f));
        c.erase(0, 0, w, h, [=](float x, float y) { return shapes::circle(x, y, cx, cy, r * 0.12f); });
    } else {
        j.error = "unknown missile style \"" + style + "\"";
    }
}

// The knife super shield: blades circling the ship, an outer ring and an inner one.
void SpritePainter::knives(PaintJob& j) {
    Canvas& c = j.canvas;
    bool outer = j.look.text("part", "outer") == "outer";
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f - 2.f;
    int blades = outer ? 8 : 6;
    Color steel = outer ? Color::rgb(214, 222, 230) : Color::rgb(250, 200, 80);
    for (int k = 0; k < blades; ++k) {
        float a = k * 2.f * kPi / blades;
        float ca = std::cos(a), sa = std::sin(a);
        auto at = [&](float radial, float side) {
            return Pt{cx + ca * radial - sa * side, cy + sa * radial + ca * side};
        };
        std::vector<Pt> blade = {at(r * 0.55f, -r * 0.06f), at(r, r * 0.22f), at(r * 0.62f, r * 0.12f)};
        c.polygon(blade, steel.shade(0.55f));
        std::vector<Pt> edge = {at(r * 0.58f, -r * 0.03f), at(r * 0.95f, r * 0.19f), at(r * 0.63f, r * 0.08f)};
        c.polygon(edge, steel);
    }
    c.ring(cx, cy, r * 0.52f, r * 0.04f, steel.shade(0.7f).withAlpha(0.8f));
}

// The swiper: a full-height blade of light that wipes the field, and its fading trail.
void SpritePainter::swiper(PaintJob& j) {
    Canvas& c = j.canvas;
    Color cyan = Color::rgb(90, 220, 255);
    if (j.look.text("part", "head") == "head") {
        float cx = j.w * 0.5f;
        c.fillWith(
            0, 0, j.w, j.h, [=](float x, float y) { return shapes::roundRect(x, y, 0, 0, j.w, j.h, j.w * 0.5f); },
            [=](float x, float) {
                float t = std::fabs(x - cx) / (j.w * 0.5f);
                return cyan.mix(Color::white(), std::max(0.f, 1.f - t * 3.f)).withAlpha((1.f - t) * (1.f - t));
            });
        c.roundRect(cx - 3.f, 6.f, cx + 3.f, j.h - 6.f, 3.f, Color::white());
    } else {
        c.fillWith(0, 0, j.w, j.h, [=](float x, float y) { return shapes::roundRect(x, y, 0, 0, j.w, j.h, 0.f); },
                   [=](float x, float y) {
                       float t = x / j.w, ends = std::clamp(std::min(y, j.h - y) / 80.f, 0.f, 1.f);
                       return cyan.withAlpha(0.3f * t * t * ends);
                   });
        for (int k = 0; k < 14; ++k) {
            float y = j.h * (k + 0.5f) / 14.f + (draw::hash01(k, 3) - 0.5f) * 60.f;
            float x0 = j.w * (0.2f + 0.5f * draw::hash01(k, 9));
            c.line({x0, y}, {j.w - 2.f, y}, 3.f, Color::white(0.35f));
        }
    }
}

// The pac-man that hunts bullets, mouth open and shut; it faces up like every missile.
void SpritePainter::pacman(PaintJob& j) {
    Canvas& c = j.canvas;
    bool open = j.look.text("mouth", "open") == "open";
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f - 2.f;
    float half = open ? 0.6f : 0.1f;  // radians either side of straight up
    auto body = [=](float x, float y) {
        float disc = shapes::circle(x, y, cx, cy, r);
        std::vector<Pt> mouth = {{cx, cy + r * 0.1f},
                                 {cx - std::sin(half) * r * 1.6f, cy - std::cos(half) * r * 1.6f},
                                 {cx + std::sin(half) * r * 1.6f, cy - std::cos(half) * r * 1.6f}};
        return std::max(disc, -shapes::polygon(x, y, mouth));
    };
    draw::outlined(c, 0, 0, j.w, j.h, body, Color::rgb(255, 214, 40), Color::rgb(200, 140, 0), 3.f);
    c.circle(cx + r * 0.42f, cy - r * 0.05f, r * 0.11f, palette::kInk);
}

// A soft glow behind the shop's pickup.
void SpritePainter::halo(PaintJob& j) {
    float r = std::min(j.w, j.h) * 0.5f;
    glow(j.canvas, j.w * 0.5f, j.h * 0.5f, r, palette::kCoin.shade(1.3f), 0.9f);
    j.canvas.ring(j.w * 0.5f, j.h * 0.5f, r * 0.8f, 4.f, Color::white(0.8f));
}

}  // namespace assetgen
