/*
 * Drives timed item, skill and shop effects on a held battle and checks the flags, nodes, energies
 * and sounds they leave. A test sets the level, coins or ship state an effect reads, calls the
 * effect on the battle, then steps frames at 60 a second and looks at what changed. Several timers
 * are checked one frame before and one frame after they are due, which leaves room for rounding.
 * Loops over cases share one battle, so what a case leaves behind is removed or subtracted.
 */
#include "arsenal/ItemEffects.h"

#include "arsenal/Energy.h"
#include "battle/BattleTags.h"
#include "battle/GameScene.h"
#include "battle/Ship.h"
#include "battle/enemies/Boss.h"
#include "battle/enemies/Bullet.h"
#include "engine/RecordingAudioEngine.h"
#include "support/BattleField.h"
#include "support/BattleProbes.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

// The battle is held before its start, so weapon objects stay where they are put and only the
// effects' own timers and actions run.
class ItemEffectsTest : public test::BattleField {
protected:
    static constexpr eng::Vec2 kShipAt{kW / 2, kH / 2 - 300};

    std::vector<Energy*> energiesOfKind(int kind) const { return test::energiesOfKind(*battle, kind); }

    // Counts plays over the whole test, not since the last call, so a loop over cases subtracts an
    // earlier count or checks the total after its end.
    int effectPlays(const std::string& effect) { return static_cast<int>(audio().count(Kind::PlayEffect, effect)); }
};

// ---------------------------------------------------------------- the freeze

TEST_F(ItemEffectsTest, FreezeStopsOnlyWhatLiesStrictlyInsideItsReach) {
    // The reach is 570 × (1 + 0.05 × level): 855 px at level 10 and 1140 px at level 20, so 1139
    // is still inside. Distances just inside the edge and exactly on it pin the comparison as
    // strict.
    struct Case {
        int level;
        float distance;
        bool stops;
    };
    // The reach is 570 px at level 0 and 5 % more a level; a bullet on the edge keeps moving.
    const Case cases[] = {
        {0, 569.5f, true}, {0, 570.0f, false}, {0, 600.0f, false},
        {10, 854.5f, true}, {10, 855.0f, false}, {20, 1139.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", " << c.distance << " px");
        battle->record.itemLevel[2] = c.level;
        Bullet* across = bulletAt(kShipAt + eng::Vec2(c.distance, 0));
        Bullet* below = bulletAt(kShipAt - eng::Vec2(0, c.distance));
        battle->DoStop();
        EXPECT_EQ(!across->getMovingState(), c.stops);
        EXPECT_EQ(!below->getMovingState(), c.stops);
        battle->field.remove(battle->field.bullets, across);
        battle->field.remove(battle->field.bullets, below);
    }
    // One DoStop for each of the six cases: the sound plays even when no bullet was in reach, as
    // at 570 and 600 px.
    EXPECT_EQ(effectPlays("stop_sound.mp3"), 6);
}

TEST_F(ItemEffectsTest, FrozenBossMovesAgainAfterThreeSeconds) {
    Boss* near = Boss::create(1, 1, 1, kShipAt + eng::Vec2(0, 500));
    Boss* far = Boss::create(1, 1, 1, kShipAt + eng::Vec2(0, 700));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    battle->field.add(battle->field.bosses, near, 50);
    battle->field.add(battle->field.bosses, far, 50);
    near->ChangeState();
    far->ChangeState();
    battle->DoStop();
    EXPECT_FALSE(near->getMovingState());
    EXPECT_TRUE(far->getMovingState());
    // Three seconds are 180 frames, so the boss is looked at on frames 179 and 181.
    stepFrames(179);
    EXPECT_FALSE(near->getMovingState());
    stepFrames(2);
    EXPECT_TRUE(near->getMovingState());
}

// ---------------------------------------------------------------- the fire stream

TEST_F(ItemEffectsTest, FireStreamLengthAndWhenTheFieldCountsAsClear) {
    // The length is 60 + 3 × level. The field counts as clear at the last fire or at the 70th,
    // whichever comes first: level 3 clears at its last fire, 69, while level 4 clears at 70 with
    // two fires still to come.
    struct Case {
        int level;
        int fires;    // the stream's length
        int clearAt;  // the fire that clears fireActive
    };
    const Case cases[] = {{0, 60, 60}, {3, 69, 69}, {4, 72, 70}, {10, 90, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        battle->record.itemLevel[10] = c.level;
        const std::size_t before = energiesOfKind(9).size();
        battle->shootFireSchedule();
        EXPECT_TRUE(battle->arsenal.fireActive);
        // 0.04 s apart: the whole stream is down within (fires − 1) × 2.4 frames.
        for (int frame = 0; frame < 240; ++frame) {
            // Single steps check the flag against the count on every frame, not only at the end.
            // The longest stream, 90 fires, takes 89 × 2.4 = 213.6 frames, so 240 cover it.
            stepFrames(1);
            EXPECT_EQ(battle->arsenal.fireActive, battle->arsenal.fireCount < c.clearAt)
                << "after fire " << battle->arsenal.fireCount;
        }
        // The count has to restart with each stream: after the 60 of the first case, the second
        // must end at 69, not 129.
        EXPECT_EQ(battle->arsenal.fireCount, c.fires);
        EXPECT_EQ(energiesOfKind(9).size() - before, static_cast<std::size_t>(c.fires));
        EXPECT_FALSE(battle->arsenal.fireActive);
    }
}

TEST_F(ItemEffectsTest, FireStreamRingsEverySixthFireAndStopsWithTheBattle) {
    battle->record.itemLevel[10] = 0;
    battle->shootFireSchedule();
    stepFrames(240);
    EXPECT_EQ(effectPlays("fire.wav"), 10);

    // A battle that ends midway places no more fire.
    battle->shootFireSchedule();
    stepFrames(24);
    battle->run.isOver = true;
    const int placed = battle->arsenal.fireCount;
    stepFrames(240);
    EXPECT_EQ(battle->arsenal.fireCount, placed);
    // Shows that the battle ended in mid-stream; otherwise the equal counts above could come from
    // a stream that had already run out.
    EXPECT_LT(placed, 60);
}

// ---------------------------------------------------------------- launched objects

TEST_F(ItemEffectsTest, SwiperSlowsByALittleEveryLevel) {
    struct Case {
        int level;
        float speed;
    };
    // The speed is 9 × (1 − 0.03 × level), so level 5 gives 9 × 0.85 = 7.65.
    const Case cases[] = {{0, 9.0f}, {1, 8.73f}, {5, 7.65f}, {10, 6.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        battle->record.itemLevel[14] = c.level;
        battle->SplitScreen();
        std::vector<Energy*> swipers = energiesOfKind(6);
        ASSERT_EQ(swipers.size(), 1u);
        EXPECT_NEAR(swipers[0]->speed, c.speed, 1e-5);
        EXPECT_EQ(swipers[0]->GetDelta(), eng::Vec2(1, 0));
        EXPECT_EQ(swipers[0]->getPosition(), eng::Vec2(0, kH / 2));
        EXPECT_TRUE(battle->arsenal.splitScreenOn);
        EXPECT_NE(battle->getChildByTag(BattleTags::kSwiperBodyTag), nullptr);
        // A swiper is both an energy in the field and a tagged body node on the battle. Both must
        // go, or the next case would find two swipers or an old body.
        battle->field.remove(battle->field.energies, swipers[0]);
        battle->removeChildByTag(BattleTags::kSwiperBodyTag);
    }
    EXPECT_EQ(audio().count(Kind::PauseBackgroundMusic), 4u);
}

TEST_F(ItemEffectsTest, SpreadShotLeavesAtThreeAnglesAndNothingAfterTheEnd) {
    battle->spreadMissile();
    std::vector<Energy*> missiles = energiesOfKind(3);
    ASSERT_EQ(missiles.size(), 3u);
    const float angles[] = {0, 120, 240};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(angles[i]);
        // Angles run clockwise from straight up, with 3.14 for pi. For 120, b = 30 × 3.14 / 180 =
        // 0.523, a direction of about (0.866, −0.5), right and down. The rounded constant matters:
        // at angle 0 it gives x = 0.0008, which a more exact pi would not match.
        const double b = (angles[i] - 90) * 3.14 / 180;
        EXPECT_EQ(missiles[i]->angle, angles[i]);
        EXPECT_EQ(missiles[i]->speed, 20);
        EXPECT_FLOAT_EQ(missiles[i]->GetDelta().x, static_cast<float>(std::cos(b)));
        EXPECT_FLOAT_EQ(missiles[i]->GetDelta().y, static_cast<float>(std::sin(-b)));
    }
    battle->run.isOver = true;
    battle->spreadMissile();
    battle->bombMissile();
    battle->shootPacman();
    battle->slowBullet();
    battle->SplitScreen();
    // The five launches after the end add nothing to the three missiles fired before it.
    EXPECT_EQ(battle->field.energies.size(), 3u);
    EXPECT_FALSE(battle->arsenal.slowActive);
    EXPECT_FALSE(battle->arsenal.pacmanActive);
}

// ---------------------------------------------------------------- timed states

TEST_F(ItemEffectsTest, SmogSlowsTheBulletsForFiveSeconds) {
    battle->slowBullet();
    EXPECT_TRUE(battle->arsenal.slowActive);
    EXPECT_NE(battle->getChildByTag(369), nullptr);
    stepFrames(299);
    EXPECT_TRUE(battle->arsenal.slowActive);
    stepFrames(2);
    EXPECT_FALSE(battle->arsenal.slowActive);
}

TEST_F(ItemEffectsTest, BlackHoleDrawsInItsSpecksAndClosesOnTime) {
    // There are 70 + 5 × level specks. Level 4 gives 90 of them and 7 + 2 = 9 seconds, or 540
    // frames.
    struct Case {
        int level;
        int specks;
        int openFrames;  // 7 + 0.5 L seconds
    };
    const Case cases[] = {{0, 70, 420}, {4, 90, 540}, {14, 140, 840}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        battle->record.itemLevel[15] = c.level;
        battle->SetBlackhole();
        EXPECT_TRUE(battle->arsenal.blackholeActive);
        eng::Node* hole = battle->getChildByTag(6666);
        ASSERT_NE(hole, nullptr);
        EXPECT_GE(hole->getPositionX(), 75);
        EXPECT_LT(hole->getPositionX(), kW - 75);
        EXPECT_GE(hole->getPositionY(), 250);
        EXPECT_LT(hole->getPositionY(), kH - 250);
        // Specks are tagged upward from 6000, so with 70 of them 6069 exists and 6070 does not.
        // The largest case ends at 6139, well below 6666 and 6667.
        EXPECT_NE(battle->getChildByTag(6000 + c.specks - 1), nullptr);
        EXPECT_EQ(battle->getChildByTag(6000 + c.specks), nullptr);
        stepFrames(c.openFrames - 1);
        EXPECT_TRUE(battle->arsenal.blackholeActive);
        stepFrames(2);
        EXPECT_FALSE(battle->arsenal.blackholeActive);
        // The flag falls first and the nodes may go later, so they get one more second. The next
        // case needs these tags free to find its own hole.
        stepFrames(60);
        EXPECT_EQ(battle->getChildByTag(6666), nullptr);
        EXPECT_EQ(battle->getChildByTag(6667), nullptr);
        EXPECT_EQ(battle->getChildByTag(6000 + c.specks - 1), nullptr);  // the last speck has gone in too
    }
}

TEST_F(ItemEffectsTest, BlackHoleStaysOpenOverAnEndedBattle) {
    battle->SetBlackhole();
    battle->run.isOver = true;
    const std::size_t resumed = audio().count(Kind::ResumeBackgroundMusic);
    // 480 frames outlast the 420 of a level 0 hole, which would have closed by now in a running
    // battle.
    stepFrames(480);
    EXPECT_TRUE(battle->arsenal.blackholeActive);
    EXPECT_NE(battle->getChildByTag(6666), nullptr);
    EXPECT_EQ(audio().count(Kind::ResumeBackgroundMusic), resumed);
}

TEST_F(ItemEffectsTest, ShieldBurstLeavesABlastAndASecondOfSafety) {
    battle->ship->setShield();
    // Set by hand, so the checks below show when the burst's timer lowers the flag, not that the
    // burst raises it.
    battle->run.isImmortal = true;
    battle->bombSheild();
    EXPECT_FALSE(battle->ship->shieldOn);
    ASSERT_EQ(energiesOfKind(5).size(), 1u);
    EXPECT_EQ(energiesOfKind(5)[0]->getPosition(), kShipAt);
    EXPECT_EQ(effectPlays("shield_bomb.mp3"), 1);
    stepFrames(59);
    EXPECT_TRUE(battle->run.isImmortal);
    stepFrames(2);
    EXPECT_FALSE(battle->run.isImmortal);
}

TEST_F(ItemEffectsTest, StealthCoversTheFirstSevenSecondsAndEndsOnce) {
    battle->ship->skill2 = 1;
    battle->run.isImmortal = true;  // the stage's own fire must not end the test
    battle->StartGame();
    ASSERT_TRUE(battle->run.isStealth);
    // Zero means not ended yet, which is why frames are counted from 1. Once set, it keeps the
    // first frame without stealth, and the rest of the 1800 must stay without it.
    int endedAt = 0;
    for (int frame = 1; frame <= 30 * 60; ++frame) {
        stepFrames(1);
        if (!battle->run.isStealth && !endedAt) endedAt = frame;
        if (endedAt) {
            EXPECT_FALSE(battle->run.isStealth) << frame;
        }
    }
    EXPECT_EQ(endedAt, 7 * 60);
    // Its end clears the field round the ship with one EMP ring, and only once in the stage.
    EXPECT_EQ(effectPlays("threebomb.mp3"), 1);
}

// ---------------------------------------------------------------- the shop's area attacks

TEST_F(ItemEffectsTest, ShopAttacksAreBoughtOnlyWithTheCoinsAndTheHelpPageShut) {
    // Coins equal to the price are enough and leave zero, while one short buys nothing. An open
    // help page refuses even a purse of 9000.
    struct Case {
        const char* name;
        bool storm;  // else mines
        int coin;
        bool helpOpen;
        bool bought;
    };
    const Case cases[] = {
        {"mines, enough", false, 3000, false, true},   {"mines, one short", false, 2999, false, false},
        {"mines, help open", false, 9000, true, false}, {"storm, enough", true, 5000, false, true},
        {"storm, one short", true, 4999, false, false}, {"storm, help open", true, 9000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The field is emptied and the shop sound taken as a difference, so that each case counts
        // only its own purchase.
        battle->field.energies.clear();
        battle->record.coin = c.coin;
        battle->run.isShopHelpOpen = c.helpOpen;
        const int entered = effectPlays("shop_enter.wav");
        if (c.storm)
            battle->DoStorm();
        else
            battle->DoLandmines();
        stepFrames(720);
        const int price = c.storm ? ItemEffects::kStormPrice : ItemEffects::kMinePrice;
        EXPECT_EQ(battle->record.coin, c.bought ? c.coin - price : c.coin);
        EXPECT_EQ(effectPlays("shop_enter.wav") - entered, c.bought ? 1 : 0);
        // The storm sends exactly ten bodies, one a second; twenty mines fall within two seconds.
        const std::size_t expected = c.bought ? (c.storm ? 10u : 20u) : 0u;
        EXPECT_EQ(energiesOfKind(c.storm ? 100 : 101).size(), expected);
    }
}

TEST_F(ItemEffectsTest, StormFliesDownLeftFromAboveTheRightOfTheField) {
    battle->record.coin = 5000;
    battle->DoStorm();
    stepFrames(59);
    EXPECT_TRUE(energiesOfKind(100).empty());
    stepFrames(2);
    ASSERT_EQ(energiesOfKind(100).size(), 1u);
    // Fifteen more seconds run far past the tenth tick, so a count of ten shows that the storm
    // stops by itself.
    stepFrames(900);
    std::vector<Energy*> storm = energiesOfKind(100);
    ASSERT_EQ(storm.size(), 10u);
    for (Energy* body : storm) {
        EXPECT_GE(body->getPositionX(), kW);
        EXPECT_LT(body->getPositionX(), kW + 3000);
        EXPECT_GE(body->getPositionY(), kH);
        EXPECT_LT(body->getPositionY(), kH + 400);
        EXPECT_EQ(body->speed, 30);
        // This is the spread shot's formula at 240 degrees: b = 150 × 3.14 / 180 = 2.6167, cos b =
        // −0.86536 and sin(−b) = −0.50115.
        EXPECT_EQ(body->GetDelta(), eng::Vec2(-0.86536103f, -0.50114894f));
    }
    EXPECT_EQ(effectPlays("store_storm.wav"), 4);  // ticks 1, 4, 7 and 10
    EXPECT_FALSE(battle->isScheduled("ShootStorm"));
}

TEST_F(ItemEffectsTest, BossMinesFallFreeOverTheField) {
    // 100 coins are far below the mine price, so a full set of twenty shows that this call neither
    // asks for coins nor takes them.
    battle->record.coin = 100;
    battle->DoLandminesSchedule(10);
    stepFrames(150);
    std::vector<Energy*> mines = energiesOfKind(101);
    ASSERT_EQ(mines.size(), 20u);
    for (Energy* mine : mines) {
        EXPECT_GE(mine->getPositionX(), 0);
        EXPECT_LT(mine->getPositionX(), kW);
        EXPECT_GE(mine->getPositionY(), 0);
        EXPECT_LT(mine->getPositionY(), kH);
    }
    EXPECT_EQ(battle->record.coin, 100);
    EXPECT_EQ(effectPlays("shop_enter.wav"), 0);
    EXPECT_EQ(effectPlays("landmine_setup.wav"), 7);  // mines 0, 3, … 18
}

}  // namespace
