/*
 * Drives the ship's part weapons, boosts, skills and item weapons frame by frame and pins down
 * when each shot, burst or ending comes. A test dresses the ship with outfit, starts the timers or
 * calls a scene method directly, steps the field, then reads the result from the recorded sounds,
 * the weapon objects in the field and the scene's child nodes. Sounds mark the time: a count taken
 * before and after a single frame tells whether a weapon fired in it. Times are compared in frames
 * of 1/60 s, so a weapon's 2 s appear here as 120.
 */
#include "arsenal/EquipmentWeapons.h"

#include "arsenal/Energy.h"
#include "battle/BattleTags.h"
#include "battle/GameScene.h"
#include "battle/Ship.h"
#include "battle/enemies/Bullet.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "support/BattleField.h"
#include "support/BattleProbes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

// The helpers look up the current battle on each call, so they follow whichever one freshBattle
// made last. Since the ship hangs on its battle, a test calls freshBattle first and outfit after
// it; node and ship pointers from the earlier round must not be carried over.
class EquipmentWeaponsTest : public test::BattleField {
protected:
    // A new battle, held before its start like the first one, with nothing recorded yet.
    void freshBattle() {
        holdNewBattle();
        audio().clear();
    }

    // Every multiple of `gap` frames up to `until`.
    static std::vector<int> every(int gap, int until, int from = 0) {
        // A gap of 0 gives an empty list, which is how a weapon that never fires is written in the
        // tables; without the gap > 0 check the loop would not advance. The start itself is not
        // listed: every(252, 930, 420) gives 672 and 924.
        std::vector<int> frames;
        for (int f = from + gap; gap > 0 && f <= until; f += gap) frames.push_back(f);
        return frames;
    }

    // Writes the levels straight into the ship and starts nothing. The weapons come from a later
    // startPartWeapons, StartGame or boost call, so the levels have to be in place before it.
    // Skills left out are set to 0, which also clears those of an earlier case.
    void outfit(int front, int middle, int back, int s1 = 0, int s2 = 0, int s3 = 0, int s4 = 0) {
        Ship& ship = *battle->ship;
        ship.front = front, ship.middle = middle, ship.back = back;
        ship.skill1 = s1, ship.skill2 = s2, ship.skill3 = s3, ship.skill4 = s4;
    }

    // Steps `frames` frames one at a time; the frames (counted from 1) in which the effect played.
    std::vector<int> framesPlaying(const std::string& effect, int frames) {
        // Plays from before the call are taken as the baseline and not reported. A frame in which
        // the effect plays twice is listed twice, so a doubled timer shows up as a repeated number
        // instead of being hidden.
        std::vector<int> found;
        std::size_t heard = audio().count(Kind::PlayEffect, effect);
        for (int n = 1; n <= frames; ++n) {
            stepFrames(1);
            const std::size_t now = audio().count(Kind::PlayEffect, effect);
            for (; heard < now; ++heard) found.push_back(n);
        }
        return found;
    }

    // Differences between neighbours, one fewer than the frames given: 13, 26, 39 yields 13, 13.
    // An empty or single-element list yields an empty one. Comparing gaps leaves open in which
    // frame the first shot falls.
    static std::vector<int> gaps(const std::vector<int>& frames) {
        std::vector<int> between;
        for (std::size_t i = 1; i < frames.size(); ++i) between.push_back(frames[i] - frames[i - 1]);
        return between;
    }

    std::vector<Energy*> energiesOfKind(int kind) const { return test::energiesOfKind(*battle, kind); }

    static bool shows(const eng::Node* node, const std::string& picture) { return test::shows(node, picture); }

    // Weapon objects are left out even when their picture matches, so this finds plain nodes such
    // as aim markers, flying bodies and spent shells, which sit beside the weapon objects among
    // the scene's children.
    std::vector<eng::Node*> childrenShowing(const std::string& picture) const {
        std::vector<eng::Node*> found;
        for (eng::Node* child : battle->getChildren())
            if (shows(child, picture) && !dynamic_cast<Energy*>(child)) found.push_back(child);
        return found;
    }

    // The ship heads off by `step` a frame (it is only told where to go, it is not moved).
    void headShip(eng::Vec2 step) {
        // The step is multiplied by moveDivisor so that dividing the way still to go by
        // moveDivisor gives the step back. A step of {3, 4} therefore faces atan2(4, 3), about 53°
        // above +x, without the ship having moved.
        const eng::Vec2 at = battle->ship->getPosition();
        battle->ship->setDestination(at + step * battle->ship->moveDivisor);
    }
};

// ---------------------------------------------------------------- the part weapons' timers

TEST_F(EquipmentWeaponsTest, PartWeaponsFireAtTheirLevelsPace) {
    struct Case {
        int front, middle;
        int missileGap, guideGap;  // frames between shots; 0 = never fires
    };
    // Each head level takes 6 frames (0.1 s) off the missile's 2 s, while the body's pace changes
    // at levels 2 and 4 only. Level 0 means no part, and level 6 gets no timer from
    // startPartWeapons; its pace is checked in the iron frame test below.
    const Case cases[] = {
        {1, 1, 120, 156}, {2, 2, 114, 150}, {3, 3, 108, 150}, {4, 4, 102, 144},
        {5, 5, 96, 144},  {0, 0, 0, 0},     {6, 6, 0, 0},  // the iron frame's levels have timers of their own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << c.front << ", " << c.middle);
        // All cases share one battle, so the timers of the previous levels have to go first;
        // otherwise their shots would mix with the new ones.
        battle->unscheduleAllCallbacks();
        outfit(c.front, c.middle, 0);
        audio().clear();
        EquipmentWeapons::startPartWeapons(*battle);
        std::vector<int> missiles, guides;
        // Counting around a single step ties a shot to its frame. The 320 frames are enough for
        // two shots of the slowest weapon, at 156 and 312, so the repeat is checked as well as the
        // first delay.
        for (int f = 1; f <= 320; ++f) {
            const std::size_t m = audio().count(Kind::PlayEffect, "missile_head.wav");
            const std::size_t g = audio().count(Kind::PlayEffect, "item6_shoot.wav");
            stepFrames(1);
            if (audio().count(Kind::PlayEffect, "missile_head.wav") > m) missiles.push_back(f);
            if (audio().count(Kind::PlayEffect, "item6_shoot.wav") > g) guides.push_back(f);
        }
        EXPECT_EQ(missiles, every(c.missileGap, 320));
        EXPECT_EQ(guides, every(c.guideGap, 320));
    }
}

// With stealth the part weapons start counting at frame 420 instead of 0: the first missile comes
// at 540, the mines at 672 and 924. Without it the mines come at 360 and 720, so stealth changes
// their gap as well as their start.
TEST_F(EquipmentWeaponsTest, StealthHoldsEveryPartWeaponThenMinesComeEveryFourPointTwoSeconds) {
    struct Case {
        int stealth;
        int start;      // the frame the part weapons start in
        int mineGap;    // frames between mines
    };
    // Stealth ends with the seventh tick of the clock, 420 frames in.
    for (Case c : {Case{0, 0, 360}, Case{1, 420, 252}}) {
        SCOPED_TRACE(c.stealth);
        freshBattle();
        battle->run.isImmortal = true;  // the roaming stream must not end the test
        outfit(1, 1, 1, 1, c.stealth);
        battle->StartGame();
        EXPECT_EQ(battle->run.isStealth, c.stealth == 1);
        std::vector<int> missiles, mines, guides;
        bool backBeforeEnd = false;
        for (int f = 1; f <= 930; ++f) {
            const std::size_t m = audio().count(Kind::PlayEffect, "missile_head.wav");
            const std::size_t b = audio().count(Kind::PlayEffect, "landmine_setup.wav");
            const std::size_t g = audio().count(Kind::PlayEffect, "item6_shoot.wav");
            stepFrames(1);
            if (audio().count(Kind::PlayEffect, "missile_head.wav") > m) missiles.push_back(f);
            if (audio().count(Kind::PlayEffect, "landmine_setup.wav") > b) mines.push_back(f);
            if (audio().count(Kind::PlayEffect, "item6_shoot.wav") > g) guides.push_back(f);
            // The booster's timer makes no sound to count, so its presence is asked for directly.
            // Frame 420 is left out because stealth ends in it and the timer may rightly appear
            // then.
            if (f < 420 && battle->isScheduled("Shootback")) backBeforeEnd = true;
        }
        EXPECT_EQ(missiles, every(120, 930, c.start));
        EXPECT_EQ(mines, every(c.mineGap, 930, c.start));
        EXPECT_EQ(guides, every(156, 930, c.start));
        EXPECT_EQ(backBeforeEnd, c.stealth == 0);
        EXPECT_TRUE(battle->isScheduled("Shootback"));
        EXPECT_FALSE(battle->run.isStealth);
    }
}

TEST_F(EquipmentWeaponsTest, StealthEndsWithTheShipShownAnEmpRingAndItsSkills) {
    // No parts are worn, only the skills of the last three slots. This keeps part weapons out of
    // the picture, and the shield and the moon can be seen to wait until stealth is over.
    outfit(0, 0, 0, 0, 1, 1, 1);
    battle->run.isImmortal = true;
    battle->StartGame();
    EXPECT_TRUE(battle->run.isStealth);
    EXPECT_EQ(battle->ship->getOpacity(), 40);
    ASSERT_NE(battle->nodes.stealthLabel, nullptr);
    EXPECT_EQ(battle->nodes.stealthLabel->getString(), "7");
    EXPECT_FALSE(battle->ship->shieldOn);
    EXPECT_EQ(battle->getChildByTag(BattleTags::kMoonTag), nullptr);
    // Stops one frame short of the end, so the single step further down must bring the whole
    // change at once: opacity, EMP ring, shield and moon.
    stepFrames(419);
    EXPECT_TRUE(battle->run.isStealth);
    EXPECT_TRUE(energiesOfKind(10).empty());
    // No bullet near the ship may burst the new shield in the frame it comes.
    while (!battle->field.bullets.empty())
        battle->field.remove(battle->field.bullets, battle->field.bullets.back().get());
    stepFrames(1);
    EXPECT_FALSE(battle->run.isStealth);
    EXPECT_EQ(battle->ship->getOpacity(), 255);
    EXPECT_EQ(energiesOfKind(10).size(), 1u);
    EXPECT_TRUE(battle->ship->shieldOn);
    EXPECT_NE(battle->getChildByTag(BattleTags::kMoonTag), nullptr);
}

// ---------------------------------------------------------------- the boosts

TEST_F(EquipmentWeaponsTest, BoostIntervalsShrinkByThreePercentOfTheirBasePerLevel) {
    // The bases are single-precision constants widened to double; the product is then narrowed.
    struct Case {
        int level;
        float front, middle;
    };
    // Level 10 takes off 30 percent, so 0.3 s becomes 0.21 s and 0.2 s becomes 0.14 s. The values
    // are compared exactly, not nearly, so doing the product in another precision can fail here
    // although the pace in frames stays the same.
    const Case cases[] = {
        {0, 0.30000001192092896f, 0.20000000298023224f},
        {2, 0.28200000524520874f, 0.18800000846385956f},
        {3, 0.27300000190734863f, 0.18199999630451202f},
        {8, 0.22800001502037048f, 0.15199999511241913f},
        {10, 0.21000000834465027f, 0.14000000059604645f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(EquipmentWeapons::boostedSeconds(c.level, 0.3f), c.front);
        EXPECT_EQ(EquipmentWeapons::boostedSeconds(c.level, 0.2f), c.middle);
    }
}

TEST_F(EquipmentWeaponsTest, BoostedPartsFireFastForSixSecondsThenReturnToTheirPace) {
    struct Case {
        int level;
        int missileGap, guideGap;  // frames between boosted shots
    };
    // Level 0 fires every 0.3 s and 0.2 s, that is 18 and 12 frames. At level 10 the 0.21 s are
    // 12.6 frames and come out as 13, and the 0.14 s are 8.4 frames and come out as 8.
    for (Case c : {Case{0, 18, 12}, Case{10, 13, 8}}) {
        SCOPED_TRACE(c.level);
        freshBattle();
        outfit(1, 1, 0);
        battle->record.itemLevel[16] = battle->record.itemLevel[17] = c.level;
        EquipmentWeapons::startPartWeapons(*battle);
        // The normal timers are already under way when the boost begins, so it has to replace
        // them. A body timer left running would be due at f = 126 (156 − 30), in the middle of the
        // boost, and could upset the even gaps.
        stepFrames(30);
        battle->SuperFront();
        battle->SuperMiddle();
        EXPECT_TRUE(battle->arsenal.frontBoost);
        EXPECT_TRUE(battle->arsenal.middleBoost);
        std::vector<int> missiles, guides;
        // The 170 frames after the boost hold exactly one normal shot of each weapon, at 480 and
        // 516; the next would come at 600 and 672. That is why the last entry of each list can be
        // checked and the missile total is the boosted count plus one.
        for (int f = 1; f <= 360 + 170; ++f) {
            const std::size_t m = audio().count(Kind::PlayEffect, "missile_head.wav");
            const std::size_t g = audio().count(Kind::PlayEffect, "item6_shoot.wav");
            stepFrames(1);
            if (audio().count(Kind::PlayEffect, "missile_head.wav") > m) missiles.push_back(f);
            if (audio().count(Kind::PlayEffect, "item6_shoot.wav") > g) guides.push_back(f);
            if (f == 359) {
                EXPECT_TRUE(battle->arsenal.frontBoost && battle->arsenal.middleBoost);
            }
            if (f == 360) {
                EXPECT_FALSE(battle->arsenal.frontBoost || battle->arsenal.middleBoost);
            }
        }
        // Boosted until the end, 360 frames in; then the normal pace from there.
        std::vector<int> boostedMissiles, boostedGuides;
        for (int f : missiles)
            if (f <= 360) boostedMissiles.push_back(f);
        for (int f : guides)
            if (f <= 360) boostedGuides.push_back(f);
        for (int gap : gaps(boostedMissiles)) EXPECT_EQ(gap, c.missileGap);
        for (int gap : gaps(boostedGuides)) EXPECT_EQ(gap, c.guideGap);
        EXPECT_GE(boostedMissiles.size(), 360u / c.missileGap);
        EXPECT_EQ(missiles.back(), 360 + 120);
        EXPECT_EQ(guides.back(), 360 + 156);
        EXPECT_EQ(missiles.size(), boostedMissiles.size() + 1);
    }
}

// The boosts begin at 0 and 180 and end at 360 and 540; the second does not prolong the first.
// Counted from frame 360, the normal timer fires at 120, is started anew by the second end at 180,
// and so fires next at 300 and 420. Without that restart it would fire at 240 and 360.
TEST_F(EquipmentWeaponsTest, FirstBoostToExpireRestoresTheNormalPace) {
    outfit(1, 0, 0);
    EquipmentWeapons::startPartWeapons(*battle);
    battle->SuperFront();
    stepFrames(180);
    battle->SuperFront();  // a second pick-up while the first runs: a second end of its own
    stepFrames(180);
    EXPECT_FALSE(battle->arsenal.frontBoost);  // the first end has come
    // Back to one missile every 2 s from here, started again when the second end comes.
    EXPECT_EQ(framesPlaying("missile_head.wav", 430), (std::vector<int>{120, 300, 420}));
}

TEST_F(EquipmentWeaponsTest, AllPartsBoostRunsEveryPartAtItsOwnLevel) {
    outfit(1, 1, 1);
    // The separate boost levels are 0 and only the all-parts level is 10, so a gap of 13 frames
    // proves which level was used; the front boost's own level would give 18.
    battle->record.itemLevel[16] = battle->record.itemLevel[17] = battle->record.itemLevel[18] = 0;
    battle->record.itemLevel[19] = 10;
    EquipmentWeapons::startPartWeapons(*battle);
    battle->SuperAll();
    EXPECT_TRUE(battle->arsenal.allBoost && battle->arsenal.frontBoost && battle->arsenal.middleBoost &&
                battle->arsenal.backBoost);
    EXPECT_EQ(gaps(framesPlaying("missile_head.wav", 60)), (std::vector<int>{13, 13, 13}));

    // The boosted fire dies away by the all-parts level: (1 + 0.3) · 1.5 s.
    battle->frame.prevShipPos = {600, 1000};
    battle->frame.shipPos = {620, 1000};
    battle->Shootback(0);
    std::vector<Energy*> fires = energiesOfKind(3006);
    ASSERT_EQ(fires.size(), 1u);
    // Holds a reference of its own, so the fire can still be asked for its state if the field lets
    // go of it while the frames are stepped.
    eng::RefPtr<Energy> fire = fires.front();
    int life = 0;
    while (!fire->getDeleteState() && life < 1000) stepFrames(1), ++life;
    EXPECT_EQ(life, 4 + 117);

    // Sixty frames went into the missile gaps and 121 into the fire's life, so the 179 left bring
    // the count to exactly 360, the frame in which the boost must end.
    stepFrames(360 - 60 - life);
    EXPECT_FALSE(battle->arsenal.allBoost || battle->arsenal.frontBoost || battle->arsenal.middleBoost ||
                 battle->arsenal.backBoost);
}

TEST_F(EquipmentWeaponsTest, BoostsNeedTheirPartsAndTheBackBoostNoIronFrame) {
    struct Case {
        const char* what;
        int front, middle, back;
        bool iron;
        // A pointer to a member function fits this type and is called on the scene handed to it,
        // so the table can name the boost to try in each row. The fields with a trailing
        // underscore are the flags expected afterwards.
        std::function<void(GameScene&)> boost;
        bool front_, middle_, back_, all_;
    };
    // The all-parts boost is all or nothing: with the booster missing, the head and body are not
    // boosted either. In the iron frame the parts are all worn, so the refusal of the back boost
    // there comes from the mode and not from a missing part.
    const Case cases[] = {
        {"front boost without a head", 0, 1, 1, false, &GameScene::SuperFront, false, false, false, false},
        {"middle boost without a body", 1, 0, 1, false, &GameScene::SuperMiddle, false, false, false, false},
        {"back boost without a booster", 1, 1, 0, false, &GameScene::SuperBack, false, false, false, false},
        {"back boost in the iron frame", 6, 6, 5, true, &GameScene::SuperBack, false, false, false, false},
        {"all parts without a booster", 1, 1, 0, false, &GameScene::SuperAll, false, false, false, false},
        {"all parts", 1, 1, 1, false, &GameScene::SuperAll, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Timers and flags left by an earlier row would look like a success in this one. As outfit
        // starts no timers, a scheduled special weapon can only come from the boost just tried.
        battle->unscheduleAllCallbacks();
        battle->arsenal.frontBoost = battle->arsenal.middleBoost = battle->arsenal.backBoost =
            battle->arsenal.allBoost = false;
        battle->arsenal.ironMode = c.iron;
        outfit(c.front, c.middle, c.back);
        c.boost(*battle);
        EXPECT_EQ(battle->arsenal.frontBoost, c.front_);
        EXPECT_EQ(battle->arsenal.middleBoost, c.middle_);
        EXPECT_EQ(battle->arsenal.backBoost, c.back_);
        EXPECT_EQ(battle->arsenal.allBoost, c.all_);
        EXPECT_EQ(battle->isScheduled("specialMissile"), c.front_);
        EXPECT_EQ(battle->isScheduled("specialGuideMissile"), c.middle_);
    }
}

// After a boost, level 6 parts return to 66 frames for the missile and 30 for the guided body. The
// windows of 200 and 100 frames each hold three shots, hence two gaps.
TEST_F(EquipmentWeaponsTest, IronFrameGoesBackToItsOwnPaceAfterABoost) {
    outfit(6, 6, 5);
    battle->arsenal.ironMode = true;
    battle->SuperFront();
    battle->SuperMiddle();
    stepFrames(360);
    EXPECT_EQ(gaps(framesPlaying("missile_head.wav", 200)), (std::vector<int>{66, 66}));
    // Drops the timers both boosts have just restored, so the second half watches the body's
    // weapon alone.
    battle->unscheduleAllCallbacks();
    battle->SuperMiddle();
    stepFrames(360);
    EXPECT_EQ(gaps(framesPlaying("item6_shoot.wav", 100)), (std::vector<int>{30, 30}));
}

// The end of a boost is not removed by unscheduleAllCallbacks: the flag still falls at frame 360.
// That ending therefore has to look at isOver before it starts the normal timers again, or a
// finished battle would go on shooting.
TEST_F(EquipmentWeaponsTest, BoostEndingAfterTheBattleStartsNoTimer) {
    outfit(1, 1, 0);
    battle->SuperFront();
    battle->SuperMiddle();
    battle->run.isOver = true;
    battle->unscheduleAllCallbacks();  // as the end of a stage does
    stepFrames(360);
    EXPECT_FALSE(battle->arsenal.frontBoost);
    EXPECT_FALSE(battle->isScheduled("specialMissile"));
    EXPECT_FALSE(battle->isScheduled("specialGuideMissile"));
}

// ---------------------------------------------------------------- the part weapons

TEST_F(EquipmentWeaponsTest, HeadMissileFliesAlongTheNoseFacingTheShipsStep) {
    // Flight and picture use different directions. The missile flies along the nose, (0.5, 0.87)
    // for a ship turned by 30°, while its picture is turned to the ship's step {3, 4}, which gives
    // 90 − 53.13 = 36.87°. Equal angles would not tell the two apart.
    outfit(3, 0, 0);
    battle->ship->setRotation(30);  // the nose points 60° above +x
    headShip({3, 4});
    battle->specialMissile(0);
    std::vector<Energy*> missiles = energiesOfKind(1003);
    ASSERT_EQ(missiles.size(), 1u);
    const Energy* missile = missiles.front();
    EXPECT_EQ(missile->getPosition(), battle->ship->getPosition());
    EXPECT_FLOAT_EQ(missile->speed, 20);
    EXPECT_NEAR(missile->GetDelta().x, 0.5f, 1e-6);
    EXPECT_NEAR(missile->GetDelta().y, std::sqrt(3.0f) / 2, 1e-6);
    EXPECT_FLOAT_EQ(missile->getRotation(), static_cast<float>(-std::atan2(4.0f, 3.0f) * 180 / 3.1415926535 + 90));
    EXPECT_EQ(missile->getLocalZOrder(), 0);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "missile_head.wav"), 1u);

    battle->run.isOver = true;
    battle->specialMissile(0);
    EXPECT_EQ(energiesOfKind(1003).size(), 1u);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "missile_head.wav"), 1u);
}

TEST_F(EquipmentWeaponsTest, GuidedBodyFliesToARandomSpotAndBurstsThere) {
    for (bool endsMidway : {false, true}) {
        SCOPED_TRACE(endsMidway);
        freshBattle();
        outfit(0, 3, 0);
        battle->specialGuideMissile(0);
        EXPECT_EQ(audio().files(Kind::PlayEffect), (std::vector<std::string>{"item6_shoot.wav", "aim.wav"}));
        std::vector<eng::Node*> markers = childrenShowing("aim.png");
        std::vector<eng::Node*> bodies = childrenShowing("body_3.png");
        ASSERT_EQ(markers.size(), 1u);
        ASSERT_EQ(bodies.size(), 1u);
        const eng::Vec2 target = markers.front()->getPosition();
        EXPECT_GE(target.x, 100);
        EXPECT_LT(target.x, 1142);
        EXPECT_GE(target.y, 200);
        EXPECT_LT(target.y, 2008);
        EXPECT_EQ(markers.front()->getLocalZOrder(), 3);
        EXPECT_EQ(bodies.front()->getLocalZOrder(), 20);
        const eng::Vec2 from = battle->ship->getPosition();
        // The degrees are cut to a whole number before the 90 are added, so the expected value has
        // to repeat that cast; the exact angle would differ by up to a degree.
        EXPECT_FLOAT_EQ(bodies.front()->getRotation(),
                        static_cast<float>(static_cast<int>(GameScene::GetDegree(from, target)) + 90));

        // The body takes 12 frames to get going, then 4 s for each 3000 pixels. A target 750
        // pixels away is 1 s of flight, so the burst comes in frame 72.
        const int flight = 12 + static_cast<int>(std::lround(from.distance(target) / 3000 * 4 * 60));
        stepFrames(flight - 1);
        EXPECT_TRUE(energiesOfKind(2103).empty());
        // The battle ends one frame before the arrival. Marker and body must still be cleared
        // away, but neither the burst nor its sound may follow.
        if (endsMidway) battle->run.isOver = true;
        stepFrames(1);
        EXPECT_TRUE(childrenShowing("aim.png").empty());
        EXPECT_TRUE(childrenShowing("body_3.png").empty());
        std::vector<Energy*> bursts = energiesOfKind(2103);
        if (endsMidway) {
            EXPECT_TRUE(bursts.empty());
            EXPECT_EQ(audio().count(Kind::PlayEffect, "threebomb.mp3"), 0u);
        } else {
            ASSERT_EQ(bursts.size(), 1u);
            EXPECT_EQ(bursts.front()->getPosition(), target);
            EXPECT_EQ(audio().count(Kind::PlayEffect, "threebomb.mp3"), 1u);
        }
    }
}

TEST_F(EquipmentWeaponsTest, BoosterLeavesFireOnlyWhereTheShipMovedMoreThanSevenPixels) {
    struct Case {
        float moved;
        bool boosted;
        int kind;  // 0 = no fire
    };
    // The limit itself leaves no fire: 7 pixels give nothing and 7.01 do. The boost changes the
    // kind from 3004 to 3006 but not the limit, as the last row shows.
    const Case cases[] = {{0, false, 0},     {7, false, 0},    {7.01f, false, 3004},
                          {30, false, 3004}, {30, true, 3006}, {7, true, 0}};
    outfit(0, 0, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moved << (c.boosted ? " boosted" : ""));
        while (!battle->field.energies.empty())
            battle->field.remove(battle->field.energies, battle->field.energies.back().get());
        battle->arsenal.backBoost = c.boosted;
        battle->frame.prevShipPos = {600, 1000};
        battle->frame.shipPos = {600, 1000 + c.moved};
        battle->Shootback(0);
        if (c.kind == 0) {
            EXPECT_TRUE(battle->field.energies.empty());
        } else {
            ASSERT_EQ(battle->field.energies.size(), 1u);
            EXPECT_EQ(battle->field.energies.front()->getType(), c.kind);
            EXPECT_EQ(battle->field.energies.front()->getPosition(), battle->ship->getPosition());
        }
    }
}

TEST_F(EquipmentWeaponsTest, MineIsLaidUnderTheShip) {
    // The step is 5 long, yet the mine's motion below is expected to be (0, 1): the direction is
    // brought to length 1, and the speed is kept apart from it.
    headShip({0, 5});
    battle->specialBomb(0);
    std::vector<Energy*> mines = energiesOfKind(101);
    ASSERT_EQ(mines.size(), 1u);
    const Energy* mine = mines.front();
    EXPECT_EQ(mine->getPosition(), battle->ship->getPosition());
    EXPECT_NEAR(mine->getRotation(), 0, 1e-4);  // 90 − 90° of a step straight up
    EXPECT_FLOAT_EQ(mine->speed, 25);
    EXPECT_NEAR(mine->GetDelta().x, 0, 1e-6);
    EXPECT_NEAR(mine->GetDelta().y, 1, 1e-6);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "landmine_setup.wav"), 1u);
}

// ---------------------------------------------------------------- the skills

TEST_F(EquipmentWeaponsTest, ShieldGoesUpWithItsSound) {
    battle->Shield();
    EXPECT_TRUE(battle->ship->shieldOn);
    EXPECT_NE(battle->ship->getChildByTag(Ship::kShieldTag), nullptr);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "shield_state.mp3"), 1u);
}

TEST_F(EquipmentWeaponsTest, MoonFadesInAndCirclesTheShip) {
    battle->SetMoon();
    auto* moon = dynamic_cast<eng::Sprite*>(battle->getChildByTag(BattleTags::kMoonTag));
    ASSERT_NE(moon, nullptr);
    EXPECT_TRUE(shows(moon, "moon.png"));
    EXPECT_EQ(moon->getColor(), eng::Color3B(249, 167, 77));
    // An anchor of 3 puts the turning point three picture widths from the moon's left edge. With
    // that point on the ship, merely rotating the sprite carries it round in a circle.
    EXPECT_EQ(moon->getAnchorPoint(), eng::Vec2(3, 0.5f));
    EXPECT_EQ(moon->getPosition(), battle->ship->getPosition());
    EXPECT_EQ(moon->getLocalZOrder(), 98);
    EXPECT_EQ(moon->getOpacity(), 0);
    stepFrames(30);
    EXPECT_EQ(moon->getOpacity(), 255);
    stepFrames(60);
    EXPECT_FLOAT_EQ(moon->getRotation(), 180);
    // Half a turn took the first 90 frames, so a whole one takes 180 and three more turns must end
    // at the same angle. The remainder is compared because the rotation may keep adding up beyond
    // 360.
    stepFrames(180 * 3);
    EXPECT_FLOAT_EQ(std::fmod(moon->getRotation(), 360.0f), 180);
}

// ---------------------------------------------------------------- the items' weapon bursts

TEST_F(EquipmentWeaponsTest, SuperShieldGuardsTheShipWhileTheKnivesSpin) {
    battle->SuperShield();
    EXPECT_TRUE(battle->run.isImmortal);
    EXPECT_TRUE(battle->ship->superShieldOn);
    std::vector<Energy*> knives = energiesOfKind(4);
    ASSERT_EQ(knives.size(), 1u);
    EXPECT_EQ(knives.front()->getPosition(), battle->ship->getPosition());
    EXPECT_EQ(knives.front()->getLocalZOrder(), 72);
    // The weapon pass ends it: 5.4 s of knives, 0.3 s of shrinking, then half a second more.
    for (int f = 1; f <= 324 + 18 + 30; ++f) {
        // The frame is stepped before the weapon pass, so a finish raised in frame 324 is noticed
        // in the same round. The shield then falls at 342 and the protection at 372; with the two
        // calls swapped the finish would be seen a round later.
        stepFrames(1);
        battle->MoveMissiles();
        if (f == 324 + 17) {
            EXPECT_TRUE(battle->ship->superShieldOn);
        }
        if (f == 324 + 18) {
            EXPECT_FALSE(battle->ship->superShieldOn);
        }
        if (f == 324 + 18 + 29) {
            EXPECT_TRUE(battle->run.isImmortal);
        }
    }
    EXPECT_TRUE(energiesOfKind(4).empty());
    EXPECT_FALSE(battle->run.isImmortal);
}

TEST_F(EquipmentWeaponsTest, BigMissileChargesThenFliesAlongTheNose) {
    for (bool endsWhileCharging : {false, true}) {
        SCOPED_TRACE(endsWhileCharging);
        freshBattle();
        battle->ship->setRotation(-90);  // nose to the left
        battle->pre_shootMissile();
        EXPECT_EQ(audio().count(Kind::PlayEffect, "charge_shoot.mp3"), 1u);
        EXPECT_NE(battle->ship->getChildByTag(Ship::kChargeGlowTag), nullptr);
        // Charging lasts 48 frames (0.8 s). The battle's end is set one frame before that, so the
        // missile must be held back by a check made at launch, not when charging began.
        stepFrames(47);
        EXPECT_TRUE(energiesOfKind(1).empty());
        if (endsWhileCharging) battle->run.isOver = true;
        stepFrames(1);
        std::vector<Energy*> missiles = energiesOfKind(1);
        if (endsWhileCharging) {
            EXPECT_TRUE(missiles.empty());
        } else {
            ASSERT_EQ(missiles.size(), 1u);
            EXPECT_FLOAT_EQ(missiles.front()->getRotation(), -90);
            EXPECT_FLOAT_EQ(missiles.front()->speed, 25);
            EXPECT_NEAR(missiles.front()->GetDelta().x, -1, 1e-6);
            EXPECT_NEAR(missiles.front()->GetDelta().y, 0, 1e-5);
        }
    }
}

TEST_F(EquipmentWeaponsTest, MultishotDartsAtRandomBulletsAndHoldsThemStill) {
    audio().clear();
    battle->ShootMultishot();  // no bullets: nothing at all
    EXPECT_TRUE(audio().calls().empty());

    battle->record.itemLevel[6] = 2;  // five darts
    // With five darts and three bullets some darts must share a target, so markers may lie on top
    // of each other and one or two bullets may be left alone. The checks below allow for this.
    std::vector<Bullet*> field = {bulletAt({200, 1500}), bulletAt({900, 1600}), bulletAt({500, 400})};
    battle->ShootMultishot();
    EXPECT_EQ(audio().count(Kind::PlayEffect, "item6_shoot.wav"), 1u);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "aim.wav"), 5u);
    std::vector<eng::Node*> markers = childrenShowing("aim.png");
    ASSERT_EQ(markers.size(), 5u);
    EXPECT_EQ(childrenShowing("item_13.png").size(), 5u);
    std::size_t held = 0;
    for (Bullet* b : field) {
        const bool aimedAt = std::any_of(markers.begin(), markers.end(),
                                         [b](eng::Node* m) { return m->getPosition() == b->getPosition(); });
        // Tested both ways: an aimed bullet stands still, so the dart meets it where it was
        // marked, and a bullet without a marker keeps moving.
        EXPECT_EQ(!b->getMovingState(), aimedAt);
        held += aimedAt;
    }
    EXPECT_GE(held, 1u);

    // A burst of kind 11 lasts 108 frames and no dart lands within its first 12, so none is
    // finished before frame 120. At frame 102 all five can therefore still be counted.
    stepFrames(12 + 90);  // the farthest bullet is under 3000 · 1.5 / 4 px away
    EXPECT_TRUE(childrenShowing("aim.png").empty());
    EXPECT_TRUE(childrenShowing("item_13.png").empty());
    std::vector<Energy*> bursts = energiesOfKind(11);
    ASSERT_EQ(bursts.size(), 5u);
    for (const Energy* burst : bursts) {
        EXPECT_EQ(burst->getLocalZOrder(), 97);
        EXPECT_TRUE(std::any_of(field.begin(), field.end(),
                                [burst](Bullet* b) { return b->getPosition() == burst->getPosition(); }));
    }
    EXPECT_EQ(audio().count(Kind::PlayEffect, "threebomb.mp3"), 5u);
}

TEST_F(EquipmentWeaponsTest, TurretFiresThreeTimesItsLevelPlusEightyOneMissilesThenPacksAway) {
    struct Case {
        int level;
        std::size_t shots, rattles;
    };
    for (Case c : {Case{0, 81, 8}, Case{2, 87, 9}}) {
        SCOPED_TRACE(c.level);
        freshBattle();
        battle->record.itemLevel[9] = c.level;
        // A stale count from an earlier turret, which the new one has to set back to 0; otherwise
        // it would begin beyond its number of shots.
        battle->arsenal.machineShotCount = 99;
        headShip({5, 0});  // the turret fires along the ship's last step
        battle->pre_shootMachinegun();
        EXPECT_EQ(battle->arsenal.machineShotCount, 0);
        EXPECT_TRUE(battle->ship->machineGunMode);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "pre_machine.mp3"), 1u);

        // The first shot 0.8 s later, then one every 3 frames; each shot fades in.
        stepFrames(47);
        EXPECT_TRUE(energiesOfKind(7).empty());
        stepFrames(1);
        std::vector<Energy*> first = energiesOfKind(7);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first.front()->getOpacity(), 0);
        EXPECT_FLOAT_EQ(first.front()->speed, 35);
        EXPECT_EQ(first.front()->GetDelta(), eng::Vec2(1, 0));
        EXPECT_FLOAT_EQ(first.front()->getRotation(), 90);
        // Every other shot throws a spent shell out behind the turret, gone a second later.
        EXPECT_TRUE(childrenShowing("empty_missile.png").empty());
        stepFrames(3);
        std::vector<eng::Node*> shells = childrenShowing("empty_missile.png");
        ASSERT_EQ(shells.size(), 1u);
        // Keeps the shell alive after the battle has dropped it, so that its missing parent can be
        // checked.
        eng::RefPtr<eng::Node> shell = shells.front();
        stepFrames(3);
        EXPECT_EQ(childrenShowing("empty_missile.png").size(), 1u);
        stepFrames(3);
        EXPECT_EQ(childrenShowing("empty_missile.png").size(), 2u);
        // The shell appeared with the second shot and is 6 frames old here, so this makes it 42.
        // The 18 frames further down complete its 60, the second after which it must be gone.
        stepFrames(42 - 6);
        EXPECT_LT(shell->getPositionX(), battle->ship->getPositionX() - 250);
        EXPECT_NE(shell->getParent(), nullptr);
        stepFrames(18);
        EXPECT_EQ(shell->getParent(), nullptr);

        // The first shot falls in frame 48 and the others 3 frames apart, so 81 shots end in frame
        // 288 and 87 in frame 306. The next step takes off the 111 frames already spent and one
        // more, to stop just before the last shot.
        const int last = 48 + 3 * (static_cast<int>(c.shots) - 1);
        stepFrames(last - 48 - 3 - 42 - 18 - 1);
        EXPECT_EQ(energiesOfKind(7).size(), c.shots - 1);
        EXPECT_FALSE(battle->run.isImmortal);
        stepFrames(1);
        // Missiles of kind 7 have no timer and this test never runs MoveMissiles, so they all stay
        // in the field and their number equals the shots fired. The EMP rings counted below stay
        // for the same reason, even past their 30 frames.
        EXPECT_EQ(energiesOfKind(7).size(), c.shots);
        EXPECT_EQ(battle->arsenal.machineShotCount, static_cast<int>(c.shots));
        EXPECT_TRUE(battle->run.isImmortal);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "machine_fire.mp3"), c.rattles);

        // Packed away under three EMP rings half a second apart; mortal again after 1 s.
        EXPECT_EQ(energiesOfKind(10).size(), 1u);
        stepFrames(30);
        EXPECT_EQ(energiesOfKind(10).size(), 2u);
        stepFrames(29);
        EXPECT_TRUE(battle->run.isImmortal);
        stepFrames(1);
        EXPECT_EQ(energiesOfKind(10).size(), 3u);
        EXPECT_FALSE(battle->run.isImmortal);
        stepFrames(120);
        EXPECT_EQ(energiesOfKind(7).size(), c.shots);
        EXPECT_EQ(battle->arsenal.machineShotCount, static_cast<int>(c.shots));
        EXPECT_FALSE(battle->ship->machineGunMode);
    }
}

TEST_F(EquipmentWeaponsTest, TurretFallsSilentWhenTheBattleEnds) {
    battle->pre_shootMachinegun();
    // Frame 48 brings the first shot and nine more follow 3 frames apart, so ten are out when the
    // battle ends. The 120 frames after that would hold 40 further shots; neither these nor the
    // EMP rings of packing away may come.
    stepFrames(48 + 3 * 9);
    EXPECT_EQ(energiesOfKind(7).size(), 10u);
    battle->run.isOver = true;
    stepFrames(120);
    EXPECT_EQ(energiesOfKind(7).size(), 10u);
    EXPECT_TRUE(energiesOfKind(10).empty());
}

}  // namespace
