/*
 * Checks a cache of ready-made picture copies against an SDL software renderer that draws into
 * memory. A test builds its own cache, asks copyFor for a picture under a key and reads the
 * answer: null leaves the caller to draw the picture directly, a Copy holds the finished pixels. A
 * first ask leaves only a sighting, a second one soon enough makes the copy, and nextFrame moves
 * the clock by which recency and eviction are judged. The order of asks and frames in a test
 * therefore matters, since an ask can itself change what the cache remembers.
 */
#include "engine/SdlTextureCopies.h"

#include "engine/AutoreleasePool.h"
#include "engine/RefPtr.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Key = eng::SdlTextureCopies::Key;
using Copy = eng::SdlTextureCopies::Copy;

// A software renderer on a small surface, and a 2 x 2 picture: red, green / blue, white, half
// transparent on the right.
class SdlTextureCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        // The bytes run R, G, B, A from the top left, so the alpha of 128 falls on green and
        // white, the right column.
        picture = eng::Texture::create(2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 255, 255, 128},
                                       "four pixels");
        other = eng::Texture::create(2, 2, std::vector<uint8_t>(16, 255), "white");
        // Drained only once both pictures sit in RefPtr members, so that from here on they live by
        // those references and not by the pool.
        eng::AutoreleasePool::instance().drain();
    }
    // The renderer draws into the surface, so it goes first. A cache made in a test body has
    // already been destroyed by then, because the body's locals end before TearDown runs.
    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }

    // Fields not set here keep the defaults of Key, so two keys for one picture differ only in
    // size unless a test changes more.
    Key keyOf(const eng::Texture* source, int width, int height) const {
        Key key;
        key.source = source;
        key.srcW = source->getPixelsWide();
        key.srcH = source->getPixelsHigh();
        key.width = width;
        key.height = height;
        return key;
    }
    // Asked for twice in one frame, which earns a copy when there is room.
    const Copy* wanted(eng::SdlTextureCopies& copies, const Key& key) {
        // When a copy is already kept, the first ask returns it and no second one is made, so the
        // counters move once.
        if (const Copy* kept = copies.copyFor(sourceOf(key), key)) return kept;
        return copies.copyFor(sourceOf(key), key);
    }
    const eng::Texture& sourceOf(const Key& key) const { return key.source == other.get() ? *other : *picture; }

    // The copy's own pixels, ARGB, as SDL copies its texture onto the surface without blending.
    std::vector<Uint32> pixelsOf(const eng::SdlTextureCopies& copies, const Copy& made, int width, int height) {
        SDL_Texture* copy = copies.textureOf(made);
        EXPECT_NE(copy, nullptr);
        // ASSERT cannot be used in a function that returns a value, so the null case is reported
        // above and left by hand.
        if (!copy) return {};
        // Without blending SDL stores the copy's alpha along with its colour. Blended, the half
        // transparent pixels would mix with whatever the surface held before.
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
        SDL_Rect where{0, 0, width, height};
        SDL_RenderCopy(renderer, copy, nullptr, &where);
        // SDL may queue draws, so the surface can be read only after the flush.
        SDL_RenderFlush(renderer);
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
        std::vector<Uint32> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x]);
        return out;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    eng::RefPtr<eng::Texture> picture;
    eng::RefPtr<eng::Texture> other;
};

TEST_F(SdlTextureCopiesTest, ACopyIsTintedFadedMirroredAndScaledAsSdlWouldDrawIt) {
    eng::SdlTextureCopies copies(renderer);
    Key key = keyOf(picture.get(), 4, 2);
    key.tint = {255, 128, 0};
    key.opacity = 102;  // 40 %
    key.flipX = true;
    const Copy* copy = wanted(copies, key);
    ASSERT_NE(copy, nullptr);
    // Each pixel of the picture twice across, mirrored; colour times the tint and alpha times
    // the opacity, each as x * m / 255.
    const Uint32 green = (51u << 24) | (0u << 16) | (128u << 8) | 0u;  // alpha 128 * 102 / 255
    const Uint32 red = (102u << 24) | (255u << 16) | (0u << 8) | 0u;
    // White keeps 255 in red, gets 255 * 128 / 255 = 128 in green and loses its blue to the tint's
    // 0.
    const Uint32 white = (51u << 24) | (255u << 16) | (128u << 8) | 0u;
    const Uint32 blue = (102u << 24) | (0u << 16) | (0u << 8) | 0u;
    const std::vector<Uint32> expected{green, green, red, red, white, white, blue, blue};
    EXPECT_EQ(copy->argb, expected) << "the pixels our own blend reads";
    EXPECT_EQ(pixelsOf(copies, *copy, 4, 2), expected) << "the texture SDL draws";
    EXPECT_EQ(copies.pixels(), 8u);
}

TEST_F(SdlTextureCopiesTest, APictureIsCopiedOnlyWhenAskedForAgainSoon) {
    eng::SdlTextureCopies copies(renderer);
    Key key = keyOf(picture.get(), 3, 3);
    EXPECT_EQ(copies.copyFor(*picture, key), nullptr) << "a first sight is drawn directly";
    // The loop includes kRecentFrames itself, so the second ask comes one frame later than the
    // limit allows.
    for (uint64_t i = 0; i <= eng::SdlTextureCopies::kRecentFrames; ++i) copies.nextFrame();
    EXPECT_EQ(copies.copyFor(*picture, key), nullptr) << "asked for again too late: still a first sight";
    copies.nextFrame();
    const Copy* copy = copies.copyFor(*picture, key);
    EXPECT_NE(copy, nullptr) << "asked for again the next frame";
    // Only this ask counts as a hit: the one that made the copy counts as made, and the two that
    // returned null as declined.
    EXPECT_EQ(copies.copyFor(*picture, key), copy);
    EXPECT_EQ(copies.counts().made, 1u);
    EXPECT_EQ(copies.counts().hits, 1u);
    EXPECT_EQ(copies.counts().declined, 2u);
}

TEST_F(SdlTextureCopiesTest, TheLeastRecentlyUsedCopyMakesWayButNoneUsedThisFrame) {
    eng::SdlTextureCopies copies(renderer, 3);
    Key a = keyOf(picture.get(), 1, 1), b = keyOf(picture.get(), 2, 2), c = keyOf(picture.get(), 3, 3),
        d = keyOf(picture.get(), 4, 4), e = keyOf(picture.get(), 5, 5);
    ASSERT_NE(wanted(copies, a), nullptr);
    ASSERT_NE(wanted(copies, b), nullptr);
    ASSERT_NE(wanted(copies, c), nullptr);
    copies.nextFrame();
    // These two asks mark a and c as used in the second frame, which leaves b, last used in the
    // first, as the oldest when d needs room.
    const Copy* keptA = copies.copyFor(*picture, a);
    const Copy* keptC = copies.copyFor(*picture, c);
    copies.nextFrame();
    ASSERT_NE(wanted(copies, d), nullptr);
    EXPECT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies.counts().evicted, 1u);
    // Besides checking that a and c survived, these asks mark them as used in this frame. Together
    // with the new d they fill all three places, which is what later leaves e without one.
    EXPECT_EQ(copies.copyFor(*picture, a), keptA);
    EXPECT_EQ(copies.copyFor(*picture, c), keptC);
    EXPECT_EQ(copies.copyFor(*picture, b), nullptr) << "b was the least recently used";

    // Every copy kept went into this frame: a newcomer is drawn directly and evicts nothing.
    EXPECT_EQ(wanted(copies, e), nullptr);
    EXPECT_EQ(copies.counts().evicted, 1u);
    EXPECT_EQ(copies.copyFor(*picture, a), keptA);
}

TEST_F(SdlTextureCopiesTest, ThePixelBudgetBoundsTheCopies) {
    eng::SdlTextureCopies copies(renderer, 100, 1000);
    EXPECT_EQ(wanted(copies, keyOf(picture.get(), 40, 40)), nullptr) << "larger than the whole budget";
    // 400 pixels here and 420 on the next line make 820 of the 1000, so both fit without an
    // eviction.
    ASSERT_NE(wanted(copies, keyOf(picture.get(), 20, 20)), nullptr);
    ASSERT_NE(wanted(copies, keyOf(picture.get(), 20, 21)), nullptr);
    copies.nextFrame();
    // Touching the 20 x 21 copy a frame later makes the 20 x 20 one the older. The newcomer's 440
    // would bring 820 to 1260, and giving up 400 brings it down to 860.
    ASSERT_NE(copies.copyFor(*picture, keyOf(picture.get(), 20, 21)), nullptr);
    copies.nextFrame();
    ASSERT_NE(wanted(copies, keyOf(picture.get(), 20, 22)), nullptr) << "the 20 x 20 copy made way";
    EXPECT_EQ(copies.size(), 2u);
    EXPECT_LE(copies.pixels(), 1000u);
    EXPECT_EQ(copies.pixels(), 420u + 440u);
}

TEST_F(SdlTextureCopiesTest, CopiesLeaveWithTheirSourceOnly) {
    eng::SdlTextureCopies copies(renderer);
    ASSERT_NE(wanted(copies, keyOf(picture.get(), 3, 3)), nullptr);
    ASSERT_NE(wanted(copies, keyOf(picture.get(), 5, 5)), nullptr);
    ASSERT_NE(wanted(copies, keyOf(other.get(), 3, 3)), nullptr);
    EXPECT_EQ(copies.copyFor(*picture, keyOf(picture.get(), 7, 7)), nullptr);  // a first sighting
    copies.releaseCopiesOf(picture.get());
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies.pixels(), 9u);
    EXPECT_NE(copies.copyFor(*other, keyOf(other.get(), 3, 3)), nullptr);
    // Still the same frame as the first ask for 7 x 7, so a surviving sighting would have earned a
    // copy here.
    EXPECT_EQ(copies.copyFor(*picture, keyOf(picture.get(), 7, 7)), nullptr) << "its sightings went too";
    copies.clear();
    EXPECT_EQ(copies.size(), 0u);
    EXPECT_EQ(copies.pixels(), 0u);
}

}  // namespace
