/*
 * Checks the numbers a battle shows on screen and the limits on the values behind them. The coin
 * text is tested on its own, without a scene; the other tests set a stage, a balance or raw save
 * values first, then bring up a battle and compare its labels with its record, set-up and run.
 * Time passes only where a test steps it, so fades, the badge's bump and the clock are read at
 * chosen moments. The tests at the limits also go through the save, once reading a balance back
 * and once loading values that are too large.
 */
#include "app/CoinText.h"
#include "app/GameEvents.h"
#include "battle/GameScene.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredRanges.h"
#include "support/BattleStage.h"

#include <climits>
#include <string>

namespace {

// The negative cases make sure the minus sign is not counted as a digit: -999 must not become
// "-,999". INT_MIN has no positive counterpart in an int, so it catches a format that simply
// negates the amount.
TEST(CoinText, InsertsACommaBetweenEveryThreeDigitsFromTheRight) {
    struct Case {
        int amount;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},           {7, "7"},           {100, "100"},         {999, "999"},
        {1000, "1,000"},    {12345, "12,345"},  {999999, "999,999"},  {1000000, "1,000,000"},
        {1234567, "1,234,567"}, {INT_MAX, "2,147,483,647"},
        {-5, "-5"},         {-999, "-999"},     {-1000, "-1,000"},    {-1234567, "-1,234,567"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const Case& c : cases) EXPECT_EQ(CoinText::format(c.amount), c.text) << c.amount;
}

class HudTest : public test::BattleStage {};

TEST_F(HudTest, TheBattleShowsItsStageClockBalanceAndPauseButton) {
    setStage(7);
    setCoins(1234567);
    GameScene* b = enter();
    ASSERT_NE(b, nullptr);

    ASSERT_TRUE(b->nodes.centerLabel);
    EXPECT_EQ(b->nodes.centerLabel->getString(), "STAGE 7");
    EXPECT_EQ(b->nodes.centerLabel->getPosition(), eng::Vec2(kW / 2, kH / 2));
    EXPECT_EQ(b->nodes.centerLabel->getFontFile(), "fonts/Roboto-Regular.ttf");

    ASSERT_TRUE(b->nodes.timeLabel);
    EXPECT_EQ(b->nodes.timeLabel->getString(), std::to_string(b->setUp.stageDuration));
    EXPECT_EQ(b->nodes.timeLabel->getPosition(), eng::Vec2(kW / 2, kH - 100));
    EXPECT_EQ(b->nodes.timeLabel->getLocalZOrder(), 104);

    ASSERT_TRUE(b->nodes.coinLabel);
    EXPECT_EQ(b->nodes.coinLabel->getString(), "1,234,567");
    EXPECT_EQ(b->nodes.coinLabel->getFontFile(), "fonts/Roboto-Thin.ttf");
    EXPECT_EQ(b->nodes.coinLabel->getPosition(), eng::Vec2(kW - 50, kH - 100));
    EXPECT_EQ(b->nodes.coinLabel->getAnchorPoint(), eng::Vec2(1, 0.5f));

    // The badge stands left of the balance, whatever its width.
    ASSERT_TRUE(b->nodes.coinIcon);
    EXPECT_TRUE(pictureIs(b->nodes.coinIcon.get(), "coin_x2.png"));
    // An unmeasured label of width 0 would let the position check below pass without proving
    // anything.
    EXPECT_GT(b->nodes.coinLabel->getContentSize().width, 0);
    // The label is anchored at its right edge, kW - 50, so its left edge lies one label width
    // further left, and the badge 30 beyond that. For a label 200 wide the badge is at kW - 280.
    EXPECT_FLOAT_EQ(b->nodes.coinIcon->getPositionX(), kW - 50 - b->nodes.coinLabel->getContentSize().width - 30);
    EXPECT_FLOAT_EQ(b->nodes.coinIcon->getPositionY(), kH - 100);

    ASSERT_TRUE(b->nodes.pauseMenu);
    ASSERT_EQ(b->nodes.pauseMenu->getChildrenCount(), 1u);
    EXPECT_EQ(b->nodes.pauseMenu->getChildren()[0]->getPosition(), eng::Vec2(90, kH - 100));

    // The title fades behind the fight.
    stepSeconds(3.1);
    EXPECT_EQ(b->nodes.centerLabel->getOpacity(), 50);
}

TEST_F(HudTest, CoinsGainedShowOnTheBalanceFloatUpAndBumpTheBadge) {
    struct Case {
        int before, amount;
        const char* balance;
        const char* floating;
    };
    // The first case shows that a gain of nothing still floats up as "+0". The other two carry
    // into a new digit, which widens the balance. The floating text has no commas, unlike the
    // balance: "+1000".
    const Case cases[] = {{0, 0, "0", "+0"}, {998, 2, "1,000", "+2"}, {999000, 1000, "1,000,000", "+1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        setCoins(c.before);
        GameScene* b = enter();
        ASSERT_NE(b, nullptr);
        const float narrowBadgeX = b->nodes.coinIcon->getPositionX();
        // Drops the events sent so far, so the one found below can only come from AddCoin.
        GameEvents::clear();

        b->AddCoin(c.amount);
        EXPECT_EQ(b->record.coin, c.before + c.amount);
        EXPECT_EQ(b->record.gainedCoin, c.amount);
        EXPECT_EQ(b->nodes.coinLabel->getString(), c.balance);
        const GameEvent* gained = GameEvents::last(GameEvents::kCoinsGained);
        ASSERT_NE(gained, nullptr);
        EXPECT_EQ(gained->detail, c.amount);

        eng::Node* floating = labelReading(b, c.floating);
        ASSERT_NE(floating, nullptr);
        EXPECT_FLOAT_EQ(floating->getPositionY(), b->nodes.coinIcon->getPositionY() - 100);
        EXPECT_FLOAT_EQ(b->nodes.coinIcon->getPositionX(),
                        b->nodes.coinLabel->getPositionX() - b->nodes.coinLabel->getContentSize().width - 30);
        // The badge moves left only if the balance got wider. "1,000" is longer than "998", but
        // "0" stays "0", and there the strict comparison would fail.
        if (std::string(c.balance).size() > std::to_string(c.before).size()) {
            EXPECT_LT(b->nodes.coinIcon->getPositionX(), narrowBadgeX);
        }

        stepFrames(1);
        EXPECT_GT(b->nodes.coinIcon->getScale(), 1.0f);  // the bump
        // Long enough for both animations to finish: the badge is back at its own size and the
        // floating label has left the scene.
        stepSeconds(0.6);
        EXPECT_FLOAT_EQ(b->nodes.coinIcon->getScale(), 1.0f);
        EXPECT_EQ(labelReading(b, c.floating), nullptr);  // risen, faded and gone
    }
}

// The largest balance the save holds stays the largest: coins on top of it neither wrap the
// balance nor the gain, on the label or in the file.
TEST_F(HudTest, ABalanceAtTheMostTheSaveHoldsStaysThere) {
    setCoins(INT_MAX);
    GameScene* b = enter();
    ASSERT_NE(b, nullptr);
    // One below the limit, so the 500 coins would overflow the gain as well as the balance; each
    // has to be capped on its own.
    b->record.gainedCoin = INT_MAX - 1;
    b->AddCoin(500);
    EXPECT_EQ(b->record.coin, INT_MAX);
    EXPECT_EQ(b->record.gainedCoin, INT_MAX);
    EXPECT_EQ(b->nodes.coinLabel->getString(), "2,147,483,647");
    b->UpdateCoinToDB();
    int top = 0, now = 0, coin = 0, fx = 0;
    // The statement yields four values and the read needs a place for each; only the coins matter
    // here.
    ASSERT_TRUE(SaveDatabase::read(SaveStatements::kSelectTitleInfo, top, now, coin, fx));
    EXPECT_EQ(coin, INT_MAX);
}

// A save naming a stage far beyond any the game can hold, with item levels of two billion,
// plays the highest stage there is with the highest levels the shop sells.
TEST_F(HudTest, AStageAndLevelsBeyondTheGamePlayAsTheHighest) {
    // Written straight through the save statements, so the values don't pass through a battle's
    // record first. The limits are checked after start() has loaded them.
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, INT_MAX, INT_MAX));
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateUpgrade, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX,
                                    INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX,
                                    INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX));
    GameScene* b = start();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->record.nowStage, StoredRanges::kMaxStage);
    // Levels are indexed by item kind, here 1 to 19, and the kind is printed when one is off.
    for (int kind = 1; kind <= 19; ++kind) EXPECT_EQ(b->record.itemLevel[kind], StoredRanges::kMaxItemLevel) << kind;
    b->PreNextStage();  // cleared: the next is the same highest stage
    EXPECT_EQ(b->record.nowStage, StoredRanges::kMaxStage);
}

TEST_F(HudTest, TheClockCountsDownOnItsLabel) {
    GameScene* b = start();
    ASSERT_NE(b, nullptr);
    stepSeconds(3);
    EXPECT_EQ(b->nodes.timeLabel->getString(), std::to_string(b->run.timeLeft));
    // The label is compared with the run, and the run with the set-up. Checking only the first
    // would also pass for a clock that stands still.
    EXPECT_EQ(b->run.timeLeft, b->setUp.stageDuration - 3);
}

}  // namespace
