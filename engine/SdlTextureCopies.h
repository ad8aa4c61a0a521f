#pragma once

#include "engine/Color3B.h"

#include <SDL_rect.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class Texture;

// Pictures made ready for the software rasteriser's quickest draw. SDL blits a picture that is
// scaled, tinted, faded or mirrored through its generic per-pixel path, four to five times
// slower than a plain blend of a picture at its own size; bullets are drawn at half size in the
// half-size output, in one of eleven tints, and swell in and shrink away. So a copy already
// tinted, faded, mirrored and scaled to the exact pixel size on screen is made once (straight
// alpha, like every picture) and each draw after that is a plain blend.
//
// The copies are bounded in number and in pixels, the least recently used leaving first. A
// copy is made only for a picture asked for again within a few frames, so something zooming
// through a new size every frame is drawn directly instead of being copied once per frame; and
// when every copy kept was used in the current frame, nothing is evicted for a newcomer, which
// is drawn directly too. The owner frees a source's copies when the source dies.
//
// Turned pictures are the costliest of all: SDL turns a picture into a new surface at every
// draw. A splash lies at one turn and size for most of its life while only its opacity fades, so
// a turned copy is the picture exactly as SDL turns it, made by SDL itself once, trimmed to what
// is not fully transparent, and left untinted: the tint and the opacity are applied as it is
// blended, just as SDL applies them to its own turned surface.
class SdlTextureCopies {
public:
    // What one copy shows; the picture is sampled at the centres of its output pixels, as SDL
    // samples a scaled picture.
    struct Key {
        const void* source = nullptr;            // the uploaded picture the copy is made from
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // the part shown, texture pixels
        int width = 0, height = 0;               // output pixels
        Color3B tint = Color3B::white();         // multiplies the colour
        uint8_t opacity = 255;                   // multiplies the alpha
        bool flipX = false, flipY = false;       // mirrored left to right, top to bottom
        double degrees = 0;                      // turned clockwise; 0 for an upright copy
        // a turned copy's size before rounding: SDL turns about its exact centre
        float turnedWidth = 0, turnedHeight = 0;
        bool operator==(const Key&) const = default;
    };
    // A kept copy: its pixels, which the renderer blends itself onto an output it can reach,
    // and an SDL texture of them, made only when SDL is to draw it (into a stencil's target, or
    // a window).
    struct Copy {
        std::vector<uint32_t> argb;      // width * height pixels, rows from the top, straight alpha
        int width = 0, height = 0;
        SDL_Rect shown{0, 0, 0, 0};      // turned copies: where it lands from SDL's corner
        uint64_t lastUsed = 0;           // frame number
        std::size_t pixels = 0;
        mutable SDL_Texture* texture = nullptr;  // owned; made on first use by SDL
    };
    struct Counts {           // since the cache was made
        uint64_t hits = 0;     // draws served by a copy kept from before
        uint64_t made = 0;     // copies made
        uint64_t declined = 0; // asked for and drawn directly: first sight, no room, too big
        uint64_t evicted = 0;  // dropped to make room
    };

    static constexpr std::size_t kMaxCopies = 384;         // swelling bullets need ~20 sizes per tint
    static constexpr std::size_t kMaxPixels = 4u << 20;    // 16 MB: a few full-screen pictures
    static constexpr uint64_t kRecentFrames = 2;           // a second request this recent earns a copy

    explicit SdlTextureCopies(SDL_Renderer* renderer, std::size_t maxCopies = kMaxCopies,
                              std::size_t maxPixels = kMaxPixels);
    ~SdlTextureCopies();
    SdlTextureCopies(const SdlTextureCopies&) = delete;
    SdlTextureCopies& operator=(const SdlTextureCopies&) = delete;

    // frames
    void nextFrame();  // ages what was used so far

    // copies
    // The copy `key` describes, made from `texture`'s pixels when it is due one; null when the
    // picture is to be drawn directly this time.
    const Copy* copyFor(const Texture& texture, const Key& key);
    // The turned copy `key` describes (degrees, turnedWidth and turnedHeight set; tint and
    // opacity are not part of it), made by turning `picture` as SDL would at a whole-pixel
    // corner; its `shown` is where it lands from the corner SDL would put the turned picture
    // at, in output pixels. Null when the picture is to be turned directly this time.
    // `texture` is the picture's own pixels, turned here as SDL would turn them (all but turns
    // by quarters, which SDL turns into a scratch target for the copy).
    const Copy* turnedCopyFor(SDL_Texture* picture, const Texture& texture, const Key& key);
    // The copy as an SDL texture (blending, nearest sampling); null when SDL cannot make one.
    SDL_Texture* textureOf(const Copy& copy) const;
    void releaseCopiesOf(const void* source);  // the source died or went away
    void clear();

    // state
    std::size_t size() const { return copies_.size(); }
    std::size_t pixels() const { return pixels_; }  // in all kept copies
    std::size_t maxCopies() const { return maxCopies_; }
    std::size_t maxPixels() const { return maxPixels_; }
    const Counts& counts() const { return counts_; }

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    Copy* reuse(const Key& key);                    // a kept copy, marked as used this frame
    bool admit(const Key& key, std::size_t pixels);  // whether a copy of that many pixels is due now
    const Copy* keep(const Key& key, Copy&& copy);
    Copy make(const Texture& texture, const Key& key) const;
    Copy makeTurned(SDL_Texture* picture, const Key& key) const;
    static Copy turnHere(const Texture& texture, const Key& key);  // empty when not ours to turn
    bool makeRoom(std::size_t pixels);  // false when all that could go was used this frame
    void drop(std::unordered_map<Key, Copy, KeyHash>::iterator it);

    SDL_Renderer* renderer_ = nullptr;  // not owned
    std::size_t maxCopies_ = kMaxCopies;
    std::size_t maxPixels_ = kMaxPixels;
    std::unordered_map<Key, Copy, KeyHash> copies_;
    std::unordered_map<Key, uint64_t, KeyHash> recentMisses_;  // first sightings and their frame
    std::size_t pixels_ = 0;         // in all of copies_
    std::size_t usedThisFrame_ = 0;  // copies drawn in the current frame
    uint64_t frame_ = 1;
    Counts counts_;
};

}  // namespace eng
