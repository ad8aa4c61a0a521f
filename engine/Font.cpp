/*
 * Opens a TrueType face through SDL_ttf, measures lines and renders them to tightly packed RGBA
 * bytes. The library starts on the first init, and measuring and rendering need an init that
 * succeeded. The face stays open until the destructor closes it.
 */
#include "engine/Font.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

namespace eng {

namespace {
bool ttfReady() {
    // The static runs the start-up once; a failure is remembered and not retried.
    static bool ready = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        ENG_LOG("Font: the TrueType library did not start: %s", TTF_GetError());
        return false;
    }();
    return ready;
}
}  // namespace

Font* Font::create(const std::string& path, int pixelSize) { return createAutoreleased<Font>(path, pixelSize); }

bool Font::init(const std::string& path, int pixelSize) {
    if (pixelSize <= 0) {
        ENG_LOG("Font: \"%s\" asked for at size %d", path.c_str(), pixelSize);
        return false;
    }
    if (!ttfReady()) return false;
    // The members are filled only after the face opens, so a failed init leaves them at their
    // defaults.
    font_ = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font_) {
        ENG_LOG("Font: cannot open \"%s\": %s", path.c_str(), TTF_GetError());
        return false;
    }
    path_ = path;
    pixelSize_ = pixelSize;
    lineHeight_ = TTF_FontLineSkip(font_);
    return true;
}

Font::~Font() {
    if (font_) TTF_CloseFont(font_);
}

int Font::measureWidth(const std::string& utf8Line) const {
    if (utf8Line.empty()) return 0;
    int w = 0, h = 0;
    // Text that cannot be measured counts as zero wide, just like an empty line.
    if (TTF_SizeUTF8(font_, utf8Line.c_str(), &w, &h) != 0) return 0;
    return w;
}

// The outputs are untouched if rendering or conversion fails.
bool Font::renderLine(const std::string& utf8Line, std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (utf8Line.empty()) return false;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font_, utf8Line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return false;
    // RGBA32 names the byte order R, G, B, A in memory on either endianness.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    if (!converted) return false;
    width = converted->w;
    height = converted->h;
    std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    rgba.assign(rowBytes * static_cast<std::size_t>(height), 0);
    SDL_LockSurface(converted);
    const auto* src = static_cast<const uint8_t*>(converted->pixels);
    // Copied row by row because the pitch may include padding: a 5-pixel row has 20 bytes of
    // pixels, but the next may start later.
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + rowBytes * static_cast<std::size_t>(y),
                    src + static_cast<std::size_t>(converted->pitch) * static_cast<std::size_t>(y), rowBytes);
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return width > 0 && height > 0;
}

}  // namespace eng
