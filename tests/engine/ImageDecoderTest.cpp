#include "engine/ImageDecoder.h"

#include "engine/AutoreleasePool.h"
#include "engine/Texture.h"
#include "support/LogCapture.h"
#include "support/TestImage.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kBound = 4096;

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The bytes of a grey JPEG, as a download would deliver them.
std::vector<uint8_t> jpegBytes(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 128, 128, 128, 255));
    std::vector<uint8_t> buffer(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 + 4096);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    bool saved = out && IMG_SaveJPG_RW(surface, out, 0, 90) == 0;
    Sint64 written = out ? SDL_RWtell(out) : 0;
    if (out) SDL_RWclose(out);
    SDL_FreeSurface(surface);
    if (!saved || written <= 0) return {};
    buffer.resize(static_cast<std::size_t>(written));
    return buffer;
}

// The start of a JPEG whose frame header declares 272 x 272 pixels, and a picture of another
// format after it that declares itself wider than the bound. The general loader takes the whole
// for that other format, as it finds no JPEG data behind the header.
const std::string kJpegHead = "\xff\xd8\xff\xc0\x01\x11\x08\x01\x10\x01\x10";
const std::string kWideVector =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="4100" height="2"><rect width="4100" height="2"/></svg>)";

// A small PNG whose image data chunk declares 1.4 GB while a few bytes follow: the decoder would
// inflate for as long as the length says, holding up the frame for many seconds.
std::vector<uint8_t> pngClaimingMoreThanItHolds() {
    std::vector<uint8_t> png = test::testImageBytes(130, 12, {0, 128, 0, 255});
    const uint8_t kIdat[] = {'I', 'D', 'A', 'T'};
    auto idat = std::search(png.begin(), png.end(), std::begin(kIdat), std::end(kIdat));
    if (idat == png.end() || idat - png.begin() < 4) return {};
    const uint8_t kHuge[] = {0x58, 0x00, 0x00, 0xf5};
    std::copy(std::begin(kHuge), std::end(kHuge), idat - 4);
    return png;
}

std::vector<uint8_t> cutShort(std::vector<uint8_t> png) {
    png.resize(png.size() - 12);  // the end chunk
    return png;
}

// The PNG bytes of a surface of the given layout, filled with a pattern of colours (and, where
// the layout has it, alpha).
std::vector<uint8_t> pngOf(Uint32 format, int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 0, format);
    if (!surface) return {};
    if (surface->format->palette) {
        SDL_Color colours[4] = {{200, 10, 10, 255}, {10, 200, 10, 255}, {10, 10, 200, 255}, {90, 90, 90, 255}};
        SDL_SetPaletteColors(surface->format->palette, colours, 0, 4);
        SDL_SetColorKey(surface, SDL_TRUE, 3);  // a transparent index
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            SDL_Rect dot{x, y, 1, 1};
            Uint32 value = surface->format->palette
                               ? static_cast<Uint32>((x + 2 * y) % 4)
                               : SDL_MapRGBA(surface->format, static_cast<Uint8>(x * 37), static_cast<Uint8>(y * 53),
                                             static_cast<Uint8>((x ^ y) * 11), static_cast<Uint8>(255 - x * y));
            SDL_FillRect(surface, &dot, value);
        }
    std::vector<uint8_t> png = test::pngBytesOf(surface);
    SDL_FreeSurface(surface);
    return png;
}

// What SDL's own conversion of the decoded surface to RGBA bytes gives, row after row.
std::vector<uint8_t> convertedBySdl(const std::vector<uint8_t>& png, int& width, int& height) {
    SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
    if (!decoded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return {};
    width = rgba->w;
    height = rgba->h;
    std::vector<uint8_t> out;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(rgba->pitch) * y;
        out.insert(out.end(), row, row + static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

// Whatever layout the file has, its pixels come out as SDL's conversion would give them.
TEST(ImageDecoder, EveryLayoutOfPngGivesTheBytesOfSdlsOwnConversion) {
    struct Case {
        const char* name;
        Uint32 format;
        int width, height;
    };
    for (Case c : {Case{"rgba", SDL_PIXELFORMAT_RGBA32, 7, 5}, Case{"rgba, wide", SDL_PIXELFORMAT_RGBA32, 301, 3},
                   Case{"argb", SDL_PIXELFORMAT_ARGB8888, 6, 6}, Case{"rgb", SDL_PIXELFORMAT_RGB24, 5, 7},
                   Case{"palette with a transparent index", SDL_PIXELFORMAT_INDEX8, 9, 4}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> png = pngOf(c.format, c.width, c.height);
        ASSERT_FALSE(png.empty());
        int width = 0, height = 0;
        const std::vector<uint8_t> expected = convertedBySdl(png, width, height);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 4);

        std::optional<eng::ImageDecoder::Pixels> pixels =
            eng::ImageDecoder::decodePixels(png.data(), png.size(), c.name);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width, width);
        EXPECT_EQ(pixels->height, height);
        EXPECT_EQ(pixels->rgba, expected);
    }
}

TEST(ImageDecoder, ABoundedPictureIsUnpackedOnlyAsTheFormatWhoseHeaderWasChecked) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        int width;  // 0: nothing decoded
        int height;
    };
    const Case cases[] = {
        {"a PNG within the bound", test::testImageBytes(5, 3, {255, 0, 0, 255}), 5, 3},
        {"a JPEG within the bound", jpegBytes(7, 4), 7, 4},
        {"a JPEG head over a picture of another format beyond the bound", bytes(kJpegHead + kWideVector), 0, 0},
        // what the fuzzer found first: markers a JPEG check passes over, then another format
        {"stray JPEG markers before another format",
         bytes("\xff\xd8\xff\x01\xff\x01\xff\xc2\xc3\xc4\xc5\x01\xff\x01\xf5\x01\xff" + kWideVector), 0, 0},
        {"a PNG whose image data claims a gigabyte", pngClaimingMoreThanItHolds(), 0, 0},
        {"a PNG cut off before its end chunk", cutShort(test::testImageBytes(5, 3, {255, 0, 0, 255})), 0, 0},
    };
    test::LogCapture log;
    for (const Case& c : cases) {
        eng::Texture* texture = eng::ImageDecoder::decodeMemoryBounded(c.body.data(), c.body.size(), c.what, kBound);
        if (c.width == 0) {
            EXPECT_EQ(texture, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_EQ(texture->getPixelsWide(), c.width) << c.what;
        EXPECT_EQ(texture->getPixelsHigh(), c.height) << c.what;
    }
    EXPECT_EQ(log.count("a chunk runs past its end"), 2u);
    eng::AutoreleasePool::instance().drain();
}

}  // namespace
