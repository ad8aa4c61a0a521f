/*
 * Draws the same random case twice, once through SDL's software renderer into a surface and once
 * through SoftwareCanvas into a plain vector, and demands that no pixel differ. Each round lays
 * one random floor under both, draws, flushes SDL and then counts differences. The cases cover
 * plain blends, stretches, turns and fills, with random placement, tint, fade and clip. One test
 * leaves SDL out and compares the canvas with itself, with and without the table that lets it skip
 * clear pixels. Both sides must be given the same clip and modulation in every round, or the
 * comparison means nothing.
 */
#include "engine/SoftwareCanvas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using eng::SoftwareCanvas;

// Our own loops must leave exactly what SDL's software rasteriser leaves for the same draw, so
// each case is drawn both ways onto the same random floor and the two compared pixel by pixel.
class SoftwareCanvasTest : public ::testing::Test {
protected:
    static constexpr int kSize = 96;

    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        ours.assign(kSize * kSize, 0);
        // The canvas does not own its pixels: it points into the vector, so that vector must not
        // be reallocated, swapped or moved during a test.
        canvas.pixels = ours.data();
        // Counted in pixels here, while the pitch of an SDL surface is in bytes and is divided by
        // 4 wherever this file uses it.
        canvas.pitch = kSize;
        canvas.width = kSize;
        canvas.height = kSize;
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }

    // Random pixels, with runs of fully clear and fully opaque ones as pictures have.
    std::vector<uint32_t> randomPixels(std::size_t count) {
        std::vector<uint32_t> px(count);
        for (uint32_t& p : px) {
            p = static_cast<uint32_t>(rng());
            // About a quarter of the pixels get alpha 0, a quarter alpha 255, and the rest keep a
            // random one. Clear pixels keep their random colour, so a blend that let it leak
            // through would be noticed.
            int kind = static_cast<int>(rng() % 4);
            if (kind == 0) p &= 0x00ffffffu;
            if (kind == 1) p |= 0xff000000u;
        }
        return px;
    }
    // Writes straight into the surface's memory, so the SDL draws of the round before must have
    // been flushed by now. Otherwise they would land on top of the new floor.
    void layFloor() {
        std::vector<uint32_t> floor = randomPixels(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            std::copy_n(floor.data() + y * kSize, kSize,
                        static_cast<uint32_t*>(surface->pixels) + y * surface->pitch / 4);
        // Has to stay a copy. Both vectors have the same size, so the existing buffer is reused
        // and canvas.pixels stays valid; a move would hand over the other buffer and leave the
        // canvas pointing at freed memory.
        ours = floor;
    }
    int differing() const {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                n += static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] != ours[y * kSize + x];
        return n;
    }
    // Gives one clip in two forms: rect for SDL as position and size, the returned Box for the
    // canvas as edges, right and bottom exclusive. A start of up to 39 and a size of up to 79 can
    // put an edge at 118, past the canvas of 96, so clips running off the output are covered too.
    SoftwareCanvas::Box randomClip(SDL_Rect& rect) {
        int x0 = static_cast<int>(rng() % 40), y0 = static_cast<int>(rng() % 40);
        rect = SDL_Rect{x0, y0, 20 + static_cast<int>(rng() % 60), 20 + static_cast<int>(rng() % 60)};
        return {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
    }

    // The seed is fixed and the fixture is built anew for each test, so a failing case number can
    // be found again. Adding or removing a draw from rng shifts all cases after it.
    std::mt19937 rng{21};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<uint32_t> ours;
    SoftwareCanvas canvas;
};

TEST_F(SoftwareCanvasTest, BlendsLeaveWhatSdlsBlitLeaves) {
    // Plain, tinted, faded and both; pictures in SDL's own layout and in the engine's byte order;
    // parts of a picture, odd widths, placed past every edge and under a clip.
    const SoftwareCanvas::Modulation mods[] = {
        {255, 255, 255, 255}, {255, 80, 80, 255}, {255, 255, 255, 97}, {0, 200, 200, 13}, {255, 255, 255, 0}};
    int cases = 0;
    for (const SoftwareCanvas::Modulation& mod : mods)
        for (bool rgba : {false, true})
            for (int k = 0; k < 40; ++k, ++cases) {
                const int pw = 1 + static_cast<int>(rng() % 45), ph = 1 + static_cast<int>(rng() % 45);
                std::vector<uint32_t> argb = randomPixels(static_cast<std::size_t>(pw * ph));
                std::vector<uint32_t> bytes(argb.size());  // the same picture as bytes R, G, B, A
                for (std::size_t i = 0; i < argb.size(); ++i) {
                    uint32_t p = argb[i];
                    // Swaps red and blue and leaves alpha and green in place: 0x80112233 becomes
                    // 0x80332211, which little-endian memory holds as 11 22 33 80, that is R, G,
                    // B, A.
                    bytes[i] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
                }
                // The part starts inside the picture and its size is limited to what remains, so
                // it is never empty and never reads outside.
                const int sx = static_cast<int>(rng() % static_cast<unsigned>(pw)),
                          sy = static_cast<int>(rng() % static_cast<unsigned>(ph));
                const int w = 1 + static_cast<int>(rng() % static_cast<unsigned>(pw - sx)),
                          h = 1 + static_cast<int>(rng() % static_cast<unsigned>(ph - sy));
                // Runs from -30 to 105, so a picture can hang over any edge or miss the canvas of
                // 96 entirely.
                const int x = static_cast<int>(rng() % (kSize + 40)) - 30,
                          y = static_cast<int>(rng() % (kSize + 40)) - 30;
                SDL_Rect clipRect;
                // Every third case goes unclipped and leaves clipRect unset. The call to
                // SDL_RenderSetClipRect below must test the same condition, so that SDL never
                // reads it then.
                SoftwareCanvas::Box clip = k % 3 == 0 ? SoftwareCanvas::Box{0, 0, kSize, kSize} : randomClip(clipRect);
                SCOPED_TRACE(testing::Message() << "case " << cases << ": " << pw << "x" << ph << " part " << sx << ","
                                                << sy << " " << w << "x" << h << " at " << x << "," << y);
                layFloor();
                SDL_Texture* texture =
                    SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pw, ph);
                ASSERT_NE(texture, nullptr);
                SDL_UpdateTexture(texture, nullptr, argb.data(), pw * 4);
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
                SDL_SetTextureAlphaMod(texture, mod.a);
                // The renderer keeps its clip from one case to the next, so unclipped cases have
                // to reset it with null.
                SDL_RenderSetClipRect(renderer, k % 3 == 0 ? nullptr : &clipRect);
                const SDL_Rect src{sx, sy, w, h}, dst{x, y, w, h};
                SDL_RenderCopy(renderer, texture, &src, &dst);
                // Brings SDL's result into the surface before differing() reads it.
                SDL_RenderFlush(renderer);
                SDL_DestroyTexture(texture);

                SoftwareCanvas::Picture picture{rgba ? bytes.data() : argb.data(), pw, pw, ph, rgba};
                canvas.blend(picture, sx, sy, w, h, x, y, mod, clip);
                // Stops at the first case that differs, and the trace set above names it.
                ASSERT_EQ(differing(), 0);
            }
}

TEST_F(SoftwareCanvasTest, SkippingClearStretchesChangesNoPixel) {
    // A frame-like picture: clear in the middle, with specks and short gaps near its edges.
    const int pw = 80, ph = 70;
    std::vector<uint32_t> px = randomPixels(static_cast<std::size_t>(pw * ph));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            bool edge = x < 9 || x >= pw - 7 || y < 5 || y >= ph - 6 || (x == 40 && y % 9 == 0);
            // Clears everything away from the edges, and inside the edges each pixel whose x + y
            // is a multiple of 11. At x = 4, y = 7 the sum is 11, so a gap one pixel wide opens in
            // the left border, while the speck at x = 40, y = 9 with a sum of 49 stays.
            if (!edge || (x + y) % 11 == 0) px[static_cast<std::size_t>(y * pw + x)] &= 0x00ffffffu;
        }
    SoftwareCanvas::Picture plain{px.data(), pw, pw, ph, false};
    // Taken after the pixels are final, since the runs describe where this very picture is clear.
    // The picture only points at them, so runs must outlive skipping.
    SoftwareCanvas::RowRuns runs = SoftwareCanvas::runsOf(plain);
    SoftwareCanvas::Picture skipping = plain;
    skipping.runs = &runs;
    const SoftwareCanvas::Modulation mods[] = {{255, 255, 255, 255}, {200, 100, 50, 180}};
    for (int k = 0; k < 60; ++k) {
        const int sx = static_cast<int>(rng() % 30), sy = static_cast<int>(rng() % 30);
        const int w = 1 + static_cast<int>(rng() % static_cast<unsigned>(pw - sx)),
                  h = 1 + static_cast<int>(rng() % static_cast<unsigned>(ph - sy));
        const int x = static_cast<int>(rng() % 120) - 30, y = static_cast<int>(rng() % 120) - 30;
        SDL_Rect clipRect;
        SoftwareCanvas::Box clip = k % 2 ? randomClip(clipRect) : SoftwareCanvas::Box{0, 0, kSize, kSize};
        layFloor();
        std::vector<uint32_t> expected = ours;
        // A second canvas with the same measures, aimed at a copy of the floor, so both blends
        // start from identical pixels.
        SoftwareCanvas other = canvas;
        other.pixels = expected.data();
        // Odd cases get the tinted, faded modulation together with a random clip, even ones are
        // plain and cover the whole canvas.
        other.blend(plain, sx, sy, w, h, x, y, mods[k % 2], clip);
        canvas.blend(skipping, sx, sy, w, h, x, y, mods[k % 2], clip);
        ASSERT_EQ(ours, expected) << "case " << k;
    }
}

TEST_F(SoftwareCanvasTest, StretchesLeaveWhatSdlsStretchLeaves) {
    // Swelling and shrinking: SDL blends straight onto the output while it stretches a picture
    // that lies inside it, and stretches one reaching past an edge into a picture of its own
    // first; the two blend with different arithmetic and both must come out the same.
    const SoftwareCanvas::Modulation mods[] = {
        {255, 255, 255, 255}, {255, 80, 80, 255}, {255, 255, 255, 97}, {0, 200, 200, 13}};
    int cases = 0;
    for (const SoftwareCanvas::Modulation& mod : mods)
        for (bool pastEdge : {false, true})
            for (int k = 0; k < 40; ++k, ++cases) {
                const int pw = 1 + static_cast<int>(rng() % 45), ph = 1 + static_cast<int>(rng() % 45);
                std::vector<uint32_t> argb = randomPixels(static_cast<std::size_t>(pw * ph));
                const int sx = static_cast<int>(rng() % static_cast<unsigned>(pw)),
                          sy = static_cast<int>(rng() % static_cast<unsigned>(ph));
                const int sw = 1 + static_cast<int>(rng() % static_cast<unsigned>(pw - sx)),
                          sh = 1 + static_cast<int>(rng() % static_cast<unsigned>(ph - sy));
                int w = 1 + static_cast<int>(rng() % 90), h = 1 + static_cast<int>(rng() % 90);
                // Equal sizes would make this a plain copy, which is not the path under test, so
                // the target is widened by one.
                if (w == sw && h == sh) ++w;
                int x = 0, y = 0;
                if (pastEdge) {
                    x = static_cast<int>(rng() % (kSize + 40)) - 40, y = static_cast<int>(rng() % (kSize + 40)) - 40;
                    // A random position may happen to lie wholly inside, which belongs to the
                    // other half of the cases. Moving it to -1 makes it cross the left edge.
                    if (x >= 0 && y >= 0 && x + w <= kSize && y + h <= kSize) x = -1;
                } else {
                    w = std::min(w, kSize), h = std::min(h, kSize);
                    // The range ends where the picture touches the far edge: at a width of 90, x
                    // runs from 0 to 6 and the right side reaches 96 at most.
                    x = static_cast<int>(rng() % static_cast<unsigned>(kSize - w + 1));
                    y = static_cast<int>(rng() % static_cast<unsigned>(kSize - h + 1));
                }
                // Inside the output the clip holds the whole of it; past an edge the clip may cut it.
                SDL_Rect clipRect{x, y, w, h};
                // Even cases past an edge keep the target itself as the clip, so the Box given to
                // the canvas then has a negative edge or one beyond 96.
                if (pastEdge && k % 2) randomClip(clipRect);
                // A little larger than the target, so nothing is cut: with x = 10 and w = 20 the
                // clip spans 7 to 32 around 10 to 30. SDL has a clip set but should still take the
                // path for pictures inside the output.
                if (!pastEdge && k % 2) clipRect = SDL_Rect{std::max(0, x - 3), std::max(0, y - 2), w + 5, h + 4};
                const bool whole = !pastEdge && k % 2 == 0;
                SoftwareCanvas::Box clip = whole ? SoftwareCanvas::Box{0, 0, kSize, kSize}
                                                 : SoftwareCanvas::Box{clipRect.x, clipRect.y, clipRect.x + clipRect.w,
                                                                       clipRect.y + clipRect.h};
                SCOPED_TRACE(testing::Message() << "case " << cases << ": " << sw << "x" << sh << " to " << w << "x"
                                                << h << " at " << x << "," << y);
                layFloor();
                SDL_Texture* texture =
                    SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pw, ph);
                ASSERT_NE(texture, nullptr);
                SDL_UpdateTexture(texture, nullptr, argb.data(), pw * 4);
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                // Set explicitly because a new texture otherwise takes its scale mode from an SDL
                // hint.
                SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
                SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
                SDL_SetTextureAlphaMod(texture, mod.a);
                SDL_RenderSetClipRect(renderer, whole ? nullptr : &clipRect);
                const SDL_Rect src{sx, sy, sw, sh}, dst{x, y, w, h};
                SDL_RenderCopy(renderer, texture, &src, &dst);
                SDL_RenderFlush(renderer);
                SDL_DestroyTexture(texture);

                SoftwareCanvas::Picture picture{argb.data(), pw, pw, ph, false};
                // The flag before the clip tells the canvas which of the two blending arithmetics
                // to follow, and it must agree with where the target really lies.
                canvas.blendScaled(picture, sx, sy, sw, sh, {x, y, x + w, y + h}, mod, !pastEdge, clip);
                ASSERT_EQ(differing(), 0);
            }
}

TEST_F(SoftwareCanvasTest, TurnsLeaveWhatSdlsTurnLeaves) {
    // Splashes at any turn but quarters, stretched, mirrored, tinted, faded, between pixels,
    // past the edges and under a clip.
    int cases = 0;
    for (int k = 0; k < 600; ++k, ++cases) {
        const int pw = 2 + static_cast<int>(rng() % 50), ph = 2 + static_cast<int>(rng() % 50);
        std::vector<uint32_t> argb = randomPixels(static_cast<std::size_t>(pw * ph));
        // Both sides are at least 2, so a start of up to half the side leaves at least one pixel
        // for the part: with pw = 2 it starts at 0 or 1.
        SDL_Rect src{static_cast<int>(rng() % static_cast<unsigned>(pw / 2 + 1)),
                     static_cast<int>(rng() % static_cast<unsigned>(ph / 2 + 1)), 0, 0};
        src.w = 1 + static_cast<int>(rng() % static_cast<unsigned>(pw - src.x));
        src.h = 1 + static_cast<int>(rng() % static_cast<unsigned>(ph - src.y));
        std::uniform_real_distribution<float> at(-40.0f, 120.0f), extent(1.0f, 90.0f);
        SDL_FRect dst{at(rng), at(rng), extent(rng), extent(rng)};
        // Every fourth case keeps the part's own size, so turning is also checked without
        // stretching.
        if (k % 4 == 0) dst.w = static_cast<float>(src.w), dst.h = static_cast<float>(src.h);
        // Odd cases turn by whole degrees from -360 to 359, even ones by hundredths of a degree
        // from -360.00 to 359.99.
        double degrees =
            k % 2 ? static_cast<double>(static_cast<int>(rng() % 720) - 360) : (rng() % 72000) / 100.0 - 360.0;
        // blendTurned refuses quarter turns, as the check after the loop shows, and would fail the
        // ASSERT_TRUE below. A drawn 90 becomes 91.
        if (SoftwareCanvas::turnsByQuarters(degrees)) degrees += 1;
        // The flips are bits, so 0 to 3 gives none, horizontal, vertical and both. The canvas call
        // below takes them apart again.
        const auto flip = static_cast<SDL_RendererFlip>(k % 5 == 0 ? rng() % 4 : 0);
        SoftwareCanvas::Modulation mod;
        if (k % 3 == 1)
            mod = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 255};
        if (k % 3 == 2) mod.a = static_cast<uint8_t>(rng());
        SDL_Rect clipRect;
        // Here the multiples of three are the clipped cases, the reverse of the blend test, and
        // the SDL call below follows the same rule.
        SoftwareCanvas::Box clip = k % 3 == 0 ? randomClip(clipRect) : SoftwareCanvas::Box{0, 0, kSize, kSize};
        SCOPED_TRACE(testing::Message() << "case " << cases << ": " << src.w << "x" << src.h << " to " << dst.w << "x"
                                        << dst.h << " at " << dst.x << "," << dst.y << " turned " << degrees);
        layFloor();
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pw, ph);
        ASSERT_NE(texture, nullptr);
        SDL_UpdateTexture(texture, nullptr, argb.data(), pw * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
        SDL_SetTextureAlphaMod(texture, mod.a);
        SDL_RenderSetClipRect(renderer, k % 3 == 0 ? &clipRect : nullptr);
        // With no centre given SDL turns around the middle of dst, and blendTurned, which is
        // passed no centre either, has to match that.
        SDL_RenderCopyExF(renderer, texture, &src, &dst, degrees, nullptr, flip);
        SDL_RenderFlush(renderer);
        SDL_DestroyTexture(texture);

        SoftwareCanvas::Picture picture{argb.data(), pw, pw, ph, false};
        ASSERT_TRUE(canvas.blendTurned(picture, src.x, src.y, src.w, src.h, dst.x, dst.y, dst.w, dst.h, degrees,
                                       (flip & SDL_FLIP_HORIZONTAL) != 0, (flip & SDL_FLIP_VERTICAL) != 0, mod, clip));
        ASSERT_EQ(differing(), 0);
    }
    EXPECT_FALSE(SoftwareCanvas().blendTurned({}, 0, 0, 1, 1, 0, 0, 1, 1, -270.0, false, false, {}, {}))
        << "quarter turns are SDL's";
}

TEST_F(SoftwareCanvasTest, FillsLeaveWhatSdlsFillLeaves) {
    // Opaque fills replace (SDL without blending, as the renderer asks for them), translucent
    // ones blend; rectangles at fractions of pixels, some wider than the canvas, some thinner
    // than a pixel, some past the top left.
    for (int k = 0; k < 200; ++k) {
        const bool opaque = k % 2 == 0;
        const uint8_t r = static_cast<uint8_t>(rng()), g = static_cast<uint8_t>(rng()), b = static_cast<uint8_t>(rng());
        // Translucent alphas run from 1 to 254, so a blended case never turns out fully clear or
        // opaque.
        const uint8_t a = opaque ? 255 : static_cast<uint8_t>(1 + rng() % 254);
        std::uniform_real_distribution<float> at(-20.0f, 100.0f), extent(0.0f, 130.0f);
        SDL_FRect rect{at(rng), at(rng), k % 7 == 0 ? 0.4f : extent(rng), extent(rng)};
        SDL_Rect clipRect;
        SoftwareCanvas::Box clip = k % 3 == 0 ? SoftwareCanvas::Box{0, 0, kSize, kSize} : randomClip(clipRect);
        // The alpha is widened to int because a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "fill " << k << " " << rect.x << "," << rect.y << " " << rect.w << "x"
                                        << rect.h << " alpha " << int{a});
        layFloor();
        SDL_RenderSetClipRect(renderer, k % 3 == 0 ? nullptr : &clipRect);
        SDL_SetRenderDrawBlendMode(renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, r, g, b, a);
        SDL_RenderFillRectF(renderer, &rect);
        SDL_RenderFlush(renderer);

        // filledBy turns the fractional rectangle into whole pixels, so this compares its rounding
        // with SDL's as well as the blend. A rectangle 0.4 wide must cover the same columns in
        // both, or none in both.
        canvas.fill(SoftwareCanvas::filledBy(rect.x, rect.y, rect.w, rect.h), r, g, b, a, clip);
        ASSERT_EQ(differing(), 0);
    }
}

}  // namespace
