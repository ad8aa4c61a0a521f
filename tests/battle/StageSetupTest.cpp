/*
 * Checks how a stage number becomes the settings of a battle, first in the tables alone and then
 * in a running scene. StageTable turns the number into tier, intervals and pattern set, while
 * BossTable supplies the row for a boss fight, sharing its last row among numbers it has no row
 * for. The scene tests go through enter, which saves the stage, builds a battle from it and
 * returns the scene, whose setUp, bosses, items and fires are then compared with the expected
 * values. Timed set pieces are checked by stepping to just before and just after they are due.
 */
#include "battle/enemies/StageTable.h"

#include "app/GameEvents.h"
#include "arsenal/Energy.h"
#include "arsenal/Item.h"
#include "battle/GameScene.h"
#include "battle/enemies/Boss.h"
#include "battle/enemies/BossTable.h"
#include "engine/Director.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "support/Battles.h"
#include "support/TestWorld.h"

#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

constexpr float kW = 1242;
constexpr float kH = 2208;
// Works out at (621, 1104); the boss positions below are given as offsets from it.
const eng::Vec2 kCentre(kW / 2, kH / 2);

// Lists 1 to n in ascending order, so upTo(3) is {1, 2, 3}; n below 1 gives an empty list.
std::vector<int> upTo(int n) {
    std::vector<int> kinds;
    for (int k = 1; k <= n; ++k) kinds.push_back(k);
    return kinds;
}

// ---------------------------------------------------------------- the stage table

TEST(StageTable, StageNumberGivesTierPlaceIntervalsAndPatternSet) {
    struct Case {
        int stage;
        int tier, inRound;
        float itemSeconds, patternSeconds;
        int maxBossItems;
        int patternSet;  // kNoPatternSet on a boss stage
    };
    // Short name for the table below, where it also marks the boss stages: the expected bossStage
    // is simply whether the set equals B.
    const int B = StageTable::kNoPatternSet;
    // The rows follow the tier, stage / 20. Item seconds are 5 - 0.3 per tier but at least 3,
    // pattern seconds 7 - 0.5 per tier but at least 2, and boss items 4 + tier / 2 rounded down.
    // Stage 141 is tier 7: 2.9 is raised to 3.0, 7 - 3.5 gives 3.5, and 4 + 3 gives 7.
    const Case cases[] = {
        {1, 0, 1, 5.0f, 7.0f, 4, 0},      {4, 0, 4, 5.0f, 7.0f, 4, 3},     {5, 0, 5, 5.0f, 7.0f, 4, B},
        {6, 0, 6, 5.0f, 7.0f, 4, 4},      {14, 0, 14, 5.0f, 7.0f, 4, 11},  {16, 0, 16, 5.0f, 7.0f, 4, 12},
        {19, 0, 19, 5.0f, 7.0f, 4, 15},   {20, 1, 0, 4.7f, 6.5f, 4, B},    {21, 1, 1, 4.7f, 6.5f, 4, 0},
        {39, 1, 19, 4.7f, 6.5f, 4, 15},   {40, 2, 0, 4.4f, 6.0f, 5, B},    {101, 5, 1, 3.5f, 4.5f, 6, 0},
        {141, 7, 1, 3.0f, 3.5f, 7, 0},    {201, 10, 1, 3.0f, 2.0f, 9, 0},  {400, 20, 0, 3.0f, 2.0f, 14, B},
        {419, 20, 19, 3.0f, 2.0f, 14, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        const StageTable::SetUp s = StageTable::forStage(c.stage);
        EXPECT_EQ(s.tier, c.tier);
        EXPECT_EQ(s.inRound, c.inRound);
        EXPECT_EQ(s.itemInterval, c.itemSeconds);  // exactly: single precision after a double product
        EXPECT_EQ(s.patternInterval, c.patternSeconds);
        EXPECT_EQ(s.maxBossItems, c.maxBossItems);
        EXPECT_EQ(s.patternSet, c.patternSet);
        EXPECT_EQ(s.bossStage, c.patternSet == B);
    }
}

TEST(StageTable, EveryFifthStageIsABossStageAndEachRunPlaysSixteenSets) {
    for (int stage = 1; stage <= 400; ++stage) {
        const StageTable::SetUp s = StageTable::forStage(stage);
        EXPECT_EQ(s.bossStage, stage % 5 == 0) << stage;
        if (stage % 5 != 0) {
            // 1 … 4 → 0 … 3, 6 … 9 → 4 … 7, …: one set per ordinary stage of the run
            const int r = stage % 20;
            // r / 5 counts the boss stages already passed in the run, and the 1 makes the sets
            // start at 0: r = 19 gives 19 - 3 - 1 = 15, the last set.
            EXPECT_EQ(s.patternSet, r - r / 5 - 1) << stage;
        }
    }
}

TEST(StageTable, StagesBeforeTheFirstAreSetUpWithoutFault) {
    // The C++ remainder keeps the sign, so the formula of the test above would give -3 - 0 - 1 =
    // -4 for stage -3. The result must still be kNoPatternSet or a set no higher than 15.
    for (int stage : {0, -1, -3, -20, -41}) {
        SCOPED_TRACE(stage);
        const StageTable::SetUp s = StageTable::forStage(stage);
        EXPECT_GE(s.patternSet, StageTable::kNoPatternSet);
        EXPECT_LE(s.patternSet, 15);
    }
}

// ---------------------------------------------------------------- the boss table

TEST(BossTable, RowsStandInBossOrderAndEveryLaterBossTakesTheLast) {
    const auto& rows = BossTable::rows();
    // Fifty-one numbered rows and one final row for every number without a row of its own.
    ASSERT_EQ(rows.size(), 52u);
    for (int n = 1; n <= 51; ++n) {
        EXPECT_EQ(rows[static_cast<std::size_t>(n - 1)].number, n);
        EXPECT_EQ(BossTable::rowFor(n).number, n);
        EXPECT_FALSE(rows[static_cast<std::size_t>(n - 1)].drawnNumber);
        EXPECT_FALSE(rows[static_cast<std::size_t>(n - 1)].bosses.empty());
        EXPECT_FALSE(rows[static_cast<std::size_t>(n - 1)].patterns.empty());
        EXPECT_FALSE(rows[static_cast<std::size_t>(n - 1)].itemKinds.empty());
    }
    // Addresses are compared, so these numbers must get the last row itself and not a lookalike.
    // Zero and negative numbers land there too, not only those past 51.
    for (int n : {0, 52, 80, 1000, -4}) EXPECT_EQ(&BossTable::rowFor(n), &rows.back()) << n;
    EXPECT_TRUE(rows.back().drawnNumber);
}

TEST(BossTable, OnlySixFightsGoWithoutTheRoamingEmitter) {
    std::vector<int> without;
    for (const auto& row : BossTable::rows())
        if (!row.alwaysShoot) without.push_back(row.number);
    // The numbers were collected in table order, so this comparison also depends on the rows
    // standing in boss order.
    EXPECT_EQ(without, (std::vector<int>{2, 4, 5, 17, 19, 21}));
}

TEST(BossTable, SetPiecesBelongToTheirFights) {
    struct Case {
        int number;
        bool items;
        int greeting, assistant;
        bool mines;
        BossTable::Fires fires;
    };
    using F = BossTable::Fires;
    const int drawn = BossTable::kDrawnAssistant;
    // Boss 51 has a row of its own, while 80 falls through to the last row; both are expected to
    // carry the same set piece.
    const Case cases[] = {
        {2, true, 1, 3, false, F::None},        {4, false, 0, 0, false, F::ThirtyAwayFromCentre},
        {6, false, 2, 2, false, F::None},       {21, false, 0, 0, false, F::ThreeInARow},
        {22, false, 0, 0, false, F::One},       {25, true, 1, 3, false, F::None},
        {27, false, 2, 2, false, F::None},      {29, false, 0, 0, false, F::TenAnywhere},
        {39, false, 0, 0, true, F::None},       {51, false, 3, drawn, false, F::None},
        {80, false, 3, drawn, false, F::None},
    };
    int withPieces = 0;
    for (const auto& row : BossTable::rows()) {
        const auto& p = row.setPiece;
        // A row counts once however many pieces it has: boss 2 has items, a greeting and an
        // assistant and still adds one.
        if (p.items || p.greeting || p.assistant || p.mines || p.fires != F::None) ++withPieces;
    }
    EXPECT_EQ(withPieces, 11);  // the ten above, and the row of every later boss
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const auto& p = BossTable::rowFor(c.number).setPiece;
        EXPECT_EQ(p.items, c.items);
        EXPECT_EQ(p.greeting, c.greeting);
        EXPECT_EQ(p.assistant, c.assistant);
        EXPECT_EQ(p.mines, c.mines);
        EXPECT_EQ(p.fires, c.fires);
    }
}

// ---------------------------------------------------------------- the set-up in a battle

class StageSetupTest : public test::TestWorld {
protected:
    void SetUp() override {
        // The base set-up has to run first, and the default save has to exist before enter
        // overwrites its stage.
        TestWorld::SetUp();
        ASSERT_TRUE(SaveDatabase::createDefaults());
    }

    // A new battle of a stage, as the running scene; nothing in it can hurt the ship.
    GameScene* enter(int stage) {
        eng::Director::instance().reset();  // what the last battle does as it goes is not counted
        GameEvents::clear();
        audio().clear();
        // Both values of the statement get the same stage. This must happen before enterBattle,
        // because the battle takes its stage from the save.
        EXPECT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, stage, stage));
        GameScene* battle = test::enterBattle();
        if (battle) battle->run.isImmortal = true;
        return battle;
    }

    // Energies of type 14, in the order the field holds them, which the position checks for boss
    // 21 rely on. The pointers are borrowed: they are good only while the fires live.
    static std::vector<Energy*> fires(GameScene* battle) {
        std::vector<Energy*> found;
        for (const auto& e : battle->field.energies)
            if (e->type == 14) found.push_back(e.get());
        return found;
    }

    // Looks at the direct children of the scene only and skips sprites without a texture. The
    // picture name may match any part of the texture key, so a folder or file ending around it
    // does not matter.
    static std::vector<eng::Sprite*> spritesShowing(GameScene* battle, const std::string& picture) {
        std::vector<eng::Sprite*> found;
        for (eng::Node* child : battle->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            if (sprite && sprite->getTexture() && sprite->getTexture()->getKey().find(picture) != std::string::npos)
                found.push_back(sprite);
        }
        return found;
    }
};

TEST_F(StageSetupTest, OrdinaryStagesTakeTheirTableValues) {
    struct Case {
        int stage, tier, set;
        float items, patterns;
        int maxBossItems;
    };
    // Stage 79 is the last ordinary stage of tier 3: 5 - 0.9 = 4.1, 7 - 1.5 = 5.5 and 4 + 3 / 2 =
    // 5, with set 19 - 3 - 1 = 15.
    const Case cases[] = {{1, 0, 0, 5.0f, 7.0f, 4}, {21, 1, 0, 4.7f, 6.5f, 4}, {79, 3, 15, 4.1f, 5.5f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        GameScene* battle = enter(c.stage);
        ASSERT_NE(battle, nullptr);
        EXPECT_FALSE(battle->setUp.isBossStage);
        EXPECT_EQ(battle->setUp.stageTier, c.tier);
        EXPECT_EQ(battle->setUp.stageInRound, c.stage % 20);
        EXPECT_EQ(battle->setUp.patternSet, c.set);
        EXPECT_EQ(battle->setUp.itemInterval, c.items);
        EXPECT_EQ(battle->setUp.patternInterval, c.patterns);
        EXPECT_EQ(battle->setUp.maxBossItems, c.maxBossItems);
        // An ordinary stage must leave the boss side of the set-up empty, with boss number 0.
        EXPECT_TRUE(battle->field.bosses.empty());
        EXPECT_TRUE(battle->setUp.bossPatterns.empty());
        EXPECT_EQ(battle->setUp.bossNumber, 0);
    }
}

TEST_F(StageSetupTest, BossStagesTakeTheirRow) {
    struct Case {
        int stage, bossNumber;
        float items, patterns;
        int maxItems;
        bool roaming;
        std::vector<int> kinds, patternList;
    };
    // Here the intervals come from the boss row and not from the tier. Stage 40 is tier 2, which
    // would give 4.4 s between items, yet boss 8 asks for 4.0. Stage 400 is boss 80 and so shows
    // the values of the shared last row.
    const Case cases[] = {
        {5, 1, 2.5f, 6.0f, 10, true, {3, 4}, {100}},
        {40, 8, 4.0f, 6.0f, 5, true, upTo(12), {201, 102}},
        {140, 28, 4.0f, 3.2f, 4, true, {3, 4, 5, 9, 16, 17, 18, 19}, {1, 2, 12, 15, 206}},
        {105, 21, 4.0f, 2.5f, 2, false, {4}, {4, 13, 208}},
        {255, 51, 1.5f, 2.5f, 10, true, upTo(19), {0, 213, 212, 211, 207, 208, 13, 209, 205, 203}},
        {400, 80, 1.5f, 1.0f, 10, true, upTo(19), {213, 212, 211, 207, 208, 13, 209, 205, 203, 200, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        GameScene* battle = enter(c.stage);
        ASSERT_NE(battle, nullptr);
        EXPECT_TRUE(battle->setUp.isBossStage);
        EXPECT_EQ(battle->setUp.stageTier, c.stage / 20);
        EXPECT_EQ(battle->setUp.bossNumber, c.bossNumber);
        EXPECT_EQ(battle->setUp.itemInterval, c.items);
        EXPECT_EQ(battle->setUp.patternInterval, c.patterns);
        EXPECT_EQ(battle->setUp.maxBossItems, c.maxItems);
        EXPECT_EQ(battle->setUp.alwaysShootOn, c.roaming);
        EXPECT_EQ(battle->setUp.bossItemKinds, c.kinds);
        EXPECT_EQ(battle->setUp.bossPatterns, c.patternList);

        // The fight starts with these intervals, and with the roaming emitter only where asked.
        stepFrames(150);
        EXPECT_TRUE(battle->isScheduled("moveBoss"));
        EXPECT_TRUE(battle->isScheduled("BossChangeShoot"));
        EXPECT_TRUE(battle->isScheduled("BossSetItem"));
        EXPECT_FALSE(battle->isScheduled("preChangeShoot"));
        // The roaming emitter is the only shooter expected at this point, hence one or none.
        EXPECT_EQ(battle->field.shooters.size(), c.roaming ? 1u : 0u);
    }
}

TEST_F(StageSetupTest, BossesStandWhereTheirRowPutsThem) {
    // The trailing underscore keeps this record of expected values apart from the real Boss class,
    // which the loop below also uses.
    struct Boss_ {
        int moveType, hpClass;
        eng::Vec2 at;
        float scale;
        int health;
    };
    struct Case {
        int stage;
        std::vector<Boss_> bosses;
    };
    // In these cases health follows hpClass and the boss number n: 1000n + 10000 for class 0, 500n
    // + 3000 for class 2 and 2000n + 10000 for class 3. Stage 235 is boss 47 in class 2: 23500 +
    // 3000 = 26500 for each of the three.
    const Case cases[] = {
        {5, {{1, 0, kCentre, 1.0f, 11000}}},
        {10, {{2, 0, kCentre + eng::Vec2(0, 400), 1.0f, 12000}}},
        {30, {{2, 2, kCentre + eng::Vec2(0, 200), 1.0f, 6000},
              {1, 2, kCentre + eng::Vec2(-300, 200), 1.0f, 6000},
              {1, 2, kCentre + eng::Vec2(300, 200), 1.0f, 6000}}},
        {95, {{2, 2, kCentre + eng::Vec2(0, 500), 1.0f, 12500},
              {2, 2, kCentre + eng::Vec2(300, 500), 1.0f, 12500},
              {2, 2, kCentre + eng::Vec2(-300, 500), 1.0f, 12500}}},
        {175, {{5, 0, kCentre, 1.5f, 45000}}},
        {235, {{3, 2, kCentre + eng::Vec2(-300, 500), 1.2f, 26500},
               {3, 2, kCentre + eng::Vec2(0, 500), 1.2f, 26500},
               {3, 2, kCentre + eng::Vec2(300, 500), 1.2f, 26500}}},
        {240, {{5, 3, kCentre + eng::Vec2(0, 500), 2.5f, 106000}}},
        {250, {{2, 3, kCentre + eng::Vec2(0, 600), 1.2f, 110000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        GameScene* battle = enter(c.stage);
        ASSERT_NE(battle, nullptr);
        ASSERT_EQ(battle->field.bosses.size(), c.bosses.size());
        // Each body raises its own event, so a fight with three bosses counts three.
        EXPECT_EQ(GameEvents::count(GameEvents::kBossCreated), static_cast<int>(c.bosses.size()));
        for (std::size_t i = 0; i < c.bosses.size(); ++i) {
            SCOPED_TRACE(i);
            // Bosses are matched by index, so the order in which a fight adds them to the field is
            // part of what is checked.
            const Boss* boss = battle->field.bosses[i].get();
            const Boss_& want = c.bosses[i];
            EXPECT_EQ(boss->number, c.stage / 5);
            EXPECT_EQ(boss->moveType, want.moveType);
            EXPECT_EQ(boss->hpClass, want.hpClass);
            EXPECT_EQ(boss->position, want.at);
            EXPECT_FLOAT_EQ(boss->getScale(), want.scale);
            EXPECT_EQ(boss->maxHp, want.health);
            EXPECT_EQ(boss->getParent(), battle);
            EXPECT_EQ(boss->getLocalZOrder(), 100);
            // Scaled after creation: the reach is that of scale 1.
            EXPECT_FLOAT_EQ(boss->contactRadius, 240 / 2.3f);
        }
    }
}

TEST_F(StageSetupTest, LaterBossesAreOneOfTheFirstFiftyOneDrawnAtRandom) {
    // Boss numbers 52, 60, 80 and 200, all past the 51 that have rows of their own.
    for (int stage : {260, 300, 400, 1000}) {
        SCOPED_TRACE(stage);
        GameScene* battle = enter(stage);
        ASSERT_NE(battle, nullptr);
        ASSERT_EQ(battle->field.bosses.size(), 1u);
        const Boss* boss = battle->field.bosses[0].get();
        EXPECT_EQ(battle->setUp.bossNumber, stage / 5);  // the kill is recorded and paid as this one
        // The drawn number changes from run to run, so only its range can be checked. It may
        // differ from setUp.bossNumber, which stays that of the stage.
        EXPECT_GE(boss->number, 1);
        EXPECT_LE(boss->number, 51);
        EXPECT_EQ(boss->moveType, 8);
        EXPECT_EQ(boss->hpClass, 4);
        // Health grows with the drawn number and not with the stage: 13000 for boss 1 up to 163000
        // for boss 51.
        EXPECT_EQ(boss->maxHp, 3000 * boss->number + 10000);
        EXPECT_FLOAT_EQ(boss->getScale(), 0.8f);
        EXPECT_EQ(boss->position, kCentre);
    }
}

TEST_F(StageSetupTest, BossSixIsThreeBossesAndAllMustFall) {
    GameScene* battle = enter(30);
    ASSERT_NE(battle, nullptr);
    stepFrames(150);
    ASSERT_EQ(battle->field.bosses.size(), 3u);
    // Counted references keep the three alive after the field drops them; getParent is read on
    // each one after it has fallen.
    std::vector<eng::RefPtr<Boss>> three(battle->field.bosses.begin(), battle->field.bosses.end());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(battle->run.bossKilled);
        Energy* weapon = Energy::create(1, battle);
        ASSERT_NE(weapon, nullptr);
        // Stops whatever the weapon was set to do on creation, so that it stays where the next
        // line puts it.
        weapon->stopAllActions();
        weapon->setPosition(three[static_cast<std::size_t>(i)]->position);
        // The small reach keeps the hit to the boss it is placed on, and the power of 6000 equals
        // the full health of one of the three.
        weapon->radius = 1;
        weapon->power = 6000;
        battle->field.add(battle->field.energies, weapon, 70);
        // Called directly so that the hit is dealt with at once, without running a whole frame of
        // the battle.
        battle->moveBoss(0);
        // The weapon has to go before the next pass, or it would still be on the field when the
        // next boss is tested.
        battle->field.remove(battle->field.energies, weapon);
        EXPECT_EQ(three[static_cast<std::size_t>(i)]->getParent(), nullptr);
        EXPECT_EQ(battle->field.bosses.size(), static_cast<std::size_t>(2 - i));
    }
    // The flag was still false with one boss left; a frame after the third has fallen it must be
    // set.
    stepFrames(1);
    EXPECT_TRUE(battle->run.bossKilled);
    EXPECT_EQ(GameEvents::count(GameEvents::kBossKilled), 3);
}

TEST_F(StageSetupTest, BossFoursFiresNeverLandNearTheCentre) {
    GameScene* battle = enter(20);
    ASSERT_NE(battle, nullptr);
    // Stops just short of the first fire, so neither a fire nor its sound may be there yet.
    stepSeconds(0.95);
    EXPECT_TRUE(fires(battle).empty());
    EXPECT_EQ(audio().count(Kind::PlayEffect, "fire.wav"), 0u);
    stepSeconds(3.1);  // the last is due at 3.9 s
    const std::vector<Energy*> laid = fires(battle);
    // Thirty fires are due, but one whose spot falls too near the centre is not laid, so the
    // number varies. The lower bound is loose to allow for unlucky draws.
    EXPECT_LE(laid.size(), 30u);
    EXPECT_GT(laid.size(), 15u);
    for (Energy* fire : laid) {
        EXPECT_GT(fire->getPosition().distance(kCentre), 300);
        // Anchored at the middle of the lower edge, so the position marks the foot of the flame.
        EXPECT_EQ(fire->getAnchorPoint(), eng::Vec2(0.5f, 0));
        EXPECT_EQ(fire->getLocalZOrder(), 0);
        EXPECT_EQ(fire->getParent(), battle);
    }
    // Every even one crackles, laid or not.
    EXPECT_EQ(audio().count(Kind::PlayEffect, "fire.wav"), 15u);
}

TEST_F(StageSetupTest, FiresOfTheOtherFightsComeWhenAndWhereTheirRowSays) {
    struct Case {
        int stage;
        double seconds;      // from the battle's building
        std::size_t laid;    // fires on the field by then
        std::size_t sounds;  // "fire.wav" by then
    };
    const Case cases[] = {
        {110, 0, 1, 1},       // boss 22: one at once
        {105, 0.85, 0, 0},    // boss 21: three from 0.9 s
        {105, 1.2, 3, 1},     // only the middle one crackles
        {145, 0.95, 0, 0},    // boss 29: ten from 1.0 s
        {145, 2.0, 10, 5},
    };
    // Every case builds a fresh battle, so its seconds count from zero even when the stage
    // repeats.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stage << " at " << c.seconds);
        GameScene* battle = enter(c.stage);
        ASSERT_NE(battle, nullptr);
        stepSeconds(c.seconds);
        EXPECT_EQ(fires(battle).size(), c.laid);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "fire.wav"), c.sounds);
    }

    GameScene* battle = enter(105);
    stepSeconds(1.2);
    const std::vector<Energy*> row = fires(battle);
    ASSERT_EQ(row.size(), 3u);
    // The row is laid from right to left, 300 apart around the centre line at x = 621. The middle
    // one, at index 1, is the one that crackles.
    EXPECT_EQ(row[0]->getPosition(), eng::Vec2(921, 500));
    EXPECT_EQ(row[1]->getPosition(), eng::Vec2(621, 500));
    EXPECT_EQ(row[2]->getPosition(), eng::Vec2(321, 500));
}

TEST_F(StageSetupTest, GreetingFightsLayItemsAndTheBossSpeaks) {
    GameScene* battle = enter(10);
    ASSERT_NE(battle, nullptr);
    ASSERT_EQ(battle->field.items.size(), 3u);
    // Left to right, the reverse of the order in which boss 21 lays its fires on the same three
    // spots.
    const eng::Vec2 spots[] = {{321, 500}, {621, 500}, {921, 500}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(battle->field.items[i]->getType(), 3);
        EXPECT_EQ(battle->field.items[i]->getPosition(), spots[i]);
        EXPECT_EQ(battle->field.items[i]->getLocalZOrder(), 103);
    }
    // These items are counted by the battle, so itemCount starts the fight at 3.
    EXPECT_EQ(battle->run.itemCount, 3);

    // Silent at 3.25 s and spoken by 3.35 s, which fixes the greeting to a tenth of a second.
    stepSeconds(3.25);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "pacman_1.wav"), 0u);
    EXPECT_TRUE(spritesShowing(battle, "boss_emoji_1").empty());
    stepSeconds(0.1);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "pacman_1.wav"), 1u);
    const auto bubbles = spritesShowing(battle, "boss_emoji_1");
    ASSERT_EQ(bubbles.size(), 1u);
    const Boss* boss = battle->field.bosses[0].get();
    EXPECT_EQ(bubbles[0]->getPosition(), boss->getPosition() + eng::Vec2(80, 80));
    // Anchored at its lower left corner, so the bubble opens up and to the right of a point 80 by
    // 80 from the boss.
    EXPECT_EQ(bubbles[0]->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(bubbles[0]->getLocalZOrder(), 105);
    stepSeconds(1.5);
    EXPECT_TRUE(spritesShowing(battle, "boss_emoji_1").empty());  // it shrinks away and goes
}

TEST_F(StageSetupTest, BossThirtyNineDropsFreeMinesAllFight) {
    // Stage 195 is boss 39, whose row asks for mines; stage 190, boss 38, is the contrast. The
    // second enter resets the Director, so the first battle is not touched after it.
    GameScene* battle = enter(195);
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(battle->isScheduled("DoLandminesSchedule"));
    GameScene* other = enter(190);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isScheduled("DoLandminesSchedule"));
}

}  // namespace
