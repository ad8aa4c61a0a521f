#include "arsenal/MissileMotion.h"

#include "arsenal/Energy.h"
#include "battle/BattleTags.h"
#include "battle/GameScene.h"
#include "battle/enemies/Bullet.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "support/BattleField.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

class MissileMotionTest : public test::BattleField {
protected:
    Energy* fielded(int kind, eng::Vec2 at = {600, 1000}, float speed = 0, eng::Vec2 delta = {}) {
        Energy* energy = Energy::create(kind, battle);
        if (!energy) return nullptr;
        energy->initState(at, 0, speed, delta);
        battle->field.add(battle->field.energies, energy, 0);
        return energy;
    }

    // Frames as the battle runs them for its weapons: the engine's frame (actions and timers),
    // then the weapon pass.
    void passes(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            stepFrames(1);
            battle->MoveMissiles();
        }
    }

    bool listed(const Energy* energy) const {
        return std::any_of(battle->field.energies.begin(), battle->field.energies.end(),
                           [energy](const eng::RefPtr<Energy>& e) { return e.get() == energy; });
    }
    bool onField(const Energy* energy) const { return listed(energy) && energy->getParent() == battle; }

    bool bulletListed(const Bullet* bullet) const {
        return std::any_of(battle->field.bullets.begin(), battle->field.bullets.end(),
                           [bullet](const eng::RefPtr<Bullet>& b) { return b.get() == bullet; });
    }
};

// ---------------------------------------------------------------- motion

TEST_F(MissileMotionTest, MoversFlyStraightOnAndTheRestStayPut) {
    struct Case {
        int kind;
        bool flies;
    };
    const Case cases[] = {
        {1, true},    {3, true},    {7, true},     {12, true},    {100, true},   {6, true},
        {1001, true}, {1003, true}, {1006, true},  {2, false},    {5, false},    {9, false},
        {10, false},  {11, false},  {13, false},   {14, false},   {101, false},  {102, false},
        {2101, false}, {2106, false}, {3001, false}, {3006, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Even a kind that stays put is given a speed here, to show that it ignores it.
        Energy* energy = fielded(c.kind, {600, 1000}, 10, {0.6f, 0.8f});
        passes(3);
        ASSERT_TRUE(listed(energy));
        EXPECT_EQ(energy->getPosition(), c.flies ? eng::Vec2(618, 1024) : eng::Vec2(600, 1000));
        battle->field.remove(battle->field.energies, energy);
    }
}

TEST_F(MissileMotionTest, StraightMissilesLeaveOnlyWhenMoreThanTheMarginOut) {
    struct Case {
        eng::Vec2 from, delta;
    };
    // One step of 5 px ends exactly 50 px out (kept), the next one past it (gone).
    const Case cases[] = {{{600, kH + 45}, {0, 1}}, {{600, -45}, {0, -1}}, {{-45, 900}, {-1, 0}},
                          {{kW + 45, 900}, {1, 0}}};
    for (int kind : {1, 3, 7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " from " << c.from.x << ", " << c.from.y);
            eng::RefPtr<Energy> missile = fielded(kind, c.from, 5, c.delta);
            passes(1);
            EXPECT_TRUE(onField(missile.get()));
            passes(1);
            EXPECT_FALSE(listed(missile.get()));
            EXPECT_EQ(missile->getParent(), nullptr);
        }
    }
}

TEST_F(MissileMotionTest, FrontMissilesOutliveTheScreenUntilTheirFadeEnds) {
    struct Case {
        int kind, life;  // frames until the fade (or the 1003's flicker) ends
    };
    for (Case c : {Case{1001, 30}, Case{1002, 36}, Case{1003, 600}, Case{1004, 48}, Case{1005, 54}, Case{1006, 54}}) {
        SCOPED_TRACE(c.kind);
        eng::RefPtr<Energy> missile = fielded(c.kind, {600, kH - 40}, 20, {0, 1});
        const float scale = missile->getScale();
        passes(c.life - 1);
        EXPECT_TRUE(battle->isOut(missile->getPosition()));
        EXPECT_TRUE(onField(missile.get()));
        passes(1);
        EXPECT_FALSE(listed(missile.get()));
        EXPECT_EQ(missile->getParent(), nullptr);
        EXPECT_FLOAT_EQ(missile->getScale(), scale);  // gone at once, without shrinking
    }
}

TEST_F(MissileMotionTest, SmallBodiesLeaveOnlyAboveTheScreen) {
    eng::RefPtr<Energy> rising = fielded(12, {600, kH + 80}, 10, {0, 1});
    eng::RefPtr<Energy> sinking = fielded(12, {300, -500}, 10, {0, -1});
    passes(1);
    EXPECT_TRUE(onField(rising.get()));  // 90 px above the top
    passes(1);
    EXPECT_FALSE(listed(rising.get()));  // 100 px above the top
    EXPECT_EQ(rising->getParent(), nullptr);
    passes(100);
    EXPECT_TRUE(onField(sinking.get()));
    EXPECT_FLOAT_EQ(sinking->getPositionY(), -1520);
}

TEST_F(MissileMotionTest, PacmanRunsAtItsQuarryAndFacesIt) {
    Energy* pacman = fielded(8, {600, 1000}, 5, {1, 0});
    battle->arsenal.nearestBulletStep = {3, 4};
    passes(2);
    EXPECT_EQ(pacman->getPosition(), eng::Vec2(630, 1040));
    EXPECT_FLOAT_EQ(pacman->getRotation(), static_cast<float>(-std::atan2(4.0f, 3.0f) * 180 / 3.1415926535 + 90));
    // With no quarry found again, it keeps its last heading and pace.
    passes(1);
    EXPECT_EQ(pacman->getPosition(), eng::Vec2(645, 1060));
}

TEST_F(MissileMotionTest, KnifeShieldKeepsToTheShipAndTheShipTurnsMortalHalfASecondAfterItIsGone) {
    battle->run.isImmortal = true;
    battle->ship->setSuperShield();
    eng::RefPtr<Energy> knives = fielded(4, {0, 0});
    parkShip({300, 700});
    passes(1);
    EXPECT_EQ(knives->getPosition(), eng::Vec2(300, 700));

    knives->changeBombState();
    passes(1);
    parkShip({320, 720});
    passes(16);
    EXPECT_EQ(knives->getPosition(), eng::Vec2(320, 720));
    passes(1);  // it keeps to the ship as it shrinks
    EXPECT_TRUE(battle->ship->superShieldOn);
    passes(1);
    EXPECT_FALSE(listed(knives.get()));
    EXPECT_EQ(knives->getParent(), nullptr);
    EXPECT_FALSE(battle->ship->superShieldOn);
    passes(29);
    EXPECT_TRUE(battle->run.isImmortal);
    passes(1);
    EXPECT_FALSE(battle->run.isImmortal);
}

// ---------------------------------------------------------------- removal

TEST_F(MissileMotionTest, FinishedObjectsShrinkAwayAndStillDestroyBulletsMeanwhile) {
    for (int kind : {2, 5, 9, 11, 102, 2101, 2106, 100, 8}) {
        SCOPED_TRACE(kind);
        eng::RefPtr<Energy> energy = fielded(kind, {600, 1000});
        passes(30);  // opened
        const float radius = energy->radius;
        energy->changeBombState();
        passes(1);
        const std::size_t running = energy->getNumberOfRunningActions();
        passes(12);
        EXPECT_FLOAT_EQ(energy->getScale(), 0);
        EXPECT_EQ(energy->getNumberOfRunningActions(), running);  // the shrink was started once
        EXPECT_FLOAT_EQ(energy->radius, radius);
        // Shrunk to nothing, it still clears a bullet in its circle.
        Bullet* bullet = bulletAt(energy->getPosition() + eng::Vec2(radius, 0));
        battle->CheckCollide();
        EXPECT_FALSE(bulletListed(bullet));
        passes(5);
        EXPECT_TRUE(onField(energy.get()));
        passes(1);  // 0.3 s after the pass first saw it finished
        EXPECT_FALSE(listed(energy.get()));
        EXPECT_EQ(energy->getParent(), nullptr);
    }
}

TEST_F(MissileMotionTest, PacmanFinishingClearsItsFlagOnceAsItStartsToShrink) {
    eng::RefPtr<Energy> pacman = fielded(8);
    battle->arsenal.pacmanActive = true;
    pacman->changeBombState();
    passes(1);
    EXPECT_FALSE(battle->arsenal.pacmanActive);
    battle->arsenal.pacmanActive = true;  // a new pac-man came while the old one shrinks
    passes(5);
    EXPECT_TRUE(battle->arsenal.pacmanActive);
}

TEST_F(MissileMotionTest, EmpAndBodyBlastLeaveAtTheNextStepWithoutShrinking) {
    for (int kind : {10, 13}) {
        SCOPED_TRACE(kind);
        eng::RefPtr<Energy> blast = fielded(kind);
        passes(3);  // opening: it swells in
        blast->changeBombState();
        const float scale = blast->getScale();
        const std::size_t running = blast->getNumberOfRunningActions();
        battle->MoveMissiles();
        EXPECT_TRUE(onField(blast.get()));
        battle->MoveMissiles();  // seen again before the next step: the removal is started once
        EXPECT_EQ(blast->getNumberOfRunningActions(), running + 1);
        stepFrames(1);
        EXPECT_FALSE(listed(blast.get()));
        EXPECT_EQ(blast->getParent(), nullptr);
        EXPECT_GE(blast->getScale(), scale);  // still swelling when it went, never shrinking
    }
}

TEST_F(MissileMotionTest, BackFireLeavesTheMomentItIsFinished) {
    for (int kind = 3001; kind <= 3006; ++kind) {
        SCOPED_TRACE(kind);
        eng::RefPtr<Energy> fire = fielded(kind);
        battle->MoveMissiles();
        EXPECT_TRUE(onField(fire.get()));
        fire->changeBombState();
        battle->MoveMissiles();
        EXPECT_FALSE(listed(fire.get()));
        EXPECT_EQ(fire->getParent(), nullptr);
    }
}

TEST_F(MissileMotionTest, MinesAndBossFlamesNeverLeaveByThemselves) {
    for (int kind : {14, 101}) {
        SCOPED_TRACE(kind);
        Energy* energy = fielded(kind);
        energy->changeBombState();
        passes(120);
        EXPECT_TRUE(onField(energy));
        EXPECT_NE(energy->getScale(), 0);
    }
}

TEST_F(MissileMotionTest, SwiperTakesItsBodyAlongAndBringsTheMusicBackOnceItHasCrossed) {
    for (bool withBody : {true, false}) {
        SCOPED_TRACE(withBody);
        audio().clear();
        battle->arsenal.splitScreenOn = true;
        eng::RefPtr<eng::Sprite> body = eng::Sprite::create("swiper_body.png");
        if (withBody) battle->addChild(body.get(), 0, BattleTags::kSwiperBodyTag);
        eng::RefPtr<Energy> swiper = fielded(6, {600, 1104}, 9, {1, 0});
        // The body trails 38 px to the right; the swiper leaves once that is 500 px past the edge:
        // 638 + 9 · n > 1742 first at n = 123.
        passes(122);
        EXPECT_TRUE(onField(swiper.get()));
        if (withBody) {
            EXPECT_EQ(body->getPosition(), eng::Vec2(600 + 9 * 122 + 38, 1104));
        }
        EXPECT_EQ(audio().count(Kind::ResumeBackgroundMusic), 0u);
        passes(1);
        EXPECT_FALSE(listed(swiper.get()));
        EXPECT_EQ(swiper->getParent(), nullptr);
        EXPECT_EQ(body->getParent(), nullptr);
        EXPECT_EQ(battle->getChildByTag(BattleTags::kSwiperBodyTag), nullptr);
        EXPECT_FALSE(battle->arsenal.splitScreenOn);
        passes(10);
        EXPECT_EQ(audio().count(Kind::ResumeBackgroundMusic), 1u);
    }
}

// Objects laid out by fate, one letter each: k flies on (a big missile, one pixel a frame),
// b back fire that has finished, f a front missile that has finished, o a turret missile on its
// way out, s a blast that has finished and shrinks. Whatever leaves is destroyed as it leaves
// (nothing else holds it), so a pass that touched an object after removing it, or moved one twice
// or not at all, fails here, and under the sanitizer build loudly.
TEST_F(MissileMotionTest, PassVisitsEveryObjectOnceWhateverLeaves) {
    const std::string layouts[] = {"kbkfkokbks", "bbbbbkkkkk", "kkkkkbbbbb", "bfobfo", "kbkbkbkbkb", "s",
                                   "b",          "sksksbsbfo", "okokokokbbbbffffssss", "kssssk"};
    for (const std::string& layout : layouts) {
        SCOPED_TRACE(layout);
        while (!battle->field.energies.empty())
            battle->field.remove(battle->field.energies, battle->field.energies.back().get());
        struct Kept {
            Energy* energy;
            eng::Vec2 after;  // where one step takes it
        };
        std::vector<Kept> kept;
        float y = 300;
        for (char fate : layout) {
            y += 30;
            switch (fate) {
            case 'k': kept.push_back({fielded(1, {100, y}, 1, {1, 0}), {101, y}}); break;
            case 'b': fielded(3001, {200, y})->changeBombState(); break;
            case 'f': fielded(1002, {300, y}, 20, {0, 1})->changeBombState(); break;
            case 'o': fielded(7, {kW + 50, y}, 35, {1, 0}); break;
            case 's': {
                Energy* blast = fielded(102, {500, y});
                blast->changeBombState();
                kept.push_back({blast, {500, y}});
                break;
            }
            }
        }
        stepFrames(1);  // the test's own hold on them lets go: only the field holds them now

        battle->MoveMissiles();

        ASSERT_EQ(battle->field.energies.size(), kept.size());
        for (const Kept& k : kept) {
            EXPECT_TRUE(onField(k.energy));
            EXPECT_EQ(k.energy->getPosition(), k.after);
        }
        std::size_t weapons = 0;
        for (eng::Node* child : battle->getChildren()) weapons += dynamic_cast<Energy*>(child) != nullptr;
        EXPECT_EQ(weapons, kept.size());
    }
}

}  // namespace
