#include "battle/GameScene.h"

#include "battle/BattleTags.h"
#include "battle/CollisionPass.h"

#include "app/GameEvents.h"
#include "arsenal/Energy.h"
#include "battle/Ship.h"
#include "battle/enemies/Bullet.h"
#include "engine/Random.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "save/SaveDatabase.h"
#include "save/StoredKeys.h"
#include "support/BattleField.h"
#include "support/Battles.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

constexpr float kW = 1242;
constexpr float kH = 2208;
const eng::Vec2 kShipAt(kW / 2, kH / 2 - 300);

// A battle that has been built but never starts, with the ship parked: the collision pass is
// run by hand, over bullets and weapon objects that the test puts down.
class CollisionTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        ASSERT_TRUE(SaveDatabase::createDefaults());
        build();
    }

    // A new battle as the running scene; the save file and the stored keys stay as they are.
    void build() {
        battle = test::enterBattle();
        ASSERT_NE(battle, nullptr);
        test::holdBeforeStart(*battle);
        test::parkShip(*battle, kShipAt);
        battle->frame.shipPos = kShipAt;
        battle->record.nowStage = 1;
        GameEvents::clear();
        audio().clear();
    }

    // Every bullet and weapon object off the field.
    void clearField() {
        while (!battle->field.bullets.empty())
            battle->field.remove(battle->field.bullets, battle->field.bullets.back().get());
        while (!battle->field.energies.empty())
            battle->field.remove(battle->field.energies, battle->field.energies.back().get());
        battle->removeChildByTag(BattleTags::kMoonTag);
    }

    // A plain bullet (bullet_2: hit radius 7.2, outer radius 18) at a point, full size, moving
    // `speed` px per frame to the right, with no timers of its own.
    Bullet* bulletAt(eng::Vec2 at, float speed = 0, bool moving = true) {
        return test::bulletOn(*battle, at, speed, moving);
    }

    Energy* weaponAt(int kind, eng::Vec2 at, float radius, eng::Size box = {}) {
        Energy* weapon = Energy::create(kind, battle);
        weapon->setContentSize(box);
        weapon->setPosition(at);
        weapon->radius = radius;
        battle->field.add(battle->field.energies, weapon, 0);
        return weapon;
    }

    eng::Sprite* moonAt(eng::Vec2 at) {
        eng::Sprite* moon = eng::Sprite::create();
        moon->setContentSize({200, 200});
        moon->setPosition(at);
        battle->addChild(moon, 0, BattleTags::kMoonTag);
        return moon;
    }

    // Lets go of everything the test's own creation still holds, so that only the field keeps
    // its bullets and weapons alive: whatever leaves the field is then destroyed at once.
    void onlyTheFieldHoldsThem() { stepFrames(1); }

    std::size_t childrenShowing(const std::string& picture) const {
        std::size_t n = 0;
        for (eng::Node* child : battle->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            if (sprite && sprite->getTexture() && sprite->getTexture()->getKey().find(picture) != std::string::npos)
                ++n;
        }
        return n;
    }

    std::size_t bulletsOnScene() const {
        std::size_t n = 0;
        for (eng::Node* child : battle->getChildren())
            if (dynamic_cast<Bullet*>(child)) ++n;
        return n;
    }

    std::size_t energiesOfKind(int kind) const {
        std::size_t n = 0;
        for (const auto& e : battle->field.energies)
            if (e->type == kind) ++n;
        return n;
    }

    bool listed(const Bullet* bullet) const {
        for (const auto& b : battle->field.bullets)
            if (b.get() == bullet) return true;
        return false;
    }

    GameScene* battle = nullptr;
};

// ---------------------------------------------------------------- the two tests of the battle

TEST_F(CollisionTest, CirclesExactlyTheirRadiiApartDoNotTouch) {
    struct Case {
        eng::Vec2 a, b;
        float ra, rb;
        bool hit;
    };
    const Case cases[] = {
        {{0, 0}, {3, 4}, 2, 3, false},        // distance 5 = 2 + 3
        {{0, 0}, {3, 4}, 2, 3.001f, true},
        {{0, 0}, {3, 4}, 1.999f, 3, false},
        {{100, 100}, {100, 120}, 13, 7, false},
        {{100, 100}, {100, 119.5f}, 13, 7, true},
        {{0, 0}, {0, 0}, 0, 0, false},        // one point is not closer than nothing
        {{0, 0}, {0, 0}, 0.5f, 0, true},
        {{-30, 40}, {0, 0}, 25, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y);
        EXPECT_EQ(battle->isHit(c.a, c.b, c.ra, c.rb), c.hit);
        EXPECT_EQ(battle->isHit(c.b, c.a, c.rb, c.ra), c.hit);
    }
}

TEST_F(CollisionTest, BulletsFiftyPixelsOutsideStayAndOneMoreLeaves) {
    struct Case {
        eng::Vec2 at;
        bool out;
    };
    const Case cases[] = {
        {{kW + 50, 500}, false}, {{kW + 51, 500}, true}, {{-50, 500}, false},      {{-51, 500}, true},
        {{600, kH + 50}, false}, {{600, kH + 51}, true}, {{600, -50}, false},      {{600, -51}, true},
        {{-50, -50}, false},     {{kW + 50, kH + 50}, false}, {{kW + 50.5f, 10}, true},
    };
    std::vector<Bullet*> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(battle->isOut(c.at), c.out);
        Bullet* b = bulletAt(c.at, 0, false);
        if (!c.out) kept.push_back(b);
    }
    onlyTheFieldHoldsThem();
    battle->CheckCollide();
    ASSERT_EQ(battle->field.bullets.size(), kept.size());
    for (Bullet* b : kept) EXPECT_TRUE(listed(b));
    EXPECT_EQ(bulletsOnScene(), kept.size());
}

// ---------------------------------------------------------------- one pass over the field

// Bullets are laid out by fate, one letter each: k kept (moves one pixel), o flies out of the
// field, d its life has run out, w destroyed by a missile, m destroyed by a mine (which bursts),
// n eaten by the moon. Whatever leaves is destroyed as it leaves (nothing else holds it), so a
// pass that touched a bullet or a weapon after removing it, or moved one twice or not at all,
// fails here, under the sanitizer builds loudly.
TEST_F(CollisionTest, PassExaminesEveryBulletOnceWhateverLeavesTheField) {
    const std::string layouts[] = {
        "kokdkwkmkn",  "oooookkkkk", "kkkkkooooo", "wwmmddnnoo", "kmkmkmkmkm", "dkdkdkdkdk",
        "mmmmmkkkkk",  "kwmdnokwmdnok", "k", "o", "m", "okokokokmmmmwwwwnnnndddd",
    };
    for (const std::string& layout : layouts) {
        SCOPED_TRACE(layout);
        clearField();
        audio().clear();

        const eng::Vec2 missileAt(900, 300);
        weaponAt(1, missileAt, 30);
        moonAt({200, 300});
        struct Survivor {
            Bullet* bullet;
            float x;
        };
        std::vector<Survivor> survivors;
        std::vector<eng::Vec2> mines;
        int n = 0;
        for (char fate : layout) {
            const float lane = 1400 + 20 * static_cast<float>(n++);
            switch (fate) {
                case 'k':
                    survivors.push_back(
                        {bulletAt({100 + 10 * static_cast<float>(n), lane}, 1), 100 + 10 * static_cast<float>(n) + 1});
                    break;
                case 'o': bulletAt({kW + 50, lane}, 1); break;
                case 'd': bulletAt({400, lane}, 1)->setSelfDie(); break;
                case 'w': bulletAt(missileAt + eng::Vec2(0, 5), 0); break;
                case 'm': {
                    // Far enough apart that one mine's blast cannot reach the next mine's bullet.
                    const eng::Vec2 mineAt(700, 100 + 200 * static_cast<float>(mines.size()));
                    mines.push_back(mineAt);
                    weaponAt(101, mineAt, 20);
                    bulletAt(mineAt + eng::Vec2(10, 0), 0);
                    break;
                }
                case 'n': bulletAt({200, 300}, 0); break;
            }
        }
        onlyTheFieldHoldsThem();

        battle->CheckCollide();

        ASSERT_EQ(battle->field.bullets.size(), survivors.size());
        EXPECT_EQ(bulletsOnScene(), survivors.size());
        for (const Survivor& s : survivors) {
            EXPECT_TRUE(listed(s.bullet));
            EXPECT_FLOAT_EQ(s.bullet->getPositionX(), s.x);  // one step, exactly
        }
        // Every mine that was hit has burst into a blast where it lay; the missile stays.
        EXPECT_EQ(energiesOfKind(101), 0u);
        EXPECT_EQ(energiesOfKind(102), mines.size());
        EXPECT_EQ(energiesOfKind(1), 1u);
        for (const auto& e : battle->field.energies) {
            EXPECT_EQ(e->getParent(), battle);
            if (e->type == 102) {
                EXPECT_NE(std::find(mines.begin(), mines.end(), e->getPosition()), mines.end());
                EXPECT_EQ(e->getLocalZOrder(), 70);
            }
        }
        EXPECT_EQ(audio().count(Kind::PlayEffect, "landmine_fire.wav"), mines.size());

        // A second pass finds only the survivors, and moves each one step more.
        battle->CheckCollide();
        EXPECT_EQ(battle->field.bullets.size(), survivors.size());
        for (const Survivor& s : survivors) EXPECT_FLOAT_EQ(s.bullet->getPositionX(), s.x + 1);
    }
}

TEST_F(CollisionTest, BulletsThatHaveNotStartedToMoveStayPutAndHarmless) {
    Bullet* still = bulletAt(kShipAt, 5, false);
    battle->CheckCollide();
    EXPECT_EQ(still->getPosition(), kShipAt);
    EXPECT_FALSE(battle->run.isOver);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "whistle.wav"), 0u);
    EXPECT_TRUE(listed(still));
}

// ---------------------------------------------------------------- the ship

struct ShipCase {
    const char* name;
    float offset;  // the bullet's distance to the right of the ship
    bool stealth, turret, superShield, shield, immortal;
    bool dies, whistles, shieldBreaks;
};

TEST_F(CollisionTest, ShipDiesOnlyWhenNothingProtectsIt) {
    // The ship: outer radius 20, hit radius 13.3; a bullet's hit radius 7.2. So the deadly core
    // reaches 20.5 px, the wide circle 47.2 px and the shield 40 + 7.2 px.
    const ShipCase cases[] = {
        {"core", 0, false, false, false, false, false, true, false, false},
        {"core edge", 20, false, false, false, false, false, true, false, false},
        {"graze", 30, false, false, false, false, false, false, true, false},
        {"graze edge", 47, false, false, false, false, false, false, true, false},
        {"far", 48, false, false, false, false, false, false, false, false},
        {"stealth core", 0, true, false, false, false, false, false, false, false},
        {"stealth graze", 30, true, false, false, false, false, false, false, false},
        {"turret core", 0, false, true, false, false, false, false, false, false},
        {"turret graze", 30, false, true, false, false, false, false, true, false},
        {"super shield core", 0, false, false, true, false, false, false, false, false},
        {"super shield graze", 30, false, false, true, false, false, false, true, false},
        {"shield core", 0, false, false, false, true, false, false, false, true},
        {"shield graze", 30, false, false, false, true, false, false, true, true},
        {"shield under the turret", 0, false, true, false, true, false, false, false, false},
        {"shield under the super shield", 0, false, false, true, true, false, false, false, false},
        {"immortal core", 0, false, false, false, false, true, false, false, false},
    };
    for (const ShipCase& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        battle->run.isStealth = c.stealth;
        battle->ship->machineGunMode = c.turret;
        battle->ship->superShieldOn = c.superShield;
        if (c.shield) battle->ship->setShield();
        ASSERT_EQ(battle->ship->shieldOn, c.shield);
        battle->run.isImmortal = c.immortal;
        StoredKeys::write(StoredKeys::kGameOver, 2);
        battle->run.gameOverCount = 2;

        bulletAt(kShipAt + eng::Vec2(c.offset, 0), 0);
        battle->CheckCollide();

        EXPECT_EQ(battle->run.isOver, c.dies);
        EXPECT_EQ(GameEvents::count(GameEvents::kGameOver), c.dies ? 1 : 0);
        EXPECT_EQ(StoredKeys::read(StoredKeys::kGameOver), c.dies ? 3 : 2);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "whistle.wav"), c.whistles ? 1u : 0u);
        EXPECT_EQ(battle->run.isImmortal, c.immortal || c.shieldBreaks);
    }
}

TEST_F(CollisionTest, ShieldSavesTheShipFromTheBulletThatBreaksIt) {
    battle->ship->setShield();
    Bullet* first = bulletAt(kShipAt, 0);
    battle->CheckCollide();
    EXPECT_TRUE(battle->run.isImmortal);  // before the core was tested, so this bullet could not kill
    EXPECT_FALSE(battle->run.isOver);
    EXPECT_FALSE(battle->ship->shieldOn);
    EXPECT_FALSE(listed(first));  // the shield's burst takes the bullet that broke it

    // Without the shield, and once the moment of safety is over, the next touch kills.
    while (!battle->field.energies.empty())
        battle->field.remove(battle->field.energies, battle->field.energies.back().get());
    bulletAt(kShipAt, 0);
    battle->CheckCollide();
    EXPECT_FALSE(battle->run.isOver);
    battle->run.isImmortal = false;
    battle->CheckCollide();
    EXPECT_TRUE(battle->run.isOver);
}

TEST_F(CollisionTest, TheDevelopmentInvincibleShipTakesHitsButNeverDies) {
    GameScene::setInvincible(true);
    battle->ship->setShield();
    bulletAt(kShipAt, 0);
    battle->CheckCollide();
    EXPECT_FALSE(battle->ship->shieldOn);  // the shield still bursts as it would
    while (!battle->field.energies.empty())
        battle->field.remove(battle->field.energies, battle->field.energies.back().get());
    battle->run.isImmortal = false;
    bulletAt(kShipAt, 0);
    battle->CheckCollide();
    GameScene::setInvincible(false);
    EXPECT_FALSE(battle->run.isOver);
    EXPECT_EQ(GameEvents::count(GameEvents::kGameOver), 0);

    battle->CheckCollide();  // the switch off, the bullet still on the core kills
    EXPECT_TRUE(battle->run.isOver);
}

TEST_F(CollisionTest, ADeathEndsTheBattleButNotThePass) {
    StoredKeys::write(StoredKeys::kGameOver, 4);
    battle->run.gameOverCount = 4;
    Bullet* before = bulletAt({100, 2000}, 1);
    bulletAt(kShipAt, 0);
    bulletAt(kShipAt + eng::Vec2(3, 0), 0);  // a second deadly bullet finds the battle over
    Bullet* after = bulletAt({300, 2000}, 1);
    Energy* missile = weaponAt(1, {301, 2000}, 10);

    battle->CheckCollide();

    EXPECT_TRUE(battle->run.isOver);
    EXPECT_EQ(battle->run.gameOverCount, 5);
    EXPECT_EQ(StoredKeys::read(StoredKeys::kGameOver), 5);
    EXPECT_EQ(GameEvents::count(GameEvents::kGameOver), 1);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "beep_pop.mp3"), 1u);
    ASSERT_NE(battle->nodes.imoticon->getTexture(), nullptr);
    EXPECT_NE(battle->nodes.imoticon->getTexture()->getKey().find("emoji_gameover.png"), std::string::npos);
    // The rest of the field was still examined: moved, and the last one met the missile.
    EXPECT_FLOAT_EQ(before->getPositionX(), 101);
    EXPECT_FALSE(listed(after));
    EXPECT_TRUE(missile->getParent() == battle);

    // The bubble pops up, stays a second and goes.
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(battle->nodes.imoticon->getScale(), 0.6f);
    stepSeconds(1.2);
    EXPECT_FLOAT_EQ(battle->nodes.imoticon->getScale(), 0.0f);
}

TEST_F(CollisionTest, NearMissesAreCheeredAtMostTwiceASecond) {
    const eng::Vec2 graze = kShipAt + eng::Vec2(30, 0);
    bulletAt(graze, 0);
    bulletAt(graze + eng::Vec2(0, 5), 0);
    battle->CheckCollide();
    EXPECT_EQ(audio().count(Kind::PlayEffect, "whistle.wav"), 1u);
    EXPECT_TRUE(battle->run.avoidCooling);
    stepFrames(29);
    battle->CheckCollide();
    EXPECT_EQ(audio().count(Kind::PlayEffect, "whistle.wav"), 1u);
    stepFrames(1);
    EXPECT_FALSE(battle->run.avoidCooling);
    battle->CheckCollide();
    EXPECT_EQ(audio().count(Kind::PlayEffect, "whistle.wav"), 2u);
}

// ---------------------------------------------------------------- weapons and coins

TEST_F(CollisionTest, TheMoonEatsBulletsForCoinsExceptInBossFightsAndForHelpers) {
    struct Case {
        int stage;
        bool assistant;
        int coins;
    };
    for (Case c : {Case{1, false, 6}, Case{4, false, 6}, Case{5, false, 0}, Case{40, false, 0}, Case{1, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << (c.assistant ? " with a helper" : ""));
        build();
        battle->record.nowStage = c.stage;
        battle->arsenal.assistantActive = c.assistant;
        const int coinsBefore = battle->record.coin;
        const int gainedBefore = battle->record.gainedCoin;
        moonAt({300, 1500});
        for (int i = 0; i < 3; ++i) bulletAt({280 + 10 * static_cast<float>(i), 1500}, 0);

        battle->CheckCollide();

        EXPECT_TRUE(battle->field.bullets.empty());
        EXPECT_EQ(childrenShowing("spilt_"), 3u);  // the splash shows whatever the reward
        EXPECT_EQ(battle->record.coin - coinsBefore, c.coins);
        EXPECT_EQ(battle->record.gainedCoin - gainedBefore, c.coins);
        EXPECT_EQ(childrenShowing("icon_coin.png"), c.coins > 0 ? 3u : 0u);
        // Three coins at once ring once.
        EXPECT_EQ(audio().count(Kind::PlayEffect, "coin.wav"), c.coins > 0 ? 1u : 0u);
    }
}

TEST_F(CollisionTest, WeaponsAndTheSwiperAlwaysPayButShowTheCoinOnlySometimes) {
    struct Case {
        int kind;
        int stage;
        const char* burst;
        double shownShare;
    };
    const Case cases[] = {
        {1, 1, "spilt_", 1.0 / 2}, {1003, 1, "spilt_", 1.0 / 2}, {6, 1, "split_swipe_", 1.0 / 3},
        {1, 5, "spilt_", 1.0 / 2}, {6, 10, "split_swipe_", 1.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " stage " << c.stage);
        build();
        battle->record.nowStage = c.stage;
        const int before = battle->record.coin;
        const eng::Vec2 at(600, 1500);
        weaponAt(c.kind, at, 40, {200, 200});
        const int bullets = 300;
        for (int i = 0; i < bullets; ++i) bulletAt(at + eng::Vec2(static_cast<float>(i % 50), 0), 0);

        battle->CheckCollide();

        EXPECT_TRUE(battle->field.bullets.empty());
        const bool boss = c.stage % 5 == 0;
        EXPECT_EQ(battle->record.coin - before, boss ? 0 : 2 * bullets);
        const std::size_t bursts = childrenShowing(c.burst);
        EXPECT_NEAR(static_cast<double>(bursts) / bullets, c.shownShare, 0.08);
        EXPECT_EQ(childrenShowing("icon_coin.png"), boss ? 0u : bursts);
        EXPECT_EQ(energiesOfKind(c.kind), 1u);  // the weapon itself stays
    }
}

TEST_F(CollisionTest, TheSwiperCutsWithItsWholePictureAndOtherWeaponsWithTheirCircle) {
    // The swiper's box reaches 100 px either side of its centre whatever its radius; a missile
    // reaches its radius plus the bullet's outer radius (18 px).
    weaponAt(6, {300, 1000}, 1, {200, 40});
    weaponAt(1, {900, 1000}, 10);
    Bullet* inBox = bulletAt({399, 1019}, 0);
    Bullet* outOfBox = bulletAt({300, 1021}, 0);
    Bullet* inCircle = bulletAt({900, 1027.9f}, 0);
    Bullet* onCircle = bulletAt({900 + 28, 1000}, 0);
    battle->CheckCollide();
    EXPECT_FALSE(listed(inBox));
    EXPECT_TRUE(listed(outOfBox));
    EXPECT_FALSE(listed(inCircle));
    EXPECT_TRUE(listed(onCircle));
}

TEST_F(CollisionTest, MinesAndFlyingBodiesBurstIntoTheirBlasts) {
    struct Case {
        int kind, blast;
    };
    for (Case c : {Case{101, 102}, Case{12, 13}}) {
        SCOPED_TRACE(c.kind);
        build();
        const eng::Vec2 at(500, 1200);
        weaponAt(1, {100, 100}, 5);
        Energy* body = weaponAt(c.kind, at, 20);
        weaponAt(1, {1100, 100}, 5);
        eng::RefPtr<Energy> watched = body;
        bulletAt(at + eng::Vec2(30, 0), 0);
        battle->CheckCollide();
        EXPECT_EQ(body->getParent(), nullptr);
        EXPECT_EQ(energiesOfKind(c.kind), 0u);
        ASSERT_EQ(energiesOfKind(c.blast), 1u);
        EXPECT_EQ(battle->field.energies.size(), 3u);
        for (const auto& e : battle->field.energies)
            if (e->type == c.blast) {
                EXPECT_EQ(e->getPosition(), at);
                EXPECT_EQ(e->getParent(), battle);
                EXPECT_EQ(e->getLocalZOrder(), 70);
            }
        EXPECT_EQ(audio().count(Kind::PlayEffect, "landmine_fire.wav"), 1u);
        EXPECT_TRUE(battle->field.bullets.empty());
    }
}

TEST_F(CollisionTest, PacmanIsGivenTheNearestBulletAsItsQuarry) {
    const eng::Vec2 pacman(100, 1000);
    weaponAt(8, pacman, 0);
    bulletAt({400, 1000}, 0);
    bulletAt({100, 1150}, 0);  // the nearest, 150 px
    bulletAt({100, 800}, 0);
    battle->CheckCollide();
    EXPECT_FLOAT_EQ(battle->arsenal.nearestBulletDist, 150);
    EXPECT_EQ(battle->arsenal.nearestBulletPos, eng::Vec2(100, 1150));
    EXPECT_EQ(battle->arsenal.nearestBulletStep, eng::Vec2(0, 3));
    EXPECT_EQ(battle->field.bullets.size(), 3u);

    // A pass without bullets starts the search afresh but keeps the last heading.
    clearField();
    battle->CheckCollide();
    EXPECT_FLOAT_EQ(battle->arsenal.nearestBulletDist, 2208);
    EXPECT_EQ(battle->arsenal.nearestBulletStep, eng::Vec2(0, 3));
}

TEST_F(CollisionTest, ACoinRingsAtMostOnceInAShortWhile) {
    const int before = battle->record.coin;
    moonAt({300, 1500});
    bulletAt({300, 1500}, 0);
    battle->CheckCollide();
    EXPECT_EQ(audio().count(Kind::PlayEffect, "coin.wav"), 1u);
    stepFrames(8);
    bulletAt({300, 1500}, 0);
    battle->CheckCollide();
    EXPECT_EQ(audio().count(Kind::PlayEffect, "coin.wav"), 1u);
    stepFrames(1);
    bulletAt({300, 1500}, 0);
    battle->CheckCollide();
    EXPECT_EQ(audio().count(Kind::PlayEffect, "coin.wav"), 2u);
    EXPECT_EQ(battle->record.coin - before, 6);
}

// ---------------------------------------------------------------- the grid against every weapon

// The pass sorts the weapons into a grid so that a bullet meets only those near it. On random
// fields, frame after frame, it must leave exactly what the walk over every weapon leaves: the
// same bullets in the same order at the same places, the same weapons (mines and flying bodies
// burst into their blasts, shields break into their bursts mid-pass), the same coins, sounds,
// splashes, random draws and pac-man quarry. The fields crowd every kind of weapon together,
// some far outside the field, some huge, the swiper turned; a few bullets are bigger than the
// grid first allows for.
class CollisionGridTest : public CollisionTest {
protected:
    void TearDown() override {
        CollisionPass::setBroadPhase(true);
        GameScene::setInvincible(false);
        CollisionTest::TearDown();
    }

    static std::string bits(float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        std::ostringstream out;
        out << std::hex << u;
        return out.str();
    }

    // One line per frame of what the field holds after it.
    std::vector<std::string> play(uint32_t seed, bool grid) {
        CollisionPass::setBroadPhase(grid);
        build();
        eng::Random::seed(seed);
        std::mt19937 fate(seed);
        auto between = [&fate](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(fate); };
        auto chance = [&fate](int percent) { return static_cast<int>(fate() % 100) < percent; };

        GameScene::setInvincible(seed % 2 == 0);  // odd seeds may die, and the pass goes on
        const int coinsBefore = battle->record.coin;      // a death saves the coins of the run before
        battle->record.nowStage = chance(70) ? 1 : 5;    // boss stages pay no coins
        const eng::Vec2 shipAt(between(100, kW - 100), between(300, kH - 300));
        battle->ship->setPosition(shipAt);
        battle->ship->setDestination(shipAt);
        battle->frame.shipPos = shipAt;
        if (chance(60)) battle->ship->setShield();
        if (chance(50)) moonAt({between(0, kW), between(0, kH)});

        const int kinds[] = {1, 1, 1, 3, 7, 101, 101, 12, 12, 6, 8, 10, 5, 2, 100};
        auto addWeapon = [&] {
            const int kind = kinds[fate() % std::size(kinds)];
            const eng::Vec2 at(between(-300, kW + 300), between(-300, kH + 300));
            float radius = chance(10) ? between(200, 700) : between(0, 90);
            if (chance(3)) radius = -radius;
            Energy* weapon = weaponAt(kind, at, radius, {between(20, 500), between(20, 300)});
            if (kind == 6 && chance(50)) weapon->setRotation(between(0, 360));
        };
        auto addBullet = [&] {
            Bullet* b = bulletAt({between(-80, kW + 80), between(-80, kH + 80)}, between(0, 8), chance(90));
            b->state().angle = between(0, 1);
            b->state().angleSpeed = between(-0.01f, 0.01f);
            if (chance(5)) b->state().outerRadius = between(0, 120);
            if (chance(2)) b->setSelfDie();
        };
        for (int i = 0; i < 45; ++i) addWeapon();
        for (int i = 0; i < 1200; ++i) addBullet();
        onlyTheFieldHoldsThem();

        std::vector<std::string> frames;
        for (int frame = 0; frame < 45; ++frame) {
            // The field changes between passes: weapons move, come and go, bullets join.
            if (!battle->field.energies.empty() && chance(40)) {
                Energy* moved = battle->field.energies[fate() % battle->field.energies.size()].get();
                moved->setPosition({between(0, kW), between(0, kH)});
            }
            if (chance(20)) addWeapon();
            for (int i = 0; i < 20; ++i) addBullet();
            battle->moveObject(1.0f / 60);
            stepFrames(1);

            std::ostringstream line;
            for (const auto& b : battle->field.bullets)
                line << bits(b->getPositionX()) << ',' << bits(b->getPositionY()) << ',' << b->color << ' ';
            line << "| ";
            for (const auto& e : battle->field.energies)
                line << e->type << ',' << bits(e->getPositionX()) << ',' << bits(e->getPositionY()) << ' ';
            line << "| coins " << battle->record.coin - coinsBefore << " quarry "
                 << bits(battle->arsenal.nearestBulletDist) << ',' << bits(battle->arsenal.nearestBulletPos.x) << ','
                 << bits(battle->arsenal.nearestBulletPos.y) << ',' << bits(battle->arsenal.nearestBulletStep.x) << ','
                 << bits(battle->arsenal.nearestBulletStep.y) << " flags " << battle->run.isImmortal
                 << battle->run.isOver << battle->ship->shieldOn << " children " << battle->getChildren().size()
                 << " sounds " << audio().calls().size() << " draw " << eng::Random::random32();
            frames.push_back(line.str());
        }
        return frames;
    }
};

TEST_F(CollisionGridTest, GridLeavesWhatEveryWeaponWalkLeavesFrameByFrame) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const std::vector<std::string> everyWeapon = play(seed, false);
        const std::size_t blastsWithout = energiesOfKind(102) + energiesOfKind(13);
        const std::vector<std::string> grid = play(seed, true);
        ASSERT_EQ(grid.size(), everyWeapon.size());
        for (std::size_t frame = 0; frame < grid.size(); ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame + 1);
            // The lines are long: the first difference and a little round it.
            const std::string& a = grid[frame];
            const std::string& b = everyWeapon[frame];
            if (a == b) continue;
            const auto shorter = static_cast<std::ptrdiff_t>(std::min(a.size(), b.size()));
            const auto at =
                static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first - a.begin());
            const std::size_t from = at > 60 ? at - 60 : 0;
            FAIL() << "with the grid: ..." << a.substr(from, 160) << "\nevery weapon:  ..." << b.substr(from, 160);
        }
        // The fields are busy enough to mean something: bullets were destroyed, bursts happened.
        EXPECT_LT(battle->field.bullets.size(), 1200u + 45 * 20);
        EXPECT_EQ(energiesOfKind(102) + energiesOfKind(13), blastsWithout);
        EXPECT_GT(blastsWithout, 0u);
    }
}

}  // namespace
