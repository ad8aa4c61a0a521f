#include "engine/SdlTextureCopies.h"

#include "engine/Log.h"
#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace eng {

namespace {

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Which of `from` source pixels output pixel `i` of `to` shows: the one under its centre, in
// the 16.16 fixed point SDL steps through a scaled picture with, so that a copy shows the same
// pixels as SDL's own scaled draw.
int64_t sampleAt(int i, int from, int to) {
    int64_t step = (int64_t{from} << 16) / to;
    return (step / 2 + step * i) >> 16;
}

}  // namespace

std::size_t SdlTextureCopies::KeyHash::operator()(const Key& key) const {
    auto u = [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v)); };
    uint64_t place = (u(key.srcX) << 48) ^ (u(key.srcY) << 32) ^ (u(key.srcW) << 16) ^ u(key.srcH);
    uint64_t look = (u(key.width) << 48) ^ (u(key.height) << 32) ^ (uint64_t{key.tint.r} << 24) ^
                    (uint64_t{key.tint.g} << 16) ^ (uint64_t{key.tint.b} << 8) ^ key.opacity ^
                    (uint64_t{key.flipX} << 62) ^ (uint64_t{key.flipY} << 63);
    uint64_t h = mix(reinterpret_cast<uintptr_t>(key.source) ^ mix(place) ^ (mix(look) * 3));
    return static_cast<std::size_t>(h);
}

SdlTextureCopies::SdlTextureCopies(SDL_Renderer* renderer, std::size_t maxCopies, std::size_t maxPixels)
    : renderer_(renderer), maxCopies_(std::max<std::size_t>(1, maxCopies)), maxPixels_(maxPixels) {
    copies_.reserve(maxCopies_ + 1);
}

SdlTextureCopies::~SdlTextureCopies() { clear(); }

// ---------------------------------------------------------------- frames

void SdlTextureCopies::nextFrame() {
    ++frame_;
    usedThisFrame_ = 0;
    if (!recentMisses_.empty())
        std::erase_if(recentMisses_, [this](const auto& seen) { return frame_ - seen.second > kRecentFrames; });
}

// ---------------------------------------------------------------- copies

SDL_Texture* SdlTextureCopies::copyFor(const Texture& texture, const Key& key) {
    auto found = copies_.find(key);
    if (found != copies_.end()) {
        Copy& copy = found->second;
        if (copy.lastUsed != frame_) ++usedThisFrame_;
        copy.lastUsed = frame_;
        ++counts_.hits;
        return copy.texture;
    }
    if (key.width <= 0 || key.height <= 0 || key.srcW <= 0 || key.srcH <= 0) return nullptr;
    // A one-off (a picture zooming through sizes) is cheaper drawn directly than copied first.
    auto [seen, first] = recentMisses_.try_emplace(key, frame_);
    if (first) {
        ++counts_.declined;
        return nullptr;
    }
    std::size_t pixels = static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height);
    if (!makeRoom(pixels)) {
        seen->second = frame_;
        ++counts_.declined;
        return nullptr;
    }
    recentMisses_.erase(seen);
    SDL_Texture* made = make(texture, key);
    if (!made) {
        ++counts_.declined;
        return nullptr;
    }
    copies_.emplace(key, Copy{made, frame_, pixels});
    pixels_ += pixels;
    ++usedThisFrame_;
    ++counts_.made;
    return made;
}

bool SdlTextureCopies::makeRoom(std::size_t pixels) {
    if (pixels > maxPixels_) return false;
    while (copies_.size() + 1 > maxCopies_ || pixels_ + pixels > maxPixels_) {
        // Everything kept went into this very frame: evicting one would only have it made
        // again next frame.
        if (usedThisFrame_ >= copies_.size()) return false;
        auto oldest = copies_.begin();
        for (auto it = copies_.begin(); it != copies_.end(); ++it)
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        if (oldest->second.lastUsed == frame_) return false;
        drop(oldest);
        ++counts_.evicted;
    }
    return true;
}

void SdlTextureCopies::drop(std::unordered_map<Key, Copy, KeyHash>::iterator it) {
    if (it->second.lastUsed == frame_ && usedThisFrame_ > 0) --usedThisFrame_;
    pixels_ -= it->second.pixels;
    SDL_DestroyTexture(it->second.texture);
    copies_.erase(it);
}

void SdlTextureCopies::releaseCopiesOf(const void* source) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        auto next = std::next(it);
        if (it->first.source == source) drop(it);
        it = next;
    }
    std::erase_if(recentMisses_, [source](const auto& seen) { return seen.first.source == source; });
}

void SdlTextureCopies::clear() {
    for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.texture);
    copies_.clear();
    recentMisses_.clear();
    pixels_ = 0;
    usedThisFrame_ = 0;
}

// Each output pixel takes the picture's pixel under its centre, times the tint and the
// opacity as SDL's own colour and alpha modulation computes them.
SDL_Texture* SdlTextureCopies::make(const Texture& texture, const Key& key) const {
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    if (tw <= 0 || th <= 0) return nullptr;
    std::vector<int> columns(static_cast<std::size_t>(key.width));
    for (int i = 0; i < key.width; ++i) {
        int at = key.flipX ? key.width - 1 - i : i;
        int64_t x = key.srcX + sampleAt(at, key.srcW, key.width);
        columns[static_cast<std::size_t>(i)] = static_cast<int>(std::clamp<int64_t>(x, 0, tw - 1));
    }
    std::vector<Uint32> argb(static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height));
    const uint8_t* pixels = texture.getPixels().data();
    const Uint32 tr = key.tint.r, tg = key.tint.g, tb = key.tint.b, op = key.opacity;
    Uint32* out = argb.data();
    for (int j = 0; j < key.height; ++j) {
        int at = key.flipY ? key.height - 1 - j : j;
        int64_t y = key.srcY + sampleAt(at, key.srcH, key.height);
        const uint8_t* row =
            pixels + static_cast<std::size_t>(std::clamp<int64_t>(y, 0, th - 1)) * static_cast<std::size_t>(tw) * 4;
        for (int i = 0; i < key.width; ++i) {
            const uint8_t* p = row + static_cast<std::size_t>(columns[static_cast<std::size_t>(i)]) * 4;
            Uint32 r = p[0] * tr / 255, g = p[1] * tg / 255, b = p[2] * tb / 255, a = p[3] * op / 255;
            *out++ = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, key.width, key.height);
    if (!made) {
        ENG_LOG("SdlTextureCopies: no %d x %d copy of \"%s\": %s", key.width, key.height, texture.getKey().c_str(),
                SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(made, nullptr, argb.data(), key.width * 4);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeNearest);
    return made;
}

}  // namespace eng
