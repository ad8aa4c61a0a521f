/*
 * Checks that the font cache hands out one shared font per file and size, and a null pointer with
 * a log line when a font cannot be loaded. The cache is a singleton, so the exact sizes expected,
 * 2 and 0, hold only if it is empty when each test starts.
 */
#include "engine/FontCache.h"

#include "support/LogCapture.h"
#include "support/TestAssets.h"

#include <gtest/gtest.h>

namespace {

using eng::FontCache;

TEST(FontCache, OpensEachFileAndSizeOnceByAssetName) {
    test::TestAssets assets;
    FontCache& cache = FontCache::instance();
    eng::Font* small = cache.getFont(test::TestAssets::kFont, 40);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(cache.getFont(test::TestAssets::kFont, 40), small);
    eng::Font* large = cache.getFont(test::TestAssets::kFont, 160);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(large, small);
    // Three requests but two entries: the repeated size 40 was served from the cache.
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_GT(large->getLineHeight(), small->getLineHeight());
    EXPECT_GT(large->measureWidth("GAME OVER"), small->measureWidth("GAME OVER"));
    EXPECT_EQ(small->measureWidth(""), 0);
}

TEST(FontCache, MissingOrBrokenFontsGiveNothingAndSaySo) {
    test::TestAssets assets;
    assets.file("fonts/Broken.ttf", "not a font at all");
    test::LogCapture log;
    EXPECT_EQ(FontCache::instance().getFont("fonts/Absent-Face.ttf", 90), nullptr);
    EXPECT_TRUE(log.contains("fonts/Absent-Face.ttf"));
    EXPECT_EQ(FontCache::instance().getFont("fonts/Broken.ttf", 90), nullptr);
    EXPECT_TRUE(log.contains("Broken.ttf"));
    EXPECT_EQ(FontCache::instance().getFont(test::TestAssets::kFont, 0), nullptr);
    // Failed requests leave no entry behind, not even for size 0 of an existing font.
    EXPECT_EQ(FontCache::instance().size(), 0u);
}

}  // namespace
