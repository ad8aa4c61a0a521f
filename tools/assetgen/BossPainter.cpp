#include "tools/assetgen/BossPainter.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Palette.h"

#include <cmath>

namespace assetgen {

namespace {

using shapes::Pt;
constexpr float kPi = 3.14159265f;

// Twelve body colours; consecutive bosses step five places, so neighbours in the collection
// never share one.
const Color kBodies[12] = {
    Color::rgb(214, 72, 72),   Color::rgb(235, 140, 52),  Color::rgb(226, 190, 60),  Color::rgb(122, 178, 68),
    Color::rgb(52, 160, 120),  Color::rgb(50, 160, 190),  Color::rgb(66, 110, 200),  Color::rgb(110, 84, 196),
    Color::rgb(170, 76, 180),  Color::rgb(206, 80, 140),  Color::rgb(120, 96, 80),   Color::rgb(84, 100, 112),
};

void eye(Canvas& c, float x, float y, float r, bool angry, bool left) {
    c.circle(x, y, r, palette::kInk);
    c.circle(x, y, r - 3.f, Color::white());
    c.circle(x + r * 0.15f, y + r * 0.1f, r * 0.45f, palette::kInk);
    c.circle(x - r * 0.05f, y - r * 0.15f, r * 0.14f, Color::white());
    if (angry) {
        float s = left ? 1.f : -1.f;
        c.line({x - r * 1.1f, y - r * (1.1f + 0.45f * s)}, {x + r * 1.1f, y - r * (1.1f - 0.45f * s)}, r * 0.35f,
               palette::kInk);
    }
}

}  // namespace

bool BossPainter::paint(PaintJob& job) {
    const std::string& k = job.look.keyword();
    if (k == "boss") {
        int n = job.look.integer("n", 0);
        if (n < 1) job.error = "a boss needs n=1 or more";
        else boss(job, n);
        return true;
    }
    if (k == "boss-bg") return silhouetteFill(job), true;
    if (k == "debris") return debris(job), true;
    if (k == "bar") return bar(job), true;
    return false;
}

// Boss n: its outline has 3 … 8 corners (or none: a blob), plain, starred or spiked by the
// number; one to three eyes, a mouth, horns on every fourth; the last boss wears a crown.
void BossPainter::boss(PaintJob& j, int n) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h, cx = w * 0.5f, cy = h * 0.53f;
    float s = std::min(w, h);
    bool last = n >= 51;
    int corners = (n % 7) + 2;  // 2 stands for a round blob
    int style = (n / 7) % 3;   // 0 plain, 1 star, 2 spiky
    int eyes = last ? 3 : 1 + n % 3;
    bool angry = (n / 3) % 2 == 1;
    bool horns = n % 4 == 0 || last;
    Color body = last ? Color::rgb(60, 40, 90) : kBodies[(n * 5) % 12];
    Color outline = body.shade(0.5f);
    // The ship dies within min side / 2.3 of the centre and weapons hit within min side / 2, so
    // every boss is a round core just inside the first circle with its corners, spikes or bumps
    // reaching out towards the second: what looks like touching it is what touches it.
    float core = s * 0.4f;
    float r = s * (horns ? 0.44f : 0.48f);
    float turn = (n % 5) * 0.13f;

    if (horns) {
        for (float side : {-1.f, 1.f}) {
            std::vector<Pt> horn = {{cx + side * r * 0.35f, cy - r * 0.6f}, {cx + side * r * 0.95f, cy - r * 1.12f},
                                    {cx + side * r * 0.75f, cy - r * 0.45f}};
            draw::outlined(c, 0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, horn); },
                           Color::rgb(240, 232, 214), palette::kInk, 4.f);
        }
    }
    std::vector<Pt> outlinePts;
    if (corners > 2) {
        float inner = style == 0 ? 1.f : style == 1 ? 0.78f : 0.6f;
        int points = style == 2 ? corners * 2 : corners;
        float rr = style == 0 ? r - 10.f : r;
        outlinePts = shapes::regular(cx, cy, rr, points, turn, inner);
    }
    float rounding = corners > 2 && style == 0 ? 10.f : 3.f;
    auto shape = [&](float x, float y) {
        float disc = shapes::circle(x, y, cx, cy, core);
        if (corners <= 2) {
            float wobble = 0.06f * std::sin(std::atan2(y - cy, x - cx) * (3 + n % 4) + turn * 7.f);
            return std::min(disc, shapes::length(x - cx, y - cy) - r * (0.94f + wobble));
        }
        return std::min(disc, shapes::polygon(x, y, outlinePts) - rounding);
    };
    c.fill(0, 0, w, h, shape, outline);
    c.fillWith(0, 0, w, h, [&](float x, float y) { return shape(x, y) + 7.f; }, [=](float x, float y) {
        float t = std::clamp(shapes::length(x - (cx - r * 0.3f), y - (cy - r * 0.35f)) / (r * 1.6f), 0.f, 1.f);
        return body.shade(1.35f).mix(body.shade(0.85f), t);
    });
    // belly patch so the face has a calm ground
    c.ellipse(cx, cy + r * 0.12f, r * 0.58f, r * 0.46f, body.shade(1.2f).withAlpha(0.7f));

    float er = r * (eyes == 1 ? 0.26f : eyes == 2 ? 0.19f : 0.15f);
    float ey = cy - r * 0.08f;
    for (int i = 0; i < eyes; ++i) {
        float ex = cx + (i - (eyes - 1) * 0.5f) * er * 2.5f;
        float lift = (eyes == 3 && i == 1) ? -er * 0.7f : 0.f;
        eye(c, ex, ey + lift, er, angry, ex < cx);
    }
    int mouth = (n / 2) % 3;
    float my = cy + r * 0.38f, mw = r * 0.36f;
    if (mouth == 0) {
        c.fill(
            0, 0, w, h,
            [=](float x, float y) { return shapes::arc(x, y, cx, my - mw * 0.6f, mw, 6.f, 0.5f, kPi - 0.5f); },
            palette::kInk);
    } else if (mouth == 1) {
        c.fill(
            0, 0, w, h,
            [=](float x, float y) {
                return shapes::arc(x, y, cx, my + mw * 0.8f, mw, 6.f, kPi + 0.6f, 2 * kPi - 0.6f);
            },
            palette::kInk);
    } else {
        c.roundRect(cx - mw, my - mw * 0.3f, cx + mw, my + mw * 0.3f, mw * 0.2f, palette::kInk);
        for (int t = 0; t < 4; ++t) {
            float tx = cx - mw + (t + 0.5f) * mw * 0.5f;
            c.polygon({{tx - mw * 0.18f, my - mw * 0.28f}, {tx + mw * 0.18f, my - mw * 0.28f}, {tx, my}},
                      Color::white());
        }
    }
    if (last) {
        std::vector<Pt> crown = {{cx - r * 0.5f, cy - r * 0.75f},  {cx - r * 0.55f, cy - r * 1.2f},
                                 {cx - r * 0.25f, cy - r * 0.95f}, {cx, cy - r * 1.28f},
                                 {cx + r * 0.25f, cy - r * 0.95f}, {cx + r * 0.55f, cy - r * 1.2f},
                                 {cx + r * 0.5f, cy - r * 0.75f}};
        draw::outlined(c, 0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, crown); },
                       Color::rgb(255, 204, 40), palette::kInk, 4.f);
        c.circle(cx, cy - r * 0.95f, r * 0.07f, palette::kAlert);
    }
}

// What the collection shows inside a boss not yet beaten: a plain fill the boss's outline cuts.
void BossPainter::silhouetteFill(PaintJob& j) {
    Canvas& c = j.canvas;
    c.clear(palette::kLabelSoft);
    for (int k = -10; k < 20; ++k) {
        float x = k * 28.f;
        c.line({x, 0.f}, {x + j.h, j.h}, 8.f, Color::white(0.12f));
    }
}

// Shards a beaten boss leaves behind.
void BossPainter::debris(PaintJob& j) {
    Canvas& c = j.canvas;
    float cx = j.w * 0.5f, cy = j.h * 0.5f, r = std::min(j.w, j.h) * 0.5f;
    for (int k = 0; k < 11; ++k) {
        float a = k * 2.f * kPi / 11.f + draw::hash01(k, 1) * 0.4f;
        float d = r * (0.3f + 0.55f * draw::hash01(k, 2));
        float size = r * (0.1f + 0.1f * draw::hash01(k, 3));
        float px = cx + std::cos(a) * d, py = cy + std::sin(a) * d;
        auto shard = shapes::regular(px, py, size, 3, a * 2.f);
        c.polygon(shard, palette::kInk);
        c.polygon(shapes::regular(px, py, size * 0.6f, 3, a * 2.f), Color::grey(150));
    }
}

// The boss's health bar: a dark frame and the fill the game shortens towards its left end.
void BossPainter::bar(PaintJob& j) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h;
    if (j.look.text("part") == "frame") {
        c.roundRect(0, 0, w, h, h * 0.5f, palette::kInk.withAlpha(0.9f));
        c.roundRect(2, 2, w - 2, h - 2, h * 0.5f - 2.f, Color::rgb(30, 36, 42, 0.9f));
    } else {
        c.fillWith(0, 0, w, h, [=](float x, float y) { return shapes::roundRect(x, y, 0, 0, w, h, h * 0.4f); },
                   [=](float, float y) { return Color::rgb(255, 120, 90).mix(Color::rgb(210, 40, 40), y / h); });
        c.roundRect(3, 2, w - 3, h * 0.4f, h * 0.2f, Color::white(0.35f));
    }
}

}  // namespace assetgen
