#include "tools/assetgen/MenuPainter.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/ItemPainter.h"
#include "tools/assetgen/Palette.h"

#include <cmath>
#include <map>

namespace assetgen {

namespace {

using shapes::Pt;
using Weight = TextPainter::Weight;

struct Tone {
    Color fill;  // the face of the thing
    Color ink;   // words on it
};

Tone tone(const std::string& name) {
    if (name == "accent") return {palette::kCoin, Color::white()};
    if (name == "light") return {Color::white(), palette::kLabel};
    if (name == "soft") return {palette::kLabelPale, Color::white()};
    if (name == "alert") return {palette::kAlert, Color::white()};
    if (name == "good") return {palette::kGood, Color::white()};
    if (name == "dark") return {palette::kInk, Color::white()};
    return {palette::kLabel, Color::white()};
}

// A tick mark from the lower left up to the right.
void tick(Canvas& c, float cx, float cy, float s, float width, Color color) {
    c.line({cx - s * 0.42f, cy + s * 0.02f}, {cx - s * 0.12f, cy + s * 0.3f}, width, color);
    c.line({cx - s * 0.12f, cy + s * 0.3f}, {cx + s * 0.45f, cy - s * 0.32f}, width, color);
}

}  // namespace

bool MenuPainter::paint(PaintJob& job) {
    static const std::map<std::string, void (*)(PaintJob&)> looks = {
        {"button", button}, {"sign", sign},     {"door", door},     {"border", border}, {"page", page},
        {"splash", splash}, {"logo", logo},     {"panel", panel},   {"arrow", arrow},
        {"coin", coin},     {"info", info},     {"badge", badge},   {"stamp", stamp},   {"dot", dot},
        {"play-icon", playIcon}, {"leader", leader}, {"shop-icon", shopIcon},
    };
    auto it = looks.find(job.look.keyword());
    if (it == looks.end()) return false;
    it->second(job);
    return true;
}

// A button: a rounded face with a drop shadow and its word; the pressed picture is darker and
// sits lower, on a shorter shadow, so pressing it reads as pushing it in.
void MenuPainter::button(PaintJob& j) {
    Canvas& c = j.canvas;
    const Look& l = j.look;
    bool pressed = l.integer("pressed", 0) == 1;
    Tone t = tone(l.text("tone", "slate"));
    Color face = pressed ? t.fill.shade(0.8f) : t.fill;
    std::string shape = l.text("shape", "rect");
    float drop = std::max(4.f, j.h * 0.05f);
    float x0 = 3.f, x1 = j.w - 3.f, y0 = pressed ? drop * 0.7f + 2.f : 2.f, y1 = j.h - (pressed ? 2.f : drop + 2.f);
    float bh = y1 - y0, bw = x1 - x0, cx = j.w * 0.5f, cy = (y0 + y1) * 0.5f;
    float radius = shape == "pill" ? bh * 0.5f : shape == "round" ? std::min(bw, bh) * 0.5f : std::min(28.f, bh * 0.3f);
    auto body = [=](float x, float y, float dy) {
        if (shape == "round") return shapes::circle(x, y, cx, cy + dy, std::min(bw, bh) * 0.5f);
        return shapes::roundRect(x, y, x0, y0 + dy, x1, y1 + dy, radius);
    };
    c.fill(
        0, 0, j.w, j.h, [&](float x, float y) { return body(x, y, pressed ? 2.f : drop); },
        palette::kInk.withAlpha(0.28f));
    if (t.fill.r > 0.95f && t.fill.g > 0.95f) {
        draw::outlined(
            c, 0, 0, j.w, j.h, [&](float x, float y) { return body(x, y, 0.f); }, face, palette::kLabelPale, 4.f);
    } else {
        c.fill(0, 0, j.w, j.h, [&](float x, float y) { return body(x, y, 0.f); }, face);
    }
    c.fill(0, 0, j.w, j.h, [&](float x, float y) { return std::max(body(x, y, 0.f) + 3.f, y - (y0 + bh * 0.45f)); },
           Color::white(0.1f));
    auto words = l.lines("word");
    std::string sub = l.text("sub");
    std::string effect = l.text("effect");
    if (words.empty()) return;
    if (std::string glyph = l.text("glyph"); !glyph.empty()) {  // a pictogram at the left, the words beside it
        float side = bh * 0.78f, gx = x0 + bh * 0.55f;
        if (!ItemPainter::shopGlyph(c, glyph, gx, cy, side)) {
            j.error = "no shop pictogram \"" + glyph + "\"";
            return;
        }
        float left = gx + side * 0.5f, textX = (left + x1) * 0.5f, roomW = (x1 - left) * 0.86f;
        j.text.drawCentred(c, words, textX, cy - bh * 0.14f, bh * 0.3f, roomW, bh * 0.5f, t.ink);
        j.text.drawCentred(c, sub, textX, cy + bh * 0.25f, bh * 0.22f, roomW, t.ink.withAlpha(0.9f), Weight::Regular);
        return;
    }
    if (!effect.empty()) {  // name, what it does in a few words, then the price
        float roomW = bw * 0.88f;
        j.text.drawCentred(c, words, cx, cy - bh * 0.25f, bh * 0.3f, roomW, bh * 0.4f, t.ink);
        j.text.drawCentred(c, effect, cx, cy + bh * 0.06f, bh * 0.17f, roomW, t.ink, Weight::Regular);
        j.text.drawCentred(c, sub, cx, cy + bh * 0.32f, bh * 0.17f, roomW, t.ink.withAlpha(0.75f), Weight::Bold);
        return;
    }
    float size = l.number("size", bh * (words.size() > 1 ? 0.32f : sub.empty() ? 0.48f : 0.36f));
    float roomW = (shape == "round" ? std::min(bw, bh) * 0.72f : bw * 0.84f);
    if (sub.empty()) {
        j.text.drawCentred(c, words, cx, cy, size, roomW, bh * 0.8f, t.ink);
    } else {
        j.text.drawCentred(c, words, cx, cy - bh * 0.14f, size, roomW, bh * 0.5f, t.ink);
        j.text.drawCentred(c, sub, cx, cy + bh * 0.25f, bh * 0.22f, roomW, t.ink.withAlpha(0.9f), Weight::Regular);
    }
}

// A sign: a pill with one word, e.g. the blinking NEXT above the opened door.
void MenuPainter::sign(PaintJob& j) {
    Canvas& c = j.canvas;
    Tone t = tone(j.look.text("tone", "accent"));
    float drop = std::max(3.f, j.h * 0.06f);
    c.roundRect(2, 2 + drop, j.w - 2, j.h - 2, (j.h - drop) * 0.5f, palette::kInk.withAlpha(0.25f));
    c.roundRect(2, 2, j.w - 2, j.h - 2 - drop, (j.h - drop) * 0.5f, t.fill);
    j.text.drawCentred(c, j.look.text("word"), j.w * 0.5f, (j.h - drop) * 0.5f, (j.h - drop) * 0.6f, j.w * 0.8f, t.ink);
}

// A door half: a bar of the field's wall, striped at the end where the two halves meet.
void MenuPainter::door(PaintJob& j) {
    Canvas& c = j.canvas;
    bool left = j.look.text("side", "left") == "left";
    float w = j.w, h = j.h;
    auto bar = [=](float x, float y) { return shapes::roundRect(x, y, 0, 0, w, h, h * 0.3f); };
    c.fill(0, 0, w, h, bar, palette::kLabel);
    c.roundRect(3, 3, w - 3, h * 0.42f, h * 0.2f, Color::white(0.18f));
    float gate = left ? w : 0.f, stripes = std::min(w * 0.3f, 90.f);
    for (int k = 0; k < 8; ++k) {
        float x = left ? gate - stripes + k * 24.f : gate + k * 24.f - 24.f;
        std::vector<Pt> band = {{x, h}, {x + 12.f, h}, {x + 12.f + h, 0}, {x + h, 0}};
        c.fill(0, 0, w, h, [&](float px, float py) {
            float inGate = left ? (gate - stripes) - px : px - stripes;
            return std::max({shapes::polygon(px, py, band), bar(px, py) + 4.f, inGate});
        }, Color::rgb(255, 204, 40));
    }
}

// The frame over the field: an outline round the screen and the two walls, at the heights the
// ship may not cross (y 200 and 2008), with a gap where the doors slide; the middle stays clear.
void MenuPainter::border(PaintJob& j) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h;
    float wall = j.look.number("wall", 28.f), gap = j.look.number("gap", 280.f);
    float topWall = h - j.look.number("top", 2008.f);      // picture rows grow downwards
    float bottomWall = h - j.look.number("bottom", 200.f);
    auto frame = [=](float x, float y) {
        float outer = shapes::roundRect(x, y, 10, 10, w - 10, h - 10, 46.f);
        float inner = shapes::roundRect(x, y, 22, 22, w - 22, h - 22, 34.f);
        return std::max(outer, -inner);
    };
    c.fill(0, 0, w, h, frame, palette::kLabel);
    Color wallTone = palette::kLabelSoft;
    for (float yTop : {topWall - wall, bottomWall}) {
        c.roundRect(16, yTop, w * 0.5f - gap, yTop + wall, wall * 0.3f, wallTone);
        c.roundRect(w * 0.5f + gap, yTop, w - 16, yTop + wall, wall * 0.3f, wallTone);
        c.circle(w * 0.5f - gap - 6.f, yTop + wall * 0.5f, 5.f, Color::white(0.8f));
        c.circle(w * 0.5f + gap + 6.f, yTop + wall * 0.5f, 5.f, Color::white(0.8f));
    }
}

// A full-screen page (credits, how to play, the shop's help): a title, a panel and lines of
// text; the top right corner stays free for the close button the game puts there.
void MenuPainter::page(PaintJob& j) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h;
    c.clear(palette::kMenuBackground);
    j.text.drawCentred(c, j.look.text("title"), w * 0.5f, h * 0.15f, w * 0.08f, w * 0.7f, palette::kLabel);
    c.roundRect(w * 0.35f, h * 0.15f + w * 0.06f, w * 0.65f, h * 0.15f + w * 0.06f + 10.f, 5.f, palette::kCoin);
    float top = h * 0.23f, bottom = h * 0.9f;
    c.roundRect(w * 0.07f, top + 8.f, w * 0.93f, bottom + 8.f, 40.f, palette::kInk.withAlpha(0.12f));
    c.roundRect(w * 0.07f, top, w * 0.93f, bottom, 40.f, Color::white(0.92f));
    auto lines = j.look.lines("lines");
    float step = std::min(w * 0.14f, (bottom - top) / (lines.size() + 1));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float y = top + step * (i + 1);
        bool heading = !lines[i].empty() && lines[i][0] == '*';
        std::string line = heading ? lines[i].substr(1) : lines[i];
        j.text.drawCentred(c, line, w * 0.5f, y, w * (heading ? 0.052f : 0.043f), w * 0.78f,
                           heading ? palette::kLabel : palette::kLabelSoft.shade(0.8f),
                           heading ? Weight::Bold : Weight::Regular);
    }
}

// The boot splash: the game's name over the row of bullet colours.
void MenuPainter::splash(PaintJob& j) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h;
    c.clear(palette::kMenuBackground);
    std::string word = j.look.text("word", "ZELBRIN");
    j.text.drawCentred(c, word, w * 0.5f + 6.f, h * 0.45f + 8.f, w * 0.19f, w * 0.84f, palette::kInk.withAlpha(0.15f));
    j.text.drawCentred(c, word, w * 0.5f, h * 0.45f, w * 0.19f, w * 0.84f, palette::kLabel);
    for (int i = 0; i < 10; ++i) {
        float x = w * 0.5f - 360.f + 80.f * i;
        c.circle(x, h * 0.55f, 22.f, palette::kBulletTints[i].shade(0.7f));
        c.circle(x, h * 0.55f, 18.f, palette::kBulletTints[i]);
    }
    j.text.drawCentred(c, j.look.text("sub"), w * 0.5f, h * 0.61f, w * 0.04f, w * 0.8f, palette::kLabelSoft,
                       Weight::Regular);
}

// The title logo: the name in bold slate with a coin-orange underline, on clear ground.
void MenuPainter::logo(PaintJob& j) {
    Canvas& c = j.canvas;
    std::string word = j.look.text("word");
    j.text.drawCentred(c, word, j.w * 0.5f + 5.f, j.h * 0.42f + 6.f, j.h * 0.55f, j.w * 0.92f,
                       palette::kInk.withAlpha(0.18f));
    j.text.drawCentred(c, word, j.w * 0.5f, j.h * 0.42f, j.h * 0.55f, j.w * 0.92f, palette::kLabel);
    c.roundRect(j.w * 0.2f, j.h * 0.8f, j.w * 0.8f, j.h * 0.8f + 14.f, 7.f, palette::kCoin);
}

// A panel the game puts buttons or a label on: white with a slate edge and a title at the top,
// or a dark strip with its word at the left (the middle is left for the game's own label).
void MenuPainter::panel(PaintJob& j) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h;
    bool dark = j.look.text("tone") == "dark";
    float radius = std::min(40.f, h * 0.5f);
    if (dark) {
        c.roundRect(1, 1, w - 1, h - 1, radius, palette::kInk.withAlpha(0.85f));
        j.text.drawLeft(c, j.look.text("word"), h * 0.45f, h * 0.5f, h * 0.4f, w * 0.35f, Color::white(0.9f),
                        Weight::Bold);
        return;
    }
    c.roundRect(2, 10, w - 2, h - 2, radius, palette::kInk.withAlpha(0.2f));
    draw::outlined(
        c, 0, 0, w, h, [=](float x, float y) { return shapes::roundRect(x, y, 2, 2, w - 2, h - 10, radius); },
        Color::white(), palette::kLabel, 6.f);
    float titleY = std::min(h * 0.14f, 90.f);
    j.text.drawCentred(c, j.look.text("word"), w * 0.5f, titleY, std::min(64.f, h * 0.1f), w * 0.7f, palette::kLabel);
    auto sub = j.look.lines("sub");
    for (std::size_t i = 0; i < sub.size(); ++i)
        j.text.drawCentred(c, sub[i], w * 0.5f, titleY + 70.f * (i + 1), std::min(44.f, h * 0.07f), w * 0.8f,
                           palette::kLabelSoft, Weight::Regular);
}

// Arrows: the big one that points up at the open door, the stage picker's chevron and the small
// one between two levels.
void MenuPainter::arrow(PaintJob& j) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h;
    Tone t = tone(j.look.text("tone", "slate"));
    std::string dir = j.look.text("dir", "up");
    if (dir == "up") {
        std::vector<Pt> a = {{w * 0.5f, 4.f}, {w - 4.f, h * 0.5f}, {w * 0.66f, h * 0.5f}, {w * 0.66f, h - 4.f},
                             {w * 0.34f, h - 4.f}, {w * 0.34f, h * 0.5f}, {4.f, h * 0.5f}};
        c.fill(0, 0, w, h, [&](float x, float y) { return shapes::polygon(x, y, a) + 3.f; }, t.fill);
    } else {
        float stroke = std::min(w, h) * 0.22f;
        c.line({stroke * 0.6f, stroke * 0.6f}, {w - stroke * 0.6f, h * 0.5f}, stroke, t.fill);
        c.line({w - stroke * 0.6f, h * 0.5f}, {stroke * 0.6f, h - stroke * 0.6f}, stroke, t.fill);
    }
}

// A coin, alone or with a word beside it (the battle's doubled-reward badge).
void MenuPainter::coin(PaintJob& j) {
    Canvas& c = j.canvas;
    std::string word = j.look.text("word");
    float r = std::min(j.w, j.h) * 0.5f - 1.f;
    float cx = word.empty() ? j.w * 0.5f : r + 1.f, cy = j.h * 0.5f;
    c.circle(cx, cy, r, Color::rgb(196, 118, 0));
    c.radialCircle(cx, cy, r * 0.9f, Color::rgb(255, 214, 90), palette::kCoin, -0.2f, -0.2f);
    c.ring(cx, cy, r * 0.68f, r * 0.08f, Color::rgb(214, 134, 0));
    c.polygon(shapes::regular(cx, cy, r * 0.42f, 5, 0.f, 0.45f), Color::rgb(255, 236, 160));
    if (!word.empty())
        j.text.drawCentred(c, word, (cx + r + j.w) * 0.5f, cy, j.h * 0.55f, j.w - 2.f * r - 8.f, palette::kLabel);
}

// The first-time pop-up beside a new item: a speech bubble pointing down at the item.
void MenuPainter::info(PaintJob& j) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h, tail = 24.f, bh = h - tail;
    auto bubble = [=](float x, float y) {
        float box = shapes::roundRect(x, y, 2, 2, w - 2, bh, 22.f);
        std::vector<Pt> t = {{18.f, bh - 10.f}, {56.f, bh - 10.f}, {6.f, h - 2.f}};
        return std::min(box, shapes::polygon(x, y, t));
    };
    draw::outlined(c, 0, 0, w, h, bubble, Color::white(), palette::kLabel, 4.f);
    float r = bh * 0.38f;
    ItemPainter::tile(c, j.look.integer("n", 1), 14.f + r, bh * 0.5f, 2.f * r);
    float left = 28.f + 2.f * r;
    j.text.drawLeft(c, "NEW ITEM", left, bh * 0.3f, bh * 0.18f, w - left - 14.f, palette::kCoin, Weight::Bold);
    j.text.drawLeft(c, j.look.text("word"), left, bh * 0.64f, bh * 0.32f, w - left - 14.f, palette::kLabel,
                    Weight::Bold);
}

// A small pill with a word: NEW, x2, x3 …
void MenuPainter::badge(PaintJob& j) {
    Canvas& c = j.canvas;
    Tone t = tone(j.look.text("tone", "alert"));
    draw::outlined(
        c, 0, 0, j.w, j.h,
        [&](float x, float y) { return shapes::roundRect(x, y, 1, 1, j.w - 1, j.h - 1, j.h * 0.5f); }, t.fill,
        Color::white(), 4.f);
    j.text.drawCentred(c, j.look.text("word"), j.w * 0.5f, j.h * 0.5f, j.h * 0.5f, j.w * 0.78f, t.ink);
}

// A round green tick: a skill owned, a choice confirmed.
void MenuPainter::stamp(PaintJob& j) {
    Canvas& c = j.canvas;
    float r = std::min(j.w, j.h) * 0.5f - 2.f, cx = j.w * 0.5f, cy = j.h * 0.5f;
    bool plain = j.look.text("tone") == "light";
    c.circle(cx, cy, r, plain ? palette::kLabelPale : Color::white());
    c.circle(cx, cy, r - 4.f, plain ? Color::white() : palette::kGood);
    tick(c, cx, cy, r * 1.3f, r * 0.22f, plain ? palette::kGood : Color::white());
}

// The promotion view's page dot.
void MenuPainter::dot(PaintJob& j) {
    float r = std::min(j.w, j.h) * 0.5f - 1.f;
    j.canvas.circle(j.w * 0.5f, j.h * 0.5f, r, palette::kLabel);
    j.canvas.circle(j.w * 0.5f, j.h * 0.5f, r - 3.f, Color::white());
}

// The video mark on the reward button.
void MenuPainter::playIcon(PaintJob& j) {
    Canvas& c = j.canvas;
    float w = j.w, h = j.h;
    c.roundRect(2, h * 0.15f, w - 2, h * 0.85f, h * 0.18f, palette::kAlert);
    c.polygon({{w * 0.4f, h * 0.32f}, {w * 0.68f, h * 0.5f}, {w * 0.4f, h * 0.68f}}, Color::white());
}

// The upgrade scene's leader lines from the ship's parts to their buttons; each ends in a dot at
// the ship's side.
void MenuPainter::leader(PaintJob& j) {
    Canvas& c = j.canvas;
    std::string shape = j.look.text("shape", "middle");
    float w = j.w, h = j.h, lw = 4.f, bend = w * 0.4f;
    Color ink = palette::kLabelPale;
    // the part's name and what it does, beside the line, so the row it leads to says what it sells
    std::string word = j.look.text("word"), sub = j.look.text("sub");
    float textX = w * 0.66f, textW = w * 0.64f;
    auto label = [&](float nameY, float subY) {
        if (!word.empty()) j.text.drawCentred(c, word, textX, nameY, 24.f, textW, palette::kLabel, Weight::Bold);
        if (!sub.empty()) j.text.drawCentred(c, sub, textX, subY, 17.f, textW, palette::kLabelSoft, Weight::Bold);
    };
    if (shape == "top") {
        c.line({w - 2.f, 3.f}, {bend, 3.f}, lw, ink);
        c.line({bend, 3.f}, {8.f, h - 8.f}, lw, ink);
        c.circle(8.f, h - 8.f, 6.f, palette::kLabel);
        label(24.f, 46.f);
    } else if (shape == "under") {
        c.line({w - 2.f, h - 3.f}, {bend, h - 3.f}, lw, ink);
        c.line({bend, h - 3.f}, {8.f, 8.f}, lw, ink);
        c.circle(8.f, 8.f, 6.f, palette::kLabel);
        label(h - 48.f, h - 24.f);
    } else {
        c.line({w - 2.f, h * 0.5f}, {8.f, h * 0.5f}, lw, ink);
        c.circle(8.f, h * 0.5f, std::min(6.f, h * 0.5f), palette::kLabel);
        label(h * 0.5f - 18.f, h * 0.5f + 18.f);
    }
}

// The shop's pickup: an orange disc with a shopping bag, which the ship flies into.
void MenuPainter::shopIcon(PaintJob& j) {
    Canvas& c = j.canvas;
    float r = std::min(j.w, j.h) * 0.5f - 2.f, cx = j.w * 0.5f, cy = j.h * 0.5f;
    c.circle(cx, cy, r, Color::white());
    c.circle(cx, cy, r - 6.f, palette::kCoin);
    c.ring(cx, cy - r * 0.18f, r * 0.22f, r * 0.08f, Color::white());
    c.roundRect(cx - r * 0.42f, cy - r * 0.12f, cx + r * 0.42f, cy + r * 0.5f, r * 0.1f, Color::white());
    c.roundRect(cx - r * 0.3f, cy + r * 0.05f, cx + r * 0.3f, cy + r * 0.12f, r * 0.03f, palette::kCoin);
}

}  // namespace assetgen
