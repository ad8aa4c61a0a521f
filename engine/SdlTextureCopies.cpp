/*
 * Caches pictures already scaled, tinted or turned, keyed by everything that shapes their pixels.
 * A request first looks for a kept copy, then must be admitted (seen recently, and room found by
 * evicting), and only then are the pixels computed and stored. A null answer tells the caller to
 * draw directly. The frame number drives both eviction and the memory of recent misses, so
 * nextFrame has to run once per frame. The pixel total and the count of copies used this frame
 * must follow each insertion and removal, because makeRoom decides by them.
 */
#include "engine/SdlTextureCopies.h"

#include "engine/Log.h"
#include "engine/SoftwareCanvas.h"
#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace eng {

namespace {

// Each shift folds high bits into low ones and each multiplication carries low bits upwards, so a
// change in a field packed near the top still reaches the low bits of the hash.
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
    // The step is the source distance per output pixel, and starting half a step in lands on the
    // centre. Shrinking 4 pixels to 2 gives a step of 2.0 and picks pixels 1 and 3; growing 2 to 4
    // gives 0.5 and picks 0, 0, 1, 1. `to` must not be zero.
    int64_t step = (int64_t{from} << 16) / to;
    return (step / 2 + step * i) >> 16;
}

}  // namespace

std::size_t SdlTextureCopies::KeyHash::operator()(const Key& key) const {
    // Going through 32 bits first keeps a negative int from filling the upper half of the word
    // with ones. The packed fields may overlap, which costs at most a collision, since Key's
    // equality decides.
    auto u = [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v)); };
    uint64_t place = (u(key.srcX) << 48) ^ (u(key.srcY) << 32) ^ (u(key.srcW) << 16) ^ u(key.srcH);
    uint64_t look = (u(key.width) << 48) ^ (u(key.height) << 32) ^ (uint64_t{key.tint.r} << 24) ^
                    (uint64_t{key.tint.g} << 16) ^ (uint64_t{key.tint.b} << 8) ^ key.opacity ^
                    (uint64_t{key.flipX} << 62) ^ (uint64_t{key.flipY} << 63);
    uint64_t turn = std::bit_cast<uint64_t>(key.degrees) ^ (uint64_t{std::bit_cast<uint32_t>(key.turnedWidth)} << 32) ^
                    std::bit_cast<uint32_t>(key.turnedHeight);
    // The different multipliers keep two equal mixed words from cancelling each other out under
    // the exclusive or.
    uint64_t h = mix(reinterpret_cast<uintptr_t>(key.source) ^ mix(place) ^ (mix(look) * 3) ^ (mix(turn) * 5));
    return static_cast<std::size_t>(h);
}

SdlTextureCopies::SdlTextureCopies(SDL_Renderer* renderer, std::size_t maxCopies, std::size_t maxPixels)
    : renderer_(renderer), maxCopies_(std::max<std::size_t>(1, maxCopies)), maxPixels_(maxPixels) {
    // Room for a full cache is set aside at once, so the table does not rehash while it fills.
    copies_.reserve(maxCopies_ + 1);
}

// SDL destroys a renderer's textures along with it, so the cache has to go while the renderer
// still lives.
SdlTextureCopies::~SdlTextureCopies() { clear(); }

// ---------------------------------------------------------------- frames

void SdlTextureCopies::nextFrame() {
    // A miss noted in frame 10 still counts in frame 12 and is forgotten on entering frame 13.
    // Resetting the usage count makes all kept copies evictable again until they are drawn.
    ++frame_;
    usedThisFrame_ = 0;
    if (!recentMisses_.empty())
        std::erase_if(recentMisses_, [this](const auto& seen) { return frame_ - seen.second > kRecentFrames; });
}

// ---------------------------------------------------------------- copies

const SdlTextureCopies::Copy* SdlTextureCopies::copyFor(const Texture& texture, const Key& key) {
    if (Copy* kept = reuse(key)) return kept;
    // Empty sizes are turned away before they are noted as a miss, and before the product below,
    // where a negative size would turn into a huge unsigned one.
    if (key.width <= 0 || key.height <= 0 || key.srcW <= 0 || key.srcH <= 0) return nullptr;
    std::size_t pixels = static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height);
    if (!admit(key, pixels)) return nullptr;
    Copy made = make(texture, key);
    // admit has already forgotten the earlier sighting, so after a failure here the next request
    // counts as a first one again.
    if (made.argb.empty()) {
        ++counts_.declined;
        return nullptr;
    }
    return keep(key, std::move(made));
}

const SdlTextureCopies::Copy* SdlTextureCopies::turnedCopyFor(SDL_Texture* picture, const Texture& texture,
                                                               const Key& key) {
    if (Copy* kept = reuse(key)) return kept;
    // Written as a negated comparison so that a NaN size is refused too.
    if (!picture || key.srcW <= 0 || key.srcH <= 0 || !(key.turnedWidth >= 1.0f) || !(key.turnedHeight >= 1.0f))
        return nullptr;
    // Turned, the picture reaches at most half its diagonal from its centre.
    double reach = std::ceil(std::hypot(static_cast<double>(key.turnedWidth), static_cast<double>(key.turnedHeight)));
    // Checked before the casts below, so an infinite or enormous size never reaches an integer.
    if (reach > 4096.0) return nullptr;
    // The trimmed size is not known before turning, so room is made for a square as wide as the
    // diagonal: 300 x 400 has a diagonal of 500 and asks for 250000 pixels. keep later charges
    // only what the trimmed copy holds.
    std::size_t bound = static_cast<std::size_t>(reach) * static_cast<std::size_t>(reach);
    if (!admit(key, bound)) return nullptr;
    Copy made = turnHere(texture, key);
    if (made.argb.empty()) made = makeTurned(picture, key);
    if (made.argb.empty()) {
        ++counts_.declined;
        return nullptr;
    }
    return keep(key, std::move(made));
}

// Uploads the copy on first request and remembers the texture in it, which the mutable member
// allows on a const copy. A failure is not remembered, so the next call tries again. The cache
// destroys the texture when the copy leaves.
SDL_Texture* SdlTextureCopies::textureOf(const Copy& copy) const {
    if (copy.texture) return copy.texture;
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, copy.width, copy.height);
    if (!made) {
        ENG_LOG("SdlTextureCopies: no %d x %d texture for a copy: %s", copy.width, copy.height, SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(made, nullptr, copy.argb.data(), copy.width * 4);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeNearest);
    copy.texture = made;
    return made;
}

// The frame stamp makes a copy drawn many times in one frame count once in usedThisFrame_.
// makeRoom compares that count with the number of copies, so counting twice would make it refuse
// newcomers while idle copies remain.
SdlTextureCopies::Copy* SdlTextureCopies::reuse(const Key& key) {
    auto found = copies_.find(key);
    if (found == copies_.end()) return nullptr;
    Copy& copy = found->second;
    if (copy.lastUsed != frame_) ++usedThisFrame_;
    copy.lastUsed = frame_;
    ++counts_.hits;
    return &copy;
}

bool SdlTextureCopies::admit(const Key& key, std::size_t pixels) {
    // A one-off (a picture zooming through sizes) is cheaper drawn directly than copied first.
    auto [seen, first] = recentMisses_.try_emplace(key, frame_);
    // The first request only leaves its frame number behind. A second one, even within the same
    // frame, goes on to look for room.
    if (first) {
        ++counts_.declined;
        return false;
    }
    if (!makeRoom(pixels)) {
        // Renewing the stamp keeps a picture refused for lack of room among the recent ones, so it
        // can be admitted as soon as space appears, without another first sighting.
        seen->second = frame_;
        ++counts_.declined;
        return false;
    }
    // makeRoom touches only the kept copies, so the iterator into the misses is still valid here.
    recentMisses_.erase(seen);
    return true;
}

// Takes over the finished pixels and does the bookkeeping. The size has to be read before the move
// empties the vector. The returned pointer holds until this copy is dropped or the cache cleared,
// since the map's elements stay put when it grows.
const SdlTextureCopies::Copy* SdlTextureCopies::keep(const Key& key, Copy&& copy) {
    copy.lastUsed = frame_;
    copy.pixels = copy.argb.size();
    pixels_ += copy.pixels;
    ++usedThisFrame_;
    ++counts_.made;
    return &copies_.insert_or_assign(key, std::move(copy)).first->second;
}

bool SdlTextureCopies::makeRoom(std::size_t pixels) {
    // A picture larger than the whole budget is refused before anything is evicted for it in vain.
    if (pixels > maxPixels_) return false;
    // Counts the newcomer in advance: with a limit of 384 copies and 384 kept, one has to leave.
    // An empty cache always satisfies both limits, so the search below has at least one copy to
    // look at.
    while (copies_.size() + 1 > maxCopies_ || pixels_ + pixels > maxPixels_) {
        // Everything kept went into this very frame: evicting one would only have it made
        // again next frame.
        if (usedThisFrame_ >= copies_.size()) return false;
        // A linear search for the lowest frame stamp; it runs only when a newcomer needs space,
        // not on hits.
        auto oldest = copies_.begin();
        for (auto it = copies_.begin(); it != copies_.end(); ++it)
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        if (oldest->second.lastUsed == frame_) return false;
        drop(oldest);
        ++counts_.evicted;
    }
    return true;
}

// Removes one copy and takes it out of the totals, which must happen while the entry still exists.
// Eviction never picks a copy used this frame, but releasing a source can, hence the correction of
// the count. Pointers handed out for this copy are dead afterwards.
void SdlTextureCopies::drop(std::unordered_map<Key, Copy, KeyHash>::iterator it) {
    if (it->second.lastUsed == frame_ && usedThisFrame_ > 0) --usedThisFrame_;
    pixels_ -= it->second.pixels;
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    copies_.erase(it);
}

void SdlTextureCopies::releaseCopiesOf(const void* source) {
    // Erasing invalidates only the erased element's iterator, so the next one is fetched
    // beforehand.
    for (auto it = copies_.begin(); it != copies_.end();) {
        auto next = std::next(it);
        if (it->first.source == source) drop(it);
        it = next;
    }
    // Sources are known by address alone. A new picture allocated at the same address would
    // otherwise inherit the old one's sighting, just as it would be shown the old one's copies.
    std::erase_if(recentMisses_, [source](const auto& seen) { return seen.first.source == source; });
}

// The frame number and the counts run on; only what is kept and what was recently missed is
// forgotten.
void SdlTextureCopies::clear() {
    for (auto& [key, copy] : copies_)
        if (copy.texture) SDL_DestroyTexture(copy.texture);
    copies_.clear();
    recentMisses_.clear();
    pixels_ = 0;
    usedThisFrame_ = 0;
}

// Each output pixel takes the picture's pixel under its centre, times the tint and the
// opacity as SDL's own colour and alpha modulation computes them.
SdlTextureCopies::Copy SdlTextureCopies::make(const Texture& texture, const Key& key) const {
    // A picture on an atlas page is read where it lies on the page.
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    if (tw <= 0 || th <= 0) return {};
    const Texture& page = texture.getPage();
    const std::size_t pageRow = static_cast<std::size_t>(page.getPixelsWide()) * 4;
    // The source column is the same for every row, so it is worked out once per output column.
    std::vector<int> columns(static_cast<std::size_t>(key.width));
    for (int i = 0; i < key.width; ++i) {
        // Mirroring reverses the output position before sampling: at width 4, output pixel 0 shows
        // what pixel 3 would have shown.
        int at = key.flipX ? key.width - 1 - i : i;
        int64_t x = key.srcX + sampleAt(at, key.srcW, key.width);
        // Clamped to the picture rather than the page, so a part reaching past the edge repeats
        // the edge pixel instead of reading a neighbour on the atlas.
        columns[static_cast<std::size_t>(i)] = static_cast<int>(std::clamp<int64_t>(x, 0, tw - 1));
    }
    Copy copy;
    copy.width = key.width;
    copy.height = key.height;
    copy.shown = SDL_Rect{0, 0, key.width, key.height};
    copy.argb.resize(static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height));
    const uint8_t* pixels = page.getPixels().data() + static_cast<std::size_t>(texture.getPageY()) * pageRow +
                            static_cast<std::size_t>(texture.getPageX()) * 4;
    const Uint32 tr = key.tint.r, tg = key.tint.g, tb = key.tint.b, op = key.opacity;
    uint32_t* out = copy.argb.data();
    for (int j = 0; j < key.height; ++j) {
        int at = key.flipY ? key.height - 1 - j : j;
        int64_t y = key.srcY + sampleAt(at, key.srcH, key.height);
        const uint8_t* row =
            pixels + static_cast<std::size_t>(std::clamp<int64_t>(y, 0, th - 1)) * pageRow;
        for (int i = 0; i < key.width; ++i) {
            const uint8_t* p = row + static_cast<std::size_t>(columns[static_cast<std::size_t>(i)]) * 4;
            // Integer division rounds down: a channel of 200 under a tint of 128 becomes 25600 /
            // 255 = 100, while 255 leaves it unchanged.
            Uint32 r = p[0] * tr / 255, g = p[1] * tg / 255, b = p[2] * tb / 255, a = p[3] * op / 255;
            *out++ = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return copy;
}

// Turned as SDL turns it, from the picture's pixels where they lie (on its atlas page), and
// trimmed to what is not fully transparent like SDL's own turn below.
SdlTextureCopies::Copy SdlTextureCopies::turnHere(const Texture& texture, const Key& key) {
    // The picture is described by its first pixel on the page and the page's width as the row
    // length, so nothing is copied before the turn.
    const Texture& page = texture.getPage();
    const SoftwareCanvas::Picture picture{
        reinterpret_cast<const uint32_t*>(page.getPixels().data()) +
            static_cast<std::ptrdiff_t>(texture.getPageY()) * page.getPixelsWide() + texture.getPageX(),
        page.getPixelsWide(), texture.getPixelsWide(), texture.getPixelsHigh(), true, nullptr};
    std::vector<uint32_t> turned;
    SoftwareCanvas::Box box;
    if (!SoftwareCanvas::turnedPicture(picture, key.srcX, key.srcY, key.srcW, key.srcH, key.turnedWidth,
                                       key.turnedHeight, key.degrees, key.flipX, key.flipY, turned, box))
        return {};
    const int side = box.x1 - box.x0;
    // The bounds start inside out, so the first visible pixel sets all four. x1 and y1 lie one
    // past the last visible pixel.
    int x0 = side, y0 = box.y1 - box.y0, x1 = 0, y1 = 0;
    const auto across = static_cast<std::size_t>(side);
    for (int y = 0; y < box.y1 - box.y0; ++y)
        for (int x = 0; x < side; ++x)
            if (turned[static_cast<std::size_t>(y) * across + static_cast<std::size_t>(x)] >> 24) {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1;  // all transparent: one clear pixel draws nothing
    Copy copy;
    copy.width = x1 - x0;
    copy.height = y1 - y0;
    copy.argb.resize(static_cast<std::size_t>(copy.width) * static_cast<std::size_t>(copy.height));
    for (int y = 0; y < copy.height; ++y)
        std::copy_n(turned.data() + static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(side) + x0, copy.width,
                    copy.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(copy.width));
    // Trimming moves the corner: with the box starting at -10 and three clear columns cut away,
    // the copy lands at -7.
    copy.shown = SDL_Rect{box.x0 + x0, box.y0 + y0, copy.width, copy.height};
    return copy;
}

// SDL turns the picture into a scratch target without blending, so the target holds its turned
// surface exactly; only the part that is not fully transparent is kept, as blending the rest
// would leave every pixel as it was. SDL places a turned picture from the whole pixel its
// corner falls in, so one drawn at a whole-pixel corner serves every position.
SdlTextureCopies::Copy SdlTextureCopies::makeTurned(SDL_Texture* picture, const Key& key) const {
    const double reach =
        std::ceil(std::hypot(static_cast<double>(key.turnedWidth), static_cast<double>(key.turnedHeight)));
    // The margin leaves room for corners that swing out past the upright rectangle. A 30 x 40
    // picture has a diagonal of 50, hence a margin of 27 and a side of 96; its centre at (42, 47)
    // then has more than the needed 25 pixels on every side.
    const int margin = static_cast<int>(reach) / 2 + 2;
    const int side = 2 * margin + static_cast<int>(std::ceil(std::max(key.turnedWidth, key.turnedHeight))) + 2;
    SDL_Texture* scratch = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side);
    if (!scratch) return {};

    // Everything the owner set up is put back as it was.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{0, 0, 0, 0};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer_, &clip);
    SDL_BlendMode drawMode = SDL_BLENDMODE_BLEND, pictureMode = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(renderer_, &drawMode);
    Uint8 dr = 0, dg = 0, db = 0, da = 0, mr = 255, mg = 255, mb = 255, ma = 255;
    SDL_GetRenderDrawColor(renderer_, &dr, &dg, &db, &da);
    SDL_GetTextureBlendMode(picture, &pictureMode);
    SDL_GetTextureColorMod(picture, &mr, &mg, &mb);
    SDL_GetTextureAlphaMod(picture, &ma);

    std::vector<Uint32> turned(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    SDL_SetRenderTarget(renderer_, scratch);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    // The modulation is neutral here because a turned key carries no tint or opacity; whatever the
    // owner had set on the picture would otherwise be baked into the copy.
    SDL_SetTextureColorMod(picture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture, 255);
    const SDL_Rect src{key.srcX, key.srcY, key.srcW, key.srcH};
    const SDL_FRect dst{static_cast<float>(margin), static_cast<float>(margin), key.turnedWidth, key.turnedHeight};
    const auto flip = static_cast<SDL_RendererFlip>((key.flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                    (key.flipY ? SDL_FLIP_VERTICAL : 0));
    // The read takes the current target, so it must come before the owner's target is put back. It
    // is skipped when the draw failed.
    const bool drawn = SDL_RenderCopyExF(renderer_, picture, &src, &dst, key.degrees, nullptr, flip) == 0 &&
                       SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, turned.data(), side * 4) == 0;

    SDL_SetTextureBlendMode(picture, pictureMode);
    SDL_SetTextureColorMod(picture, mr, mg, mb);
    SDL_SetTextureAlphaMod(picture, ma);
    // The clip applies to whichever target is current, so the target goes back first and the clip
    // after it.
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, drawMode);
    SDL_SetRenderDrawColor(renderer_, dr, dg, db, da);
    SDL_DestroyTexture(scratch);
    // Failure is looked at only now, so the owner's state is restored and the scratch texture
    // freed either way.
    if (!drawn) {
        ENG_LOG("SdlTextureCopies: cannot turn a picture into a copy: %s", SDL_GetError());
        return {};
    }

    int x0 = side, y0 = side, x1 = 0, y1 = 0;
    const auto across = static_cast<std::size_t>(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (turned[static_cast<std::size_t>(y) * across + static_cast<std::size_t>(x)] >> 24) {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1;  // all transparent: one clear pixel draws nothing
    const int w = x1 - x0, h = y1 - y0;
    Copy copy;
    copy.width = w;
    copy.height = h;
    copy.argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(turned.data() + static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(side) + x0, w,
                    copy.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
    // The picture's corner was drawn at the margin, so subtracting it gives the offset from that
    // corner: a first visible column of 22 under a margin of 27 becomes -5.
    copy.shown = SDL_Rect{x0 - margin, y0 - margin, w, h};
    return copy;
}

}  // namespace eng
