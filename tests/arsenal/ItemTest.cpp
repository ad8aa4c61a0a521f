/*
 * Checks how items are dropped, shown and collected on a battle held in its intro. Since field()
 * stops the stage's actions, tests place items with SetItem or call the drop ticks StageSetItem
 * and BossSetItem by hand, and ask ItemDrops directly which kinds are allowed. To collect an item,
 * a test lets its pop-in run, writes the ship's position into the frame data and then calls
 * CheckItem. run.itemCount has to follow the field, because it decides whether an ordinary stage
 * drops again.
 */
#include "app/GameEvents.h"
#include "arsenal/Item.h"
#include "arsenal/ItemDrops.h"
#include "battle/GameScene.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Sprite.h"
#include "support/BattleStage.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

constexpr float kW = 1242;
constexpr float kH = 2208;
const eng::Vec2 kShipAt(kW / 2, 600);

class ItemTest : public test::BattleStage {
protected:
    // A battle of the stage, held in its intro, the ship parked out of the way.
    GameScene* field(int stage) {
        setStage(stage);
        GameScene* b = enter();
        if (!b) return nullptr;
        b->stopAllActions();  // the stage never starts: no clock, no timers
        parkShip(kShipAt);
        return b;
    }
    // Resetting the count matters as much as emptying the field: StageSetItem drops nothing while
    // itemCount shows a waiting item, so a leftover count would block later drops.
    void clearItems() {
        while (!battle->field.items.empty())
            battle->field.remove(battle->field.items, battle->field.items.back().get());
        battle->run.itemCount = 0;
    }
    // The kinds an ordinary stage drops over many ticks, the field cleared after each.
    std::set<int> stageDrops(int ticks) {
        std::set<int> kinds;
        for (int i = 0; i < ticks; ++i) {
            battle->StageSetItem(0);
            for (const auto& item : battle->field.items) kinds.insert(item->type);
            clearItems();
        }
        return kinds;
    }
    // The popup is looked for as a child of the item, so an item with any child counts as showing
    // one.
    static bool hasInfo(const Item* item) { return !item->getChildren().empty(); }
};

TEST_F(ItemTest, AnItemPopsInAndCanBeTakenOnlyOnceItHasGrown) {
    GameScene* b = field(1);
    ASSERT_NE(b, nullptr);
    Item* item = Item::create(3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getType(), 3);
    const eng::Size size = item->getContentSize();
    EXPECT_FLOAT_EQ(item->getRadius(), std::min(size.width, size.height) / 2);
    EXPECT_EQ(Item::create(77), nullptr);  // no such picture

    b->SetItem(2, kShipAt);
    ASSERT_EQ(b->field.items.size(), 1u);
    Item* placed = b->field.items[0].get();
    EXPECT_EQ(placed->getPosition(), kShipAt);
    EXPECT_EQ(placed->getLocalZOrder(), 103);
    EXPECT_FALSE(placed->gettable);
    EXPECT_FLOAT_EQ(placed->getScale(), 0);
    EXPECT_EQ(b->run.itemCount, 1);
    ASSERT_NE(GameEvents::last(GameEvents::kItemDropped), nullptr);
    EXPECT_EQ(GameEvents::last(GameEvents::kItemDropped)->detail, 2);

    // Under the ship all through its pop-in, it is taken on the first frame it can be.
    for (int frame = 0; frame < 35; ++frame) {
        // The pop-in ends about 0.6 s after placing, between frames 35 and 37. Collecting is tried
        // on every frame before that with the ship on the item, so only the pop-in can hold it
        // back.
        stepFrames(1);
        b->frame.shipPos = b->ship->getPosition();
        b->CheckItem();
    }
    EXPECT_EQ(b->field.items.size(), 1u);
    stepFrames(2);
    b->frame.shipPos = b->ship->getPosition();
    b->CheckItem();
    EXPECT_TRUE(b->field.items.empty());
    EXPECT_EQ(b->run.itemCount, 0);
    ASSERT_NE(GameEvents::last(GameEvents::kItemCollected), nullptr);
    EXPECT_EQ(GameEvents::last(GameEvents::kItemCollected)->detail, 2);
}

TEST_F(ItemTest, TheShipTakesWhatItTouchesUnlessItIsStealthy) {
    struct Case {
        eng::Vec2 at;
        bool stealth;
        bool taken;
    };
    GameScene* b = field(1);
    ASSERT_NE(b, nullptr);
    const float reach = b->frame.shipOuterRadius;
    // The second case differs from the first only in stealth and the third only in lying 600 px to
    // the side, so each refusal has a single cause.
    const Case cases[] = {{kShipAt, false, true}, {kShipAt, true, false}, {{kShipAt.x + 600, kShipAt.y}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        clearItems();
        b->SetItem(2, c.at);
        stepSeconds(0.7);
        b->run.isStealth = c.stealth;
        b->frame.shipPos = kShipAt;
        b->CheckItem();
        EXPECT_EQ(b->field.items.empty(), c.taken);
        EXPECT_EQ(b->run.itemCount, c.taken ? 0 : 1);
    }
    EXPECT_GT(reach, 0);
}

TEST_F(ItemTest, ACoinIsWorthTenMorePerLevelAndRingsOnceForTwoTakenTogether) {
    struct Case {
        int level, worth;
    };
    // A coin is worth 100 + 10 × level: 150 at level 5, so the two taken together bring 300.
    const Case cases[] = {{0, 100}, {1, 110}, {5, 150}, {20, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        setCoinLevel(c.level);
        setCoins(0);
        GameScene* b = field(1);
        ASSERT_NE(b, nullptr);
        audio().clear();
        for (int i = 0; i < 2; ++i) b->SetItem(1, kShipAt);
        stepSeconds(0.7);
        b->frame.shipPos = kShipAt;
        b->CheckItem();
        EXPECT_TRUE(b->field.items.empty());
        EXPECT_EQ(b->record.coin, 2 * c.worth);
        EXPECT_EQ(b->record.gainedCoin, 2 * c.worth);
        EXPECT_EQ(childrenShowing(b, "icon_coin.png"), 2);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "coin.wav"), 1u);

        // After a quiet 0.15 s the next coin rings again.
        stepSeconds(0.2);
        b->SetItem(1, kShipAt);
        stepSeconds(0.7);
        b->CheckItem();
        EXPECT_EQ(audio().count(Kind::PlayEffect, "coin.wav"), 2u);
    }
}

TEST_F(ItemTest, InfoPopupsOnlyForKindsNewToTheStagesBandAndAtMostThree) {
    struct Case {
        int stage, kind;
        bool shown;
    };
    // Kinds 1 to 4 are new in stages 1 to 4, 5 and 6 in 6 to 9, 7 and 8 in 11 to 19, and so on up
    // to 16 to 19 in 51 to 59. Outside its band a kind shows nothing, as 7 at stage 9 or 16 at
    // stage 61. Stages 5, 10 and 55 show nothing either: kind 19 has its popup at 59 but not at
    // 55.
    const Case cases[] = {
        {1, 1, true},    {4, 4, true},    {1, 5, false},  {5, 5, false},  {6, 5, true},   {9, 6, true},
        {9, 7, false},   {10, 7, false},  {11, 7, true},  {19, 8, true},  {21, 9, true},  {29, 10, true},
        {31, 11, true},  {39, 12, true},  {41, 13, true}, {49, 15, true}, {51, 16, true}, {59, 19, true},
        {55, 19, false}, {60, 19, false}, {61, 16, false}, {99, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " kind " << c.kind);
        GameScene* b = field(c.stage);
        ASSERT_NE(b, nullptr);
        clearItems();  // a boss fight may have put its own on the field
        b->SetItem(c.kind, kShipAt);
        ASSERT_EQ(b->field.items.size(), 1u);
        EXPECT_EQ(hasInfo(b->field.items[0].get()), c.shown);
        EXPECT_EQ(b->run.itemInfoCount, c.shown ? 1 : 0);
    }

    GameScene* b = field(2);
    ASSERT_NE(b, nullptr);
    // The kinds run 1, 2, 3, 4, 1. All of them fit the band of stage 2, so it is the limit of
    // three that holds the others back.
    for (int i = 0; i < 5; ++i) b->SetItem(1 + i % 4, kShipAt);
    int shown = 0;
    for (const auto& item : b->field.items) shown += hasInfo(item.get());
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(b->run.itemInfoCount, 3);
}

TEST_F(ItemTest, AnOrdinaryStageDropsOnlyWhenNoCountedItemWaits) {
    GameScene* b = field(12);
    ASSERT_NE(b, nullptr);
    // The first call drops an item and raises itemCount to 1; the other four must see it waiting
    // and do nothing.
    for (int i = 0; i < 5; ++i) b->StageSetItem(0);
    ASSERT_EQ(b->field.items.size(), 1u);
    EXPECT_EQ(b->run.itemCount, 1);
    const eng::Vec2 at = b->field.items[0]->getPosition();
    EXPECT_GE(at.x, 75);
    EXPECT_LT(at.x, kW - 75);
    EXPECT_GE(at.y, 250);
    EXPECT_LT(at.y, kH - 250);
    EXPECT_LE(b->field.items[0]->type, 8);
}

TEST_F(ItemTest, LaterStagesDropStrongerKinds) {
    struct Case {
        int stage, highest;
    };
    // Rows mostly pair the first and last stage of a band, so a limit moved by one stage fails: 9
    // still gives 6 and 10 gives 8. The top value, 19, holds from 50 on and is tried again at 300.
    const Case cases[] = {{1, 4},   {4, 4},   {5, 6},   {9, 6},   {10, 8},  {19, 8},
                          {20, 10}, {29, 10}, {30, 12}, {39, 12}, {40, 15}, {49, 15}, {50, 19}, {300, 19}};
    for (const Case& c : cases) EXPECT_EQ(ItemDrops::highestKind(c.stage), c.highest) << c.stage;

    GameScene* b = field(3);
    ASSERT_NE(b, nullptr);
    // Equality asks for two things: no kind above 4 appears, and each of the four turns up at
    // least once, which is why there are so many ticks.
    EXPECT_EQ(stageDrops(200), (std::set<int>{1, 2, 3, 4}));
}

TEST_F(ItemTest, PartBoostsDropOnlyForFittedPartsAndTheAllBoostNeedsEveryPart) {
    struct Case {
        int front, middle, back;
        bool frontBoost, middleBoost;
        bool boost16, boost17, boost18, all19;
    };
    // Kinds 16, 17 and 18 need the front, middle and back part in turn, and 19 needs all three. A
    // running boost bars its own kind: frontBoost in the fifth row takes away 16 and also 19,
    // while middleBoost in the sixth takes away only 17.
    const Case cases[] = {
        {0, 0, 0, false, false, false, false, false, false},
        {1, 0, 0, false, false, true, false, false, false},
        {1, 1, 0, false, false, true, true, false, false},
        {1, 1, 1, false, false, true, true, true, true},
        {1, 1, 1, true, false, false, true, true, false},   // a front boost blocks the all boost
        {1, 1, 1, false, true, true, false, true, true},    // a middle boost does not
        {0, 1, 1, false, false, false, true, true, false},
    };
    GameScene* b = field(55);
    ASSERT_NE(b, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.front << c.middle << c.back << c.frontBoost << c.middleBoost);
        b->ship->front = c.front;
        b->ship->middle = c.middle;
        b->ship->back = c.back;
        b->arsenal.frontBoost = c.frontBoost;
        b->arsenal.middleBoost = c.middleBoost;
        // The last argument picks the rules, false for ordinary stages and true for boss fights.
        // The call tells what is barred and the columns what is allowed, hence the negation.
        EXPECT_EQ(!ItemDrops::rejected(*b, 16, false), c.boost16);
        EXPECT_EQ(!ItemDrops::rejected(*b, 17, false), c.boost17);
        EXPECT_EQ(!ItemDrops::rejected(*b, 18, false), c.boost18);
        EXPECT_EQ(!ItemDrops::rejected(*b, 19, false), c.all19);
    }

    // Over many drops with the front part missing, no front or all boost ever comes.
    b->ship->front = 0;
    b->ship->middle = b->ship->back = 1;
    b->arsenal.frontBoost = b->arsenal.middleBoost = false;
    const std::set<int> kinds = stageDrops(400);
    EXPECT_EQ(kinds.count(16), 0u);
    EXPECT_EQ(kinds.count(19), 0u);
    // Kind 17 has to appear, which shows that the drops do reach the boost kinds and that 16 and
    // 19 were turned away.
    EXPECT_EQ(kinds.count(17), 1u);
}

TEST_F(ItemTest, UniqueKindsWaitForTheirTwinToGo) {
    struct Case {
        int kind;
        bool stageUnique, bossUnique;
    };
    // The flags say whether one item of the kind on the field bars a second, on stages and in boss
    // fights. Kind 5 is unique on stages only, 7, 9 and 15 in both, and 1, 4, 6 and 12 in neither.
    const Case cases[] = {{1, false, false}, {4, false, false}, {5, true, false},  {6, false, false},
                          {7, true, true},   {9, true, true},   {12, false, false}, {15, true, true}};
    GameScene* b = field(55);
    ASSERT_NE(b, nullptr);
    b->ship->front = b->ship->middle = b->ship->back = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        clearItems();
        // The kind must be allowed on the empty field first, so a refusal afterwards can only come
        // from the item just placed.
        EXPECT_FALSE(ItemDrops::rejected(*b, c.kind, false));
        b->SetItem(c.kind, kShipAt);
        EXPECT_EQ(ItemDrops::rejected(*b, c.kind, false), c.stageUnique);
        EXPECT_EQ(ItemDrops::rejected(*b, c.kind, true), c.bossUnique);
    }
    // The shield blocks its own item on stages only; the turret in a fight by its guide.
    clearItems();
    b->ship->shieldOn = true;
    EXPECT_TRUE(ItemDrops::rejected(*b, 5, false));
    EXPECT_FALSE(ItemDrops::rejected(*b, 5, true));
    // The guide works the other way round from the shield: kind 9 is barred in a fight and stays
    // free on a stage.
    b->arsenal.machineGuideShown = true;
    EXPECT_TRUE(ItemDrops::rejected(*b, 9, true));
    EXPECT_FALSE(ItemDrops::rejected(*b, 9, false));
}

TEST_F(ItemTest, ABossFightDropsItsKindsUpToItsMaximumAndGivesUpWhenEveryKindIsBarred) {
    GameScene* b = field(12);  // an ordinary field, given a fight's drop list
    ASSERT_NE(b, nullptr);
    b->setUp.bossNumber = 3;
    b->setUp.bossItemKinds = {2, 6};
    b->setUp.maxBossItems = 2;
    // Unlike a stage, a fight does not wait for the field to empty: ticks add items up to
    // maxBossItems, so six ticks end with two.
    for (int i = 0; i < 6; ++i) b->BossSetItem(0);
    EXPECT_EQ(b->field.items.size(), 2u);
    for (const auto& item : b->field.items) EXPECT_TRUE(item->type == 2 || item->type == 6);

    clearItems();
    b->setUp.bossItemKinds = {};
    b->BossSetItem(0);
    EXPECT_TRUE(b->field.items.empty());

    // Every kind barred: the tick ends without a drop.
    b->ship->front = 0;
    // Without a front part both 16 and 19 are rejected, so drawing again until a kind fits would
    // never end. The tick has to return and leave itemCount at 0.
    b->setUp.bossItemKinds = {16, 19};
    b->BossSetItem(0);
    EXPECT_TRUE(b->field.items.empty());
    EXPECT_EQ(b->run.itemCount, 0);
}

TEST_F(ItemTest, SomeBossesDropInPlacesOfTheirOwn) {
    GameScene* b = field(12);
    ASSERT_NE(b, nullptr);
    b->setUp.bossItemKinds = {2};
    // A high maximum keeps the limit from cutting short the thirty drops below.
    b->setUp.maxBossItems = 100;
    b->setUp.bossNumber = 15;
    b->BossSetItem(0);
    ASSERT_EQ(b->field.items.size(), 1u);
    EXPECT_EQ(b->field.items[0]->getPosition(), eng::Vec2(621, 500));
    clearItems();
    b->setUp.bossNumber = 21;
    for (int i = 0; i < 30; ++i) b->BossSetItem(0);
    for (const auto& item : b->field.items) {
        const eng::Vec2 at = item->getPosition();
        // Boss 21 scatters its items over a low strip, x from 100 to 1142 and y from 200 to 450.
        // Both ends are allowed here, unlike the upper bounds of an ordinary stage's drops.
        EXPECT_GE(at.x, 100);
        EXPECT_LE(at.x, 1142);
        EXPECT_GE(at.y, 200);
        EXPECT_LE(at.y, 450);
    }
}

TEST_F(ItemTest, TheBundlesSlotsRingTheCentre) {
    GameScene* b = field(1);
    ASSERT_NE(b, nullptr);
    const eng::Vec2 c(kW / 2, kH / 2);
    // Six slots lie on a circle of radius 400, clockwise from the top. 346 is 400 × sin 60° =
    // 346.4 cut to a whole pixel and 200 is 400 × cos 60°. With the centre at (621, 1104), slot 1
    // is (967, 1304).
    const eng::Vec2 slots[] = {{c.x, c.y + 400}, {c.x + 346, c.y + 200}, {c.x + 346, c.y - 200},
                               {c.x, c.y - 400}, {c.x - 346, c.y - 200}, {c.x - 346, c.y + 200}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ItemDrops::bundleSlot(*b, i), slots[i]) << i;
}

}  // namespace
