#include "engine/ImageDecoder.h"

#include "engine/Log.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

namespace eng {

namespace {

// Converts whatever layout the file had into rows of RGBA bytes; takes the surface.
Texture* textureFromSurface(SDL_Surface* decoded, const std::string& key) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        ENG_LOG("ImageDecoder: cannot convert \"%s\": %s", key.c_str(), SDL_GetError());
        return nullptr;
    }
    std::vector<uint8_t> pixels;
    if (rgba->w > 0 && rgba->h > 0) {
        std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
        pixels.resize(rowBytes * static_cast<std::size_t>(rgba->h));
        SDL_LockSurface(rgba);
        const auto* src = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(pixels.data() + rowBytes * static_cast<std::size_t>(y),
                        src + static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y), rowBytes);
        SDL_UnlockSurface(rgba);
    }
    int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    return Texture::create(w, h, std::move(pixels), key);
}

}  // namespace

Texture* ImageDecoder::decodeFile(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        ENG_LOG("ImageDecoder: cannot open \"%s\"", path.c_str());
        return nullptr;
    }
    SDL_Surface* decoded = IMG_Load_RW(file, 1);
    if (!decoded) {
        ENG_LOG("ImageDecoder: \"%s\" is not a picture: %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    return textureFromSurface(decoded, path);
}

Texture* ImageDecoder::decodeMemory(const void* bytes, std::size_t size, const std::string& key) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        ENG_LOG("ImageDecoder: \"%s\" has no picture data (%zu bytes)", key.c_str(), size);
        return nullptr;
    }
    SDL_RWops* memory = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!memory) {
        ENG_LOG("ImageDecoder: cannot read \"%s\": %s", key.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_Surface* decoded = IMG_Load_RW(memory, 1);
    if (!decoded) {
        ENG_LOG("ImageDecoder: \"%s\" is not a picture: %s", key.c_str(), IMG_GetError());
        return nullptr;
    }
    return textureFromSurface(decoded, key);
}

}  // namespace eng
