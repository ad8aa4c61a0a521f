/*
 * Exercises the texture cache: pictures come in as PNG or JPEG files, as bytes in memory, or as
 * regions that a pack.tsv index places on a shared page, and each is kept as a texture under a
 * key. Files are keyed by full path but also found by asset name, while pictures from memory keep
 * the key they were given. The cache is a single shared instance, so the exact counts hold only if
 * it is empty when a test starts, and a changed decoding mode must be put back. Pixels are RGBA,
 * four bytes each, top row first.
 */
#include "engine/ImageDecoder.h"
#include "engine/TextureCache.h"

#include "engine/AutoreleasePool.h"
#include "engine/RefPtr.h"
#include "support/LogCapture.h"
#include "support/TestAssets.h"
#include "support/TestImage.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstring>

namespace {

using eng::Color4B;
using eng::TextureCache;

TextureCache& cache() { return TextureCache::instance(); }

TEST(TextureCache, LoadsAPictureByAssetNameOnceAndKeepsItUnderItsFullPath) {
    test::TestAssets assets;
    std::string full = assets.image("ship.png", 3, 2, {10, 20, 30, 40});

    eng::Texture* first = cache().addImage("ship.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPixelsWide(), 3);
    EXPECT_EQ(first->getPixelsHigh(), 2);
    EXPECT_EQ(first->getKey(), full);
    // (2, 1) is the last pixel of a 3 by 2 picture. The check on x = 3 below makes sure that one
    // step past a row gives null and does not run on into the next row.
    const uint8_t* p = first->pixelAt(2, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Color4B(p[0], p[1], p[2], p[3]), Color4B(10, 20, 30, 40));
    EXPECT_EQ(first->pixelAt(3, 0), nullptr);

    // Short name and full path must lead to the same entry: further loads return the same object
    // and the count stays at 1.
    EXPECT_EQ(cache().addImage("ship.png"), first);
    EXPECT_EQ(cache().addImage(full), first);
    EXPECT_EQ(cache().getTextureForKey("ship.png"), first);
    EXPECT_EQ(cache().getTextureForKey(full), first);
    EXPECT_EQ(cache().size(), 1u);
}

TEST(TextureCache, KeepsRowsTopDownAsTheFileHasThem) {
    test::TestAssets assets;
    assets.image("bands.png", 1, 2,
                 [](int, int y) { return y == 0 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255); });
    eng::Texture* texture = cache().addImage("bands.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelAt(0, 0)[0], 255);  // red on top
    EXPECT_EQ(texture->pixelAt(0, 1)[2], 255);  // blue below
}

TEST(TextureCache, DecodesJpegToo) {
    test::TestAssets assets;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 200, 200, 255));
    std::string path = assets.path() + "/photo.jpg";
    int saved = IMG_SaveJPG(surface, path.c_str(), 90);
    // The surface is freed before the result is asserted, because a failing ASSERT leaves the test
    // at once and would leak it.
    SDL_FreeSurface(surface);
    ASSERT_EQ(saved, 0) << IMG_GetError();

    eng::Texture* texture = cache().addImage("photo.jpg");
    ASSERT_NE(texture, nullptr);
    // JPEG is lossy and has no alpha channel, so the test asks for the size and an opaque alpha,
    // not for the exact grey of 200.
    EXPECT_EQ(texture->getContentSize(), eng::Size(8, 4));
    EXPECT_EQ(texture->pixelAt(0, 0)[3], 255);
}

TEST(TextureCache, MissingOrBrokenPicturesGiveNothingAndSaySo) {
    test::TestAssets assets;
    assets.file("notes.png", "this is no picture");
    struct Case {
        const char* name;
        const char* logged;
    };
    for (Case c :
         {Case{"nowhere.png", "not found"}, Case{"notes.png", "is not a picture"}, Case{"", "no image name"}}) {
        // A capture of its own for each case keeps one case's message from satisfying the next
        // one's check.
        test::LogCapture log;
        EXPECT_EQ(cache().addImage(c.name), nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
        // Searching the log for an empty name would prove nothing, so the name is looked for just
        // where there is one.
        if (*c.name) {
            EXPECT_TRUE(log.contains(c.name)) << c.name;
        }
    }
    // A failed load must not leave an entry behind, not even an empty one.
    EXPECT_EQ(cache().size(), 0u);
}

TEST(TextureCache, PicturesFromBytesAreKeptUnderTheirKeyAndBadBytesKeepTheOldOne) {
    test::TestAssets assets;
    eng::Texture* downloaded = cache().addImageFromMemory("promo/7", test::testImageBytes(5, 6, {1, 2, 3, 255}));
    ASSERT_NE(downloaded, nullptr);
    EXPECT_EQ(downloaded->getContentSize(), eng::Size(5, 6));
    EXPECT_EQ(downloaded->getKey(), "promo/7");
    EXPECT_EQ(cache().getTextureForKey("promo/7"), downloaded);

    test::LogCapture log;
    // Six bytes of text and no bytes at all are both refused. Each attempt logs the key once,
    // hence the count of 2, and the texture stored earlier stays in place.
    EXPECT_EQ(cache().addImageFromMemory("promo/7", {'<', 'h', 't', 'm', 'l', '>'}), nullptr);
    EXPECT_EQ(cache().addImageFromMemory("promo/7", {}), nullptr);
    EXPECT_EQ(log.count("promo/7"), 2u);
    EXPECT_EQ(cache().getTextureForKey("promo/7"), downloaded);
}

TEST(TextureCache, ForgettingATextureLeavesItWithThoseWhoHoldIt) {
    test::TestAssets assets;
    assets.image("a.png", 1, 1);
    assets.image("b.png", 1, 1);
    // This reference keeps the texture alive once the cache has let go of it.
    eng::RefPtr<eng::Texture> held = cache().addImage("a.png");
    ASSERT_TRUE(held);
    ASSERT_NE(cache().addImage("b.png"), nullptr);

    cache().removeTextureForKey("a.png");
    EXPECT_EQ(cache().getTextureForKey("a.png"), nullptr);
    EXPECT_NE(cache().getTextureForKey("b.png"), nullptr);
    EXPECT_EQ(held->getPixelsWide(), 1);
    // The held texture still occupies its address, so a different pointer really means a second
    // texture and not reused memory.
    EXPECT_NE(cache().addImage("a.png"), held.get()) << "loaded afresh";

    cache().removeAll();
    EXPECT_EQ(cache().size(), 0u);
}

// An index beside a page makes its pictures regions of that one page, each with its own key and
// size and its own pixels; pictures a directory searched earlier holds as files of their own
// stay whole, and damaged rows give nothing.
TEST(TextureCache, PicturesAnIndexPlacesOnAPageAreRegionsOfThatOnePage) {
    test::TestAssets pack;
    // Each page pixel encodes its own position, red as x * 30 and green as y * 60, so a region's
    // pixels show where on the page they came from. The largest values, 210 and 180, still fit in
    // a byte.
    pack.image("atlas/page_1.png", 8, 4,
               [](int x, int y) { return Color4B(uint8_t(x * 30), uint8_t(y * 60), 7, 255); });
    // The blue region ends exactly at the page's edges: 5 + 3 = 8 and 2 + 2 = 4. The wide one
    // would reach 6 + 4 = 10 on a page 8 wide. The bad row has a negative x and lacks its height,
    // the out row points above the pack's directory, and the last row names a file without any
    // placement.
    pack.file("pack.tsv",
              "# name\tfile\tx\ty\tw\th\n"
              "red.png\tatlas/page_1.png\t0\t0\t4\t4\n"
              "blue.png\tatlas/page_1.png\t5\t2\t3\t2\n"
              "mine.png\tatlas/page_1.png\t0\t0\t1\t1\n"
              "wide.png\tatlas/page_1.png\t6\t0\t4\t4\n"
              "bad.png\tatlas/page_1.png\t-1\t0\t4\n"
              "out.png\t../page_1.png\t0\t0\t1\t1\n"
              "song.wav\tsong.wav\n");
    pack.image("ship.png", 2, 2);  // beside the index but not in it: a file of its own
    test::TestAssets mine;          // searched first
    mine.image("mine.png", 5, 5);

    eng::Texture* red = cache().addImage("red.png");
    eng::Texture* blue = cache().addImage("blue.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->getContentSize(), eng::Size(3, 2));
    EXPECT_EQ(blue->getKey(), pack.path() + "/blue.png");
    EXPECT_TRUE(blue->isRegion());
    // Addresses are compared, not contents: both regions must refer to one page object.
    EXPECT_EQ(&blue->getPage(), &red->getPage());
    EXPECT_EQ(blue->getPage().getContentSize(), eng::Size(8, 4));
    EXPECT_EQ(std::make_pair(blue->getPageX(), blue->getPageY()), std::make_pair(5, 2));
    const uint8_t* corner = blue->pixelAt(0, 0);
    ASSERT_NE(corner, nullptr);
    // The region's (0, 0) is (5, 2) on the page, so red is 5 * 30 = 150 and green is 2 * 60 = 120.
    EXPECT_EQ(Color4B(corner[0], corner[1], corner[2], corner[3]), Color4B(150, 120, 7, 255));
    EXPECT_EQ(blue->pixelAt(3, 0), nullptr) << "the neighbour on the page is no part of it";
    ASSERT_EQ(blue->getPixels().size(), 3u * 2u * 4u) << "its own pixels, copied out of the page";
    // A row of the region takes 3 * 4 = 12 bytes, so byte 12 begins its second row. That is page
    // pixel (5, 3), with green 3 * 60 = 180.
    EXPECT_EQ(std::vector<uint8_t>(blue->getPixels().begin() + 12, blue->getPixels().begin() + 16),
              (std::vector<uint8_t>{150, 180, 7, 255})) << "its second row starts one page row further down";
    EXPECT_EQ(cache().pageCount(), 1u);
    EXPECT_EQ(cache().getTextureForKey("blue.png"), blue);

    EXPECT_FALSE(cache().addImage("ship.png")->isRegion());
    eng::Texture* own = cache().addImage("mine.png");
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->isRegion()) << "the earlier directory's own picture wins";
    EXPECT_EQ(own->getContentSize(), eng::Size(5, 5));

    test::LogCapture log;
    EXPECT_EQ(cache().addImage("wide.png"), nullptr);
    EXPECT_TRUE(log.contains("does not lie on its page"));
    EXPECT_EQ(cache().addImage("bad.png"), nullptr);
    EXPECT_EQ(cache().addImage("out.png"), nullptr);
    // The refused rows must not have brought in another page.
    EXPECT_EQ(cache().pageCount(), 1u);
}

// The first picture from an index brings in all its pages, decoded at once, and a picture of its
// own is decoded as it is loaded; a run that never draws defers both until something reads their
// pixels, yet a file that is no picture still fails at once.
TEST(TextureCache, PicturesAreDecodedAtOnceOrOnlyWhenTheirPixelsAreRead) {
    for (bool defer : {false, true}) {
        test::TestAssets pack;
        pack.image("atlas/page_1.png", 4, 4, {9, 9, 9, 255});
        pack.image("atlas/page_2.png", 4, 4, {7, 7, 7, 255});
        pack.image("own.png", 3, 5, {5, 6, 7, 255});
        pack.file("notes.png", "this is no picture");
        // The own.png row gives a name and a file but no rectangle, so that picture is loaded
        // whole and not as a region.
        pack.file("pack.tsv", "a.png\tatlas/page_1.png\t0\t0\t2\t2\nb.png\tatlas/page_2.png\t1\t1\t2\t2\n"
                              "own.png\town.png\n");
        // The mode has to be set before the first load, as it decides whether loading itself
        // unpacks the pixels.
        cache().setDeferDecoding(defer);
        eng::Texture* a = cache().addImage("a.png");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(cache().pageCount(), 2u) << defer;
        EXPECT_EQ(a->getContentSize(), eng::Size(2, 2));
        EXPECT_EQ(a->getPage().getContentSize(), eng::Size(4, 4)) << "the size comes from the header";
        EXPECT_EQ(a->getPage().isDecoded(), !defer);
        // Reading one pixel unpacks the page it lies on. In deferred mode page_2 must stay packed
        // all the same, which the check on its own isDecoded() below shows.
        EXPECT_EQ(a->pixelAt(1, 1)[0], 9);
        EXPECT_TRUE(a->getPage().isDecoded());
        eng::Texture* b = cache().addImage("b.png");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPage().isDecoded(), !defer);
        EXPECT_EQ(b->pixelAt(0, 0)[0], 7);

        eng::Texture* own = cache().addImage("own.png");
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(own->isRegion());
        EXPECT_EQ(own->getContentSize(), eng::Size(3, 5)) << defer;
        // This is asked before any pixel is read, since getPixels() and pixelAt() unpack a
        // deferred picture and would hide the difference between the modes.
        EXPECT_EQ(own->isDecoded(), !defer);
        EXPECT_EQ(own->getPixels().size(), 3u * 5u * 4u);
        EXPECT_EQ(Color4B(own->pixelAt(2, 4)[0], own->pixelAt(2, 4)[1], own->pixelAt(2, 4)[2], own->pixelAt(2, 4)[3]),
                  Color4B(5, 6, 7, 255));
        EXPECT_TRUE(own->isDecoded());

        test::LogCapture log;
        EXPECT_EQ(cache().addImage("notes.png"), nullptr) << defer;
        EXPECT_TRUE(log.contains("is not a picture")) << defer;
        // Both are undone in each round: the mode would carry over into later tests, and pages
        // left from the first round would upset the second round's count of 2.
        cache().setDeferDecoding(false);
        cache().removeAll();
    }
}

// Several pictures loaded together are unpacked side by side, each to what it holds alone; a run
// that never draws still leaves them undecoded.
TEST(TextureCache, PicturesLoadedTogetherAreEachWhatTheyAreAlone) {
    for (bool defer : {false, true}) {
        test::TestAssets pack;
        pack.image("atlas/page_1.png", 4, 4, {9, 9, 9, 255});
        pack.file("pack.tsv", "a.png\tatlas/page_1.png\t0\t0\t2\t2\n");
        // Widths from 40 to 45 and reds from 0 to 200 all differ, so a picture that received
        // another one's size or pixels is caught.
        for (int n = 0; n < 6; ++n)
            pack.image("big_" + std::to_string(n) + ".png", 40 + n, 30, {static_cast<uint8_t>(n * 40), 7, 9, 255});
        cache().setDeferDecoding(defer);
        test::LogCapture log;
        // The list mixes whole files, a region, a missing name and a repeated one, big_1.png. The
        // missing name is logged and must not stop those after it.
        cache().addImages({"big_0.png", "a.png", "big_1.png", "nowhere.png", "big_2.png", "big_3.png", "big_4.png",
                           "big_5.png", "big_1.png"});
        EXPECT_TRUE(log.contains("image \"nowhere.png\" not found"));
        for (int n = 0; n < 6; ++n) {
            SCOPED_TRACE(n);
            eng::Texture* big = cache().getTextureForKey("big_" + std::to_string(n) + ".png");
            ASSERT_NE(big, nullptr);
            EXPECT_EQ(big->isDecoded(), !defer);
            EXPECT_EQ(big->getContentSize(), eng::Size(40 + n, 30));
            // One colour is put together from two pixels: red and green from (39, 29), blue from
            // (0, 0). The alpha is a constant here and is not tested.
            EXPECT_EQ(Color4B(big->pixelAt(39, 29)[0], big->pixelAt(39, 29)[1], big->pixelAt(0, 0)[2], 255),
                      Color4B(static_cast<uint8_t>(n * 40), 7, 9, 255));
        }
        eng::Texture* a = cache().getTextureForKey("a.png");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getPage().isDecoded(), !defer);
        cache().setDeferDecoding(false);
        cache().removeAll();
    }
}

}  // namespace
