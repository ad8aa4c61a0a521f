#include "save/StoredKeys.h"

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class StoredKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(eng::FileUtils::instance().setWritablePath(dir.path()));
        store().resetForTests();
    }
    void TearDown() override { store().resetForTests(); }

    static eng::KeyValueStore& store() { return eng::KeyValueStore::instance(); }

    test::TempDir dir;
};

TEST_F(StoredKeysTest, CheapestUpgradeReadsFiveThousandUntilPriced) {
    EXPECT_EQ(StoredKeys::lessCost(), 5000);
    EXPECT_FALSE(store().hasKey(StoredKeys::kLessCost));  // reading does not invent the key

    ASSERT_TRUE(StoredKeys::write(StoredKeys::kLessCost, 0));
    EXPECT_EQ(StoredKeys::lessCost(), 0);  // a stored zero is a price, not an absent key
}

// A value written by the game is on disk at once, under the name the file has always used: a
// process killed right after still has it.
TEST_F(StoredKeysTest, EveryWriteReachesTheDiskAtOnce) {
    const struct {
        const char* key;
        const char* stored;
        int value;
    } cases[] = {
        {StoredKeys::kFirstStart, "first_start", 1},   {StoredKeys::kGameCount, "game_count", 15},
        {StoredKeys::kGameOver, "gameover", 3},        {StoredKeys::kLessCost, "less_cost", 25000},
        {StoredKeys::kEnableUpgrade, "enable_upgrade", 1},
    };
    for (const auto& c : cases) ASSERT_TRUE(StoredKeys::write(c.key, c.value)) << c.stored;

    store().resetForTests();  // as after a restart: only the file remains
    for (const auto& c : cases) {
        EXPECT_EQ(store().getIntegerForKey(c.stored, -1), c.value) << c.stored;
        EXPECT_EQ(StoredKeys::read(c.key), c.value) << c.stored;
    }
    EXPECT_EQ(StoredKeys::lessCost(), 25000);
}

}  // namespace
