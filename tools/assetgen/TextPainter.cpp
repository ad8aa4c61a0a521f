/*
 * Sets lines of text in Roboto and blends them onto a Canvas as coloured masks. A drawing call
 * picks a pixel size that fits its room, gets the face for it from a cache keyed by weight and
 * size, measures, then renders each line. The public calls take the lock and the private helpers
 * rely on it being held; it is not recursive, so no helper may call back into a locking method.
 */
#include "tools/assetgen/TextPainter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

constexpr float kCapHeight = 0.711f;  // Roboto's capitals stand this fraction of the size tall

const char* faceFile(TextPainter::Weight weight) {
    switch (weight) {
        case TextPainter::Weight::Thin: return "Roboto-Thin.ttf";
        case TextPainter::Weight::Regular: return "Roboto-Regular.ttf";
        case TextPainter::Weight::Bold: return "Roboto-Bold.ttf";
    }
    return "Roboto-Regular.ttf";
}

}  // namespace

TextPainter::TextPainter(std::string fontDir) : fontDir_(std::move(fontDir)) {
    started_ = TTF_Init() == 0;
}

TextPainter::~TextPainter() {
    // Faces must be closed while the library is still running, so this comes before TTF_Quit.
    // Entries are null where a face failed to open. No lock is taken, so painting must have ended
    // by now.
    for (auto& [key, face] : fonts_)
        if (face) TTF_CloseFont(face);
    if (started_) TTF_Quit();
}

bool TextPainter::ready(std::string& error) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!started_) {
        error = std::string("the font library did not start: ") + TTF_GetError();
        return false;
    }
    // Opening one size of each weight finds a missing file before any painting starts; these faces
    // stay in the cache.
    for (Weight w : {Weight::Thin, Weight::Regular, Weight::Bold}) {
        if (!font(w, 32)) {
            error = "cannot open " + fontDir_ + "/" + faceFile(w) + ": " + TTF_GetError();
            return false;
        }
    }
    return true;
}

_TTF_Font* TextPainter::font(Weight weight, int size) {
    size = std::max(size, 4);
    auto key = std::make_pair(static_cast<int>(weight), size);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    std::string path = fontDir_ + "/" + faceFile(weight);
    TTF_Font* face = TTF_OpenFont(path.c_str(), size);
    // A failed open is stored too, so later requests for that weight and size get null at once
    // without trying the file again.
    fonts_[key] = face;
    return face;
}

int TextPainter::measure(_TTF_Font* face, const std::string& line) {
    int w = 0, h = 0;
    if (!face || line.empty() || TTF_SizeUTF8(face, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

void TextPainter::drawLine(Canvas& canvas, _TTF_Font* face, int size, const std::string& line, float left,
                           float capMiddle, Color color) {
    if (!face || line.empty()) return;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return;
    // ARGB8888 puts the alpha in the top byte of each pixel, which is where the loop below reads
    // the glyph's coverage.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    if (!argb) return;
    Canvas mask(argb->w, argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        // The pitch is in bytes and can exceed the width times four, so rows are stepped in bytes
        // before the cast.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            float a = static_cast<float>(row[x] >> 24) / 255.f;
            if (a > 0.f) mask.blendPixel(x, y, Color::white(), a);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    // The baseline lies one ascent below the surface's top. At size 100 it lands 35.55 pixels
    // under capMiddle, and capitals 71.1 tall then reach equally far above it.
    float top = capMiddle - static_cast<float>(TTF_FontAscent(face)) + kCapHeight * size * 0.5f;
    canvas.drawMask(mask, static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), color);
}

void TextPainter::drawCentred(Canvas& canvas, const std::vector<std::string>& lines, float cx, float cy, float size,
                              float maxWidth, float maxHeight, Color color, Weight weight) {
    if (lines.empty()) return;
    std::lock_guard<std::mutex> hold(lock_);
    int px = static_cast<int>(size);
    _TTF_Font* face = nullptr;
    // Shrink until the widest line and the stack fit; kerning keeps widths close to linear.
    for (int attempt = 0; attempt < 6; ++attempt) {
        face = font(weight, px);
        if (!face) return;
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, measure(face, l));
        float tall = static_cast<float>(TTF_FontLineSkip(face)) * (lines.size() - 1) + kCapHeight * px;
        // The tighter of width and height decides. A widest line of 300 in a room of 200 gives
        // 0.67, so 30 pixels become 20 and the text is measured again.
        float fit = std::min(widest > 0 ? maxWidth / widest : 1.f, tall > 0.f ? maxHeight / tall : 1.f);
        if (fit >= 1.f || px <= 6) break;
        px = std::max(6, static_cast<int>(std::floor(px * fit)));
    }
    // Lines are drawn a little closer together than the full skip used for the height test.
    float skip = static_cast<float>(TTF_FontLineSkip(face)) * 0.92f;
    // The middle of the stack falls on cy: three lines with a skip of 20 sit at cy - 20, cy and cy
    // + 20.
    float first = cy - skip * (lines.size() - 1) * 0.5f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float w = static_cast<float>(measure(face, lines[i]));
        drawLine(canvas, face, px, lines[i], cx - w * 0.5f, first + skip * i, color);
    }
}

void TextPainter::drawLeft(Canvas& canvas, const std::string& line, float x, float cy, float size, float maxWidth,
                           Color color, Weight weight) {
    std::lock_guard<std::mutex> hold(lock_);
    int px = static_cast<int>(size);
    _TTF_Font* face = font(weight, px);
    int w = measure(face, line);
    if (w > maxWidth && w > 0) {
        // One proportional step, not measured again: 40 pixels with a width of 300 in a room of
        // 200 become 26. The result is never below 6, even if the line then overruns.
        px = std::max(6, static_cast<int>(std::floor(px * maxWidth / w)));
        face = font(weight, px);
    }
    drawLine(canvas, face, px, line, x, cy, color);
}

}  // namespace assetgen
