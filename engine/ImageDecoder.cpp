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

uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

bool pngSize(const uint8_t* p, std::size_t size, uint32_t& width, uint32_t& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    width = bigEndian(p + 16, 4);
    height = bigEndian(p + 20, 4);
    return true;
}

bool jpegSize(const uint8_t* p, std::size_t size, uint32_t& width, uint32_t& height) {
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    std::size_t i = 2;
    while (i + 1 < size) {
        if (p[i] != 0xFF) return false;
        uint8_t marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a segment
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // the picture data began with no frame header
        if (i + 4 > size) return false;
        std::size_t length = bigEndian(p + i + 2, 2);
        if (length < 2) return false;
        bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (length < 7 || i + 9 > size) return false;
            height = bigEndian(p + i + 5, 2);
            width = bigEndian(p + i + 7, 2);
            return true;
        }
        i += 2 + length;
    }
    return false;
}

}  // namespace

bool ImageDecoder::readImageSize(const void* bytes, std::size_t size, int& width, int& height) {
    if (!bytes) return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t w = 0, h = 0;
    if (!pngSize(p, size, w, h) && !jpegSize(p, size, w, h)) return false;
    if (w == 0 || h == 0 || w > static_cast<uint32_t>(INT_MAX) || h > static_cast<uint32_t>(INT_MAX)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

Texture* ImageDecoder::decodeMemoryBounded(const void* bytes, std::size_t size, const std::string& key, int maxSide) {
    int width = 0, height = 0;
    if (!readImageSize(bytes, size, width, height)) {
        ENG_LOG("ImageDecoder: \"%s\" is no PNG or JPEG whose size can be read; not decoded", key.c_str());
        return nullptr;
    }
    if (width > maxSide || height > maxSide) {
        ENG_LOG("ImageDecoder: \"%s\" is %d x %d, larger than %d on a side; not decoded", key.c_str(), width, height,
                maxSide);
        return nullptr;
    }
    return decodeMemory(bytes, size, key);
}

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
