/*
 * Makes small PNG pictures for tests out of 32-bit RGBA surfaces held in memory, and gives them
 * back as a file or as bytes. The one-colour file writer goes through the per-pixel one, while the
 * in-memory path fills a surface and leaves the encoding to pngBytesOf. Failure shows as false or
 * an empty vector, and a surface created here is also freed here.
 */
#include "support/TestImage.h"

#include <SDL.h>
#include <SDL_image.h>


namespace test {

bool makeTestImage(const std::string& path, int width, int height,
                   const std::function<eng::Color4B(int x, int y)>& pixel) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_LockSurface(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch, since SDL may pad them beyond width * 4 bytes.
        auto* row = static_cast<uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < width; ++x) {
            eng::Color4B c = pixel(x, y);
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    SDL_UnlockSurface(surface);
    bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

bool makeTestImage(const std::string& path, int width, int height, eng::Color4B rgba) {
    return makeTestImage(path, width, height, [rgba](int, int) { return rgba; });
}

std::vector<uint8_t> testImageBytes(int width, int height, eng::Color4B rgba) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, rgba.r, rgba.g, rgba.b, rgba.a));
    std::vector<uint8_t> png = pngBytesOf(surface);
    SDL_FreeSurface(surface);
    return png;
}

std::vector<uint8_t> pngBytesOf(SDL_Surface* surface) {
    if (!surface) return {};
    // Room for the raw pixels at their widest and every header a PNG adds: compression only
    // makes it smaller.
    std::vector<uint8_t> buffer(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 8 + 4096);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 keeps the stream open after saving, because its position is read next as the length of
    // the PNG.
    bool saved = out && IMG_SavePNG_RW(surface, out, 0) == 0;
    Sint64 written = out ? SDL_RWtell(out) : 0;
    if (out) SDL_RWclose(out);
    if (!saved || written <= 0) return {};
    // A 10 by 10 surface starts with 10 * 10 * 8 + 4096 = 4896 bytes; this cuts off the unwritten
    // tail.
    buffer.resize(static_cast<std::size_t>(written));
    return buffer;
}

}  // namespace test
