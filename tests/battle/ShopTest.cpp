/*
 * Plays a battle up to the shop and checks when the pickup appears, what an open shop holds still,
 * what each purchase costs and what closing leaves behind. The helpers chain: withPickup starts a
 * stage with the shop owned and runs it five seconds, then inShop parks the ship on the pickup so
 * that the shop opens. An open shop pauses the Director, which outlives a single battle, so a loop
 * that leaves the shop open has to resume it before building the next one.
 */
#include "app/GameEvents.h"
#include "arsenal/Energy.h"
#include "battle/BattleTags.h"
#include "battle/GameScene.h"
#include "battle/ShopLayer.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/RecordingAudioEngine.h"
#include "support/BattleStage.h"

#include <algorithm>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

constexpr float kW = 1242;
constexpr float kH = 2208;
const eng::Vec2 kShopAt(kW - 210, kH - 360);

class ShopTest : public test::BattleStage {
protected:
    // An ordinary stage with the shop bought, run to the second the pickup appears.
    GameScene* withPickup(int coins) {
        // Sounds and events pile up across battles. Without this, a later case in a loop would add
        // the earlier cases' sounds to its own count.
        audio().clear();
        GameEvents::clear();
        setStage(2);
        setCoins(coins);
        ownShop();
        GameScene* b = start();
        if (!b) return nullptr;
        silenceEnemies();
        // Parked at (621, 600), far below the pickup at (1032, 1848), so the shop cannot open
        // before inShop moves the ship.
        parkShip({kW / 2, 600});
        stepSeconds(5);
        EXPECT_NE(b->getChildByTag(BattleTags::kShopPickupTag), nullptr);
        return b;
    }
    // The ship flies onto the pickup and the shop opens.
    GameScene* inShop(int coins) {
        GameScene* b = withPickup(coins);
        if (!b) return nullptr;
        stepSeconds(0.5);  // the pickup has grown in
        parkShip(kShopAt);
        // One frame has to be enough for the contact to open the shop.
        stepFrames(1);
        EXPECT_TRUE(b->run.shipFrozen);
        return b;
    }
    bool shopShown() const { return battle->getChildByTag(ShopLayer::kPanelTag) != nullptr; }
};

TEST_F(ShopTest, ThePickupAppearsFiveSecondsInOnlyWhenTheShopIsOwned) {
    // The unowned case must come first: ownShop is called only on the second pass and nothing here
    // takes the shop away again.
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        setStage(2);
        if (owned) ownShop();
        GameScene* b = start();
        ASSERT_NE(b, nullptr);
        // Four seconds show nothing and the fifth brings the pickup, which pins the moment from
        // both sides.
        stepSeconds(4);
        EXPECT_EQ(b->getChildByTag(BattleTags::kShopPickupTag), nullptr);
        stepSeconds(1);
        eng::Node* pickup = b->getChildByTag(BattleTags::kShopPickupTag);
        EXPECT_EQ(pickup != nullptr, owned);
        if (!pickup) continue;
        EXPECT_EQ(pickup->getPosition(), kShopAt);
        EXPECT_NE(b->getChildByTag(BattleTags::kShopPartBgTag), nullptr);
        ASSERT_NE(b->getChildByTag(BattleTags::kShopPartInTag), nullptr);
        EXPECT_EQ(b->getChildByTag(BattleTags::kShopPartInTag)->getPositionY(), kShopAt.y - 150);
        const eng::Size size = pickup->getContentSize();
        // Contact reaches half the shorter side, so a 200 by 160 picture would give 80.
        EXPECT_FLOAT_EQ(b->frame.shopRadius, std::min(size.width, size.height) / 2);
    }
}

TEST_F(ShopTest, FlyingOntoThePickupFreezesTheBattleAndTheShipCannotDie) {
    GameScene* b = inShop(0);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(shopShown());
    EXPECT_NE(b->getChildByTag(ShopLayer::kShadeTag), nullptr);
    EXPECT_TRUE(b->run.isImmortal);
    EXPECT_TRUE(eng::Director::instance().isPaused());
    EXPECT_EQ(audio().count(Kind::PlayEffect, "shop_enter.wav"), 1u);
    ASSERT_NE(GameEvents::last(GameEvents::kShopOpened), nullptr);
    EXPECT_EQ(GameEvents::last(GameEvents::kShopOpened)->detail, 2);

    // The pause button does nothing while the shop is open.
    b->PauseGame();
    EXPECT_FALSE(b->run.isPaused);
    EXPECT_EQ(b->getChildByTag(BattleTags::kPauseLayerTag), nullptr);

    // The paused Director has to hold the stage clock through two stepped seconds.
    const int timeLeft = b->run.timeLeft;
    stepSeconds(2);
    EXPECT_EQ(b->run.timeLeft, timeLeft);
}

TEST_F(ShopTest, ClosingLeavesABlastTheShipIsSafeAMomentLongerAndTheShopDoesNotComeBack) {
    GameScene* b = inShop(0);
    ASSERT_NE(b, nullptr);
    b->CloseShop();
    EXPECT_FALSE(eng::Director::instance().isPaused());
    EXPECT_FALSE(b->run.shipFrozen);
    EXPECT_FALSE(shopShown());
    for (int tag :
         {ShopLayer::kShadeTag, BattleTags::kShopPartBgTag, BattleTags::kShopPickupTag, BattleTags::kShopPartInTag})
        EXPECT_EQ(b->getChildByTag(tag), nullptr) << tag;
    const bool blast = std::any_of(b->field.energies.begin(), b->field.energies.end(),
                                   [](const auto& e) { return e->type == 10 && e->getPosition() == kShopAt; });
    EXPECT_TRUE(blast);

    // Immunity must outlast the closing by 0.6 s and be gone by 0.8 s.
    stepSeconds(0.6);
    EXPECT_TRUE(b->run.isImmortal);
    stepSeconds(0.2);
    EXPECT_FALSE(b->run.isImmortal);

    // Once per stage.
    b->SetShop();
    b->OpenShop();
    EXPECT_EQ(b->getChildByTag(BattleTags::kShopPickupTag), nullptr);
    EXPECT_FALSE(shopShown());
    EXPECT_EQ(GameEvents::count(GameEvents::kShopOpened), 1);
}

TEST_F(ShopTest, TheBundleCostsTwoThousandCoins) {
    struct Case {
        int coins;
        bool bought;
        int left;
        const char* balance;
    };
    // One coin short, the exact price and a larger purse: 12345 - 2000 leaves 10345, shown with a
    // thousands comma.
    const Case cases[] = {{1999, false, 1999, "1,999"}, {2000, true, 0, "0"}, {12345, true, 10345, "10,345"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        GameScene* b = inShop(c.coins);
        ASSERT_NE(b, nullptr);
        b->Do6items();
        EXPECT_EQ(b->record.coin, c.left);
        EXPECT_EQ(b->nodes.coinLabel->getString(), c.balance);
        EXPECT_EQ(shopShown(), !c.bought);
        EXPECT_EQ(b->record.gainedCoin, 0);
        if (!c.bought) {
            // A refused purchase leaves the shop open and the Director paused, so the next case
            // could not run its five seconds.
            eng::Director::instance().resume();
            continue;
        }
        // Six uncounted items come one every half second round the centre.
        const std::size_t before = b->field.items.size();
        const int counted = b->run.itemCount;
        stepSeconds(3);
        EXPECT_EQ(b->field.items.size(), before + 6);
        EXPECT_EQ(b->run.itemCount, counted);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "item_appear.mp3"), 7u);  // the pickup's and the six
    }
}

TEST_F(ShopTest, TheDoorSkipCostsTenThousandAndEndsTheClockAtTheNextSecond) {
    struct Case {
        int coins;
        bool bought;
        int left;
    };
    // The same three kinds of purse at the higher price: 25000 - 10000 leaves 15000.
    const Case cases[] = {{9999, false, 9999}, {10000, true, 0}, {25000, true, 15000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        GameScene* b = inShop(c.coins);
        ASSERT_NE(b, nullptr);
        const int timeLeft = b->run.timeLeft;
        b->DoOpendoor();
        EXPECT_EQ(b->record.coin, c.left);
        EXPECT_EQ(shopShown(), !c.bought);
        if (!c.bought) {
            EXPECT_EQ(b->run.timeLeft, timeLeft);
            eng::Director::instance().resume();
            continue;
        }
        // The purchase only shortens the clock to 1; the ordinary countdown still has to run out
        // and open the door, hence no kClockOut yet.
        EXPECT_EQ(b->run.timeLeft, 1);
        EXPECT_EQ(GameEvents::count(GameEvents::kClockOut), 0);
        stepSeconds(1.05);
        EXPECT_EQ(GameEvents::count(GameEvents::kClockOut), 1);
        EXPECT_TRUE(b->run.topDoorOpen);
    }
}

TEST_F(ShopTest, WithTheHelpPageOpenTheShopsButtonsWait) {
    // 50000 covers both purchases, so an unchanged balance means the buttons were ignored, not
    // that coins were lacking.
    GameScene* b = inShop(50000);
    ASSERT_NE(b, nullptr);
    b->ShowShopHelp();
    EXPECT_TRUE(b->run.isShopHelpOpen);
    ASSERT_NE(b->getChildByTag(ShopLayer::kHelpPageTag), nullptr);
    b->Do6items();
    b->DoOpendoor();
    b->CloseShop();
    EXPECT_EQ(b->record.coin, 50000);
    EXPECT_TRUE(shopShown());
    EXPECT_TRUE(eng::Director::instance().isPaused());

    tap({kW - 100, kH - 100});  // the page's close button
    EXPECT_FALSE(b->run.isShopHelpOpen);
    EXPECT_EQ(b->getChildByTag(ShopLayer::kHelpPageTag), nullptr);
    // With the page gone the same call charges 10000 and closes the shop.
    b->DoOpendoor();
    EXPECT_EQ(b->record.coin, 40000);
    EXPECT_FALSE(shopShown());
}

}  // namespace
