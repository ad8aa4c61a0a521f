#include "engine/ImageDecoder.h"

#include "engine/Log.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <optional>
#include <cstring>

namespace eng {

namespace {

// Converts whatever layout the file had into rows of RGBA bytes; takes the surface.
std::optional<ImageDecoder::Pixels> pixelsFromSurface(SDL_Surface* decoded, const std::string& key) {
    // A decoder that already gave rows of RGBA bytes (as PNG's does for pictures with alpha) is
    // copied from once, without a converted copy in between: the conversion of such a surface
    // is a plain copy too, and a page of 2048 x 2048 pixels is 16 MB.
    if (decoded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_HasColorKey(decoded) && decoded->w > 0 &&
        decoded->h > 0 && !SDL_MUSTLOCK(decoded)) {
        const std::size_t rowBytes = static_cast<std::size_t>(decoded->w) * 4;
        const auto* src = static_cast<const uint8_t*>(decoded->pixels);
        std::vector<uint8_t> pixels;
        if (static_cast<std::size_t>(decoded->pitch) == rowBytes) {
            pixels.assign(src, src + rowBytes * static_cast<std::size_t>(decoded->h));
        } else {
            pixels.reserve(rowBytes * static_cast<std::size_t>(decoded->h));
            for (int y = 0; y < decoded->h; ++y) {
                const uint8_t* row = src + static_cast<std::size_t>(decoded->pitch) * static_cast<std::size_t>(y);
                pixels.insert(pixels.end(), row, row + rowBytes);
            }
        }
        ImageDecoder::Pixels out{decoded->w, decoded->h, std::move(pixels)};
        SDL_FreeSurface(decoded);
        return out;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        ENG_LOG("ImageDecoder: cannot convert \"%s\": %s", key.c_str(), SDL_GetError());
        return std::nullopt;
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
    return ImageDecoder::Pixels{w, h, std::move(pixels)};
}

Texture* textureFromSurface(SDL_Surface* decoded, const std::string& key) {
    std::optional<ImageDecoder::Pixels> pixels = pixelsFromSurface(decoded, key);
    if (!pixels) return nullptr;
    return Texture::create(pixels->width, pixels->height, std::move(pixels->rgba), key);
}

uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

enum class HeaderFormat { kNone, kPng, kJpeg };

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

// Every chunk of a PNG lies within the bytes, up to the end chunk. The decoder believes a chunk's
// declared length and, fed from memory, goes on inflating for as long as that length says: a few
// hundred bytes declaring image data of a gigabyte would hold up the frame for many seconds.
bool pngChunksFit(const uint8_t* p, std::size_t size) {
    std::size_t at = 8;  // past the signature
    while (size - at >= 12) {
        std::size_t length = bigEndian(p + at, 4);
        if (length > size - at - 12) return false;
        bool last = std::memcmp(p + at + 4, "IEND", 4) == 0;
        at += 12 + length;
        if (last) return true;
    }
    return false;
}

// The format whose header declares the size, and the size; kNone when neither header can be read.
HeaderFormat readHeader(const void* bytes, std::size_t size, int& width, int& height) {
    if (!bytes) return HeaderFormat::kNone;
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t w = 0, h = 0;
    HeaderFormat format = HeaderFormat::kNone;
    if (pngSize(p, size, w, h)) format = HeaderFormat::kPng;
    else if (jpegSize(p, size, w, h)) format = HeaderFormat::kJpeg;
    else return HeaderFormat::kNone;
    if (w == 0 || h == 0 || w > static_cast<uint32_t>(INT_MAX) || h > static_cast<uint32_t>(INT_MAX))
        return HeaderFormat::kNone;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return format;
}

}  // namespace

bool ImageDecoder::readImageSize(const void* bytes, std::size_t size, int& width, int& height) {
    return readHeader(bytes, size, width, height) != HeaderFormat::kNone;
}

Texture* ImageDecoder::decodeMemoryBounded(const void* bytes, std::size_t size, const std::string& key, int maxSide) {
    std::optional<Pixels> pixels = decodePixelsBounded(bytes, size, key, maxSide);
    if (!pixels) return nullptr;
    return Texture::create(pixels->width, pixels->height, std::move(pixels->rgba), key);
}

std::optional<ImageDecoder::Pixels> ImageDecoder::decodePixelsBounded(const void* bytes, std::size_t size,
                                                                      const std::string& key, int maxSide) {
    int width = 0, height = 0;
    HeaderFormat format = readHeader(bytes, size, width, height);
    if (format == HeaderFormat::kNone) {
        ENG_LOG("ImageDecoder: \"%s\" is no PNG or JPEG whose size can be read; not decoded", key.c_str());
        return std::nullopt;
    }
    if (width > maxSide || height > maxSide) {
        ENG_LOG("ImageDecoder: \"%s\" is %d x %d, larger than %d on a side; not decoded", key.c_str(), width, height,
                maxSide);
        return std::nullopt;
    }
    if (format == HeaderFormat::kPng && !pngChunksFit(static_cast<const uint8_t*>(bytes), size)) {
        ENG_LOG("ImageDecoder: \"%s\" is a damaged PNG (a chunk runs past its end, or the end chunk is missing); "
                "not decoded",
                key.c_str());
        return std::nullopt;
    }
    if (size > static_cast<std::size_t>(INT_MAX)) {
        ENG_LOG("ImageDecoder: \"%s\" is too large to read (%zu bytes)", key.c_str(), size);
        return std::nullopt;
    }
    // Only the format whose header was checked may unpack the bytes: the general loader guesses
    // the format anew, and bytes that begin like a small JPEG can go on as a picture of another
    // format, as large as it declares.
    SDL_RWops* memory = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!memory) {
        ENG_LOG("ImageDecoder: cannot read \"%s\": %s", key.c_str(), SDL_GetError());
        return std::nullopt;
    }
    SDL_Surface* decoded = format == HeaderFormat::kPng ? IMG_LoadPNG_RW(memory) : IMG_LoadJPG_RW(memory);
    SDL_RWclose(memory);
    if (!decoded) {
        ENG_LOG("ImageDecoder: \"%s\" is not a picture: %s", key.c_str(), IMG_GetError());
        return std::nullopt;
    }
    if (decoded->w > maxSide || decoded->h > maxSide) {
        ENG_LOG("ImageDecoder: \"%s\" unpacked to %d x %d, larger than %d on a side; not shown", key.c_str(),
                decoded->w, decoded->h, maxSide);
        SDL_FreeSurface(decoded);
        return std::nullopt;
    }
    return pixelsFromSurface(decoded, key);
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

std::optional<ImageDecoder::Pixels> ImageDecoder::decodePixels(const void* bytes, std::size_t size,
                                                               const std::string& key) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        ENG_LOG("ImageDecoder: \"%s\" has no picture data (%zu bytes)", key.c_str(), size);
        return std::nullopt;
    }
    SDL_RWops* memory = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!memory) {
        ENG_LOG("ImageDecoder: cannot read \"%s\": %s", key.c_str(), SDL_GetError());
        return std::nullopt;
    }
    SDL_Surface* decoded = IMG_Load_RW(memory, 1);
    if (!decoded) {
        ENG_LOG("ImageDecoder: \"%s\" is not a picture: %s", key.c_str(), IMG_GetError());
        return std::nullopt;
    }
    return pixelsFromSurface(decoded, key);
}

Texture* ImageDecoder::decodeMemory(const void* bytes, std::size_t size, const std::string& key) {
    std::optional<Pixels> pixels = decodePixels(bytes, size, key);
    if (!pixels) return nullptr;
    return Texture::create(pixels->width, pixels->height, std::move(pixels->rgba), key);
}

}  // namespace eng
