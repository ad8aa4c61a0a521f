/*
 * Checks that canvas drawing gathered up and shared among threads gives exactly the pixels of
 * plain drawing. Draws are queued on a CanvasBands object and reach the pixels for certain only
 * after flush(), so each comparison follows one. The first test feeds identical random draws to a
 * one-thread and a four-thread instance. The second checks that a queued draw keeps its texture
 * alive until it is carried out.
 */
#include "engine/CanvasBands.h"

#include "engine/AutoreleasePool.h"
#include "engine/RefPtr.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using eng::CanvasBands;
using eng::SoftwareCanvas;

// A canvas together with the memory it draws into. The canvas points into the vector, so an Output
// must not be copied or its vector resized while in use. Pitch is counted in pixels, hence equal
// to the width.
struct Output {
    std::vector<uint32_t> pixels;
    SoftwareCanvas canvas;
    explicit Output(int w, int h) : pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xff102030u) {
        canvas.pixels = pixels.data();
        canvas.pitch = w;
        canvas.width = w;
        canvas.height = h;
    }
};

eng::Texture* randomPicture(std::mt19937& rng, int w, int h) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (uint8_t& b : rgba) b = static_cast<uint8_t>(rng());
    // Clears the fourth byte, the alpha, of every fourth pixel: bytes 3, 19, 35 and so on. Fully
    // transparent pixels are thus sure to occur among the random ones.
    for (std::size_t i = 3; i < rgba.size(); i += 16) rgba[i] = 0;
    return eng::Texture::create(w, h, std::move(rgba), "random");
}

// A view of the texture's own bytes, not a copy, so it is good only while the texture lives.
SoftwareCanvas::Picture pictureOf(const eng::Texture& t) {
    return {reinterpret_cast<const uint32_t*>(t.getPixels().data()), t.getPixelsWide(), t.getPixelsWide(),
            t.getPixelsHigh(), true};
}

TEST(CanvasBands, ManyThreadsLeaveThePixelsOneThreadLeaves) {
    // A crowded frame's worth of overlapping blends, stretches, turns and fills, far past the size
    // that is shared among threads, drawn once by one thread and once by four in bands.
    std::mt19937 rng(7);
    eng::RefPtr<eng::Texture> small = randomPicture(rng, 37, 29), large = randomPicture(rng, 300, 260);
    eng::AutoreleasePool::instance().drain();
    // Neither side divides by four, so the work cannot be split into four equal bands.
    Output one(321, 517), many(321, 517);
    CanvasBands single(one.canvas, 1), shared(many.canvas, 4);
    // With fewer threads the comparison would prove nothing.
    ASSERT_EQ(shared.threads(), 4);
    const SoftwareCanvas::Box all{0, 0, 321, 517};
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 400; ++k) {
            // Positions run from -40 to 339 across and -40 to 539 down, so draws hang over all
            // four edges.
            const int x = static_cast<int>(rng() % 380) - 40, y = static_cast<int>(rng() % 580) - 40;
            const SoftwareCanvas::Modulation mod{static_cast<uint8_t>(rng()), 255, static_cast<uint8_t>(rng()),
                                                 static_cast<uint8_t>(k % 3 ? 255 : rng())};
            // k % 5 also selects the kind of draw, so the smaller clip goes with case 0.
            const SoftwareCanvas::Box clip = k % 5 ? all : SoftwareCanvas::Box{20, 30, 250, 400};
            // All random values are drawn before this loop. Calling rng() inside it would give the
            // two canvases different draws.
            for (CanvasBands* bands : {&single, &shared}) {
                switch (k % 5) {
                    case 0: bands->blend(pictureOf(*small), small.get(), 0, 0, 37, 29, x, y, mod, clip); break;
                    case 1: bands->blend(pictureOf(*large), large.get(), 10, 20, 200, 150, x, y, mod, clip); break;
                    case 2:
                        bands->blendScaled(pictureOf(*small), small.get(), 3, 2, 30, 25, {x, y, x + 71, y + 44}, mod,
                                           k % 8 == 2, clip);
                        break;
                    case 3: bands->fill({x, y, x + 90, y + 33}, mod.r, mod.g, mod.b, mod.a, clip); break;
                    case 4:
                        bands->blendTurned(pictureOf(*small), small.get(), 0, 0, 37, 29, x + 0.3f, y + 0.6f, 60.5f,
                                           47.2f, k * 7.5 + 1, k % 3 == 0, false, mod, clip);
                        break;
                }
            }
        }
        single.flush();
        shared.flush();
        // Rounds build on the same pixels, so after one difference the later rounds would tell
        // nothing new.
        ASSERT_EQ(one.pixels, many.pixels) << "round " << round;
    }
}

TEST(CanvasBands, AGatheredDrawKeepsItsPictureUntilItIsDrawn) {
    std::mt19937 rng(3);
    Output out(400, 400), expected(400, 400);
    CanvasBands bands(out.canvas, 4);
    eng::RefPtr<eng::Texture> picture = randomPicture(rng, 390, 390);
    // Drops the pool's reference, leaving the RefPtr as the test's only hold on the texture.
    eng::AutoreleasePool::instance().drain();
    // Drawn directly, while the picture still exists, to serve as the reference.
    expected.canvas.blend(pictureOf(*picture), 0, 0, 390, 390, 5, 5, {}, {0, 0, 400, 400});
    // The second argument hands over the texture itself, since the view alone could not keep its
    // bytes alive.
    bands.blend(pictureOf(*picture), picture.get(), 0, 0, 390, 390, 5, 5, {}, {0, 0, 400, 400});
    picture = nullptr;  // the scene let go of it before the frame was finished
    bands.flush();
    EXPECT_EQ(out.pixels, expected.pixels);
}

}  // namespace
