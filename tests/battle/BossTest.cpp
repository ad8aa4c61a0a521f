/*
 * Checks bosses at three levels: a lone Boss driven through create, move, Teleport and Damaged;
 * the scene's boss pass, moveBoss, which brings bosses, weapons and ship together; and a complete
 * fight played by touch. Results are read from the boss's own fields, the lists of the battle's
 * field, the counted GameEvents, the recorded sounds and the save. Event and sound counts add up
 * over a whole test, so table tests that count them restart the battle for each row, while others
 * just take the boss off the field again. Engine frames run before the boss pass, since timed
 * actions such as a split's birth change the list that the pass walks.
 */
#include "battle/enemies/Boss.h"

#include "app/GameEvents.h"
#include "arsenal/Energy.h"
#include "arsenal/Item.h"
#include "battle/GameScene.h"
#include "battle/Ship.h"
#include "engine/Director.h"
#include "engine/NullRenderer.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/BattleField.h"
#include "support/Battles.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

constexpr float kPicture = 240;  // the side of the pictures of bosses 1 … 50
// Headings are measured in turns, so an angle from atan2 is divided by this before it is compared
// with one.
constexpr double kTwoPi = 2 * 3.14159265358979323846;
const eng::Vec2 kShip(621, 804);

// A battle held before its start, with bosses and weapons put down by the test and the boss
// pass run by hand, one frame at a time.
class BossTest : public test::BattleField {
protected:
    void SetUp() override {
        // The base set-up must come first, because placeShip needs the battle it makes. The events
        // are cleared after it, so that counts start from zero for the test itself.
        BattleField::SetUp();
        GameEvents::clear();
        placeShip(kShip);
    }

    // A fresh battle for the next case of a table.
    void restart() {
        // Raw pointers to bosses and weapons from before this call belong to the old battle and
        // must not be used afterwards. Event counts start again at zero as well.
        TearDown();
        SetUp();
    }

    // The position is written twice, to the ship and to the frame's record of it, because tests
    // that call moveBoss by hand have no earlier step to bring the two into line.
    void placeShip(eng::Vec2 at) {
        parkShip(at);
        battle->frame.shipPos = at;
    }

    // Puts a boss straight into the field's list at z-order 100, without a birth event. A failed
    // create is reported here with EXPECT, as ASSERT cannot leave a function that returns a value;
    // the caller gets null and must stop by itself.
    Boss* bossAt(int number, int moveType, int hpClass, eng::Vec2 at) {
        Boss* boss = Boss::create(number, moveType, hpClass, at);
        EXPECT_NE(boss, nullptr);
        if (boss) battle->field.add(battle->field.bosses, boss, 100);
        return boss;
    }

    // Makes a weapon that stays where the test lays it: its actions are stopped so that it neither
    // flies off nor ends by itself, and its own radius and power are replaced by the test's
    // numbers. Weapons are tried in the order they are added here.
    Energy* weaponAt(int kind, eng::Vec2 at, float radius, int power) {
        Energy* weapon = Energy::create(kind, battle);
        EXPECT_NE(weapon, nullptr);
        if (!weapon) return nullptr;
        weapon->stopAllActions();
        weapon->setPosition(at);
        weapon->radius = radius;
        weapon->power = power;
        battle->field.add(battle->field.energies, weapon, 70);
        return weapon;
    }

    // One frame of the boss fight: the engine's frame (actions, such as a split's birth), then
    // the boss pass.
    void fightFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            stepFrames(1);
            battle->moveBoss(0);
        }
    }

    static int storedBossRecord() {
        // The boss number starts at -1, which no record holds, so a read that fills nothing in
        // cannot pass for a stored 0. The other variables are there because the statement yields
        // eight values in this order.
        int top = 0, now = 0, coin = 0, gain = 0, bg = 0, fx = 0, boss = -1, bonus = 0;
        SaveDatabase::read(SaveStatements::kSelectBattleInfo, top, now, coin, gain, bg, fx, boss, bonus);
        return boss;
    }

    // Compares by identity, so it can also be asked about a boss that has left the field, as long
    // as the caller still holds a reference to it.
    static bool listed(const std::vector<eng::RefPtr<Boss>>& bosses, const Boss* boss) {
        for (const auto& b : bosses)
            if (b.get() == boss) return true;
        return false;
    }

    // Kind 1 is the coin in the reward tests.
    int itemsOfKind(int kind) const {
        int n = 0;
        for (const auto& item : battle->field.items)
            if (item->getType() == kind) ++n;
        return n;
    }
};

// ---------------------------------------------------------------- creation

TEST_F(BossTest, HealthFollowsNumberAndClass) {
    struct Case {
        int number, hpClass, health;
    };
    // The rows of class 1 fit 20 n + 50 (boss 5 has 150, boss 1 has 70), those of class 2 fit 500
    // n + 3000 (5500 and 6000), and those of class 4 fit 3000 n + 10000 (25000 for boss 5, 163000
    // for boss 51).
    const Case cases[] = {
        {5, 0, 15000}, {5, 1, 150}, {5, 2, 5500}, {5, 3, 20000}, {5, 4, 25000},
        {6, 2, 6000},  {1, 1, 70},  {51, 4, 163000},
        {5, 7, 0},  // no such class: no health
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boss " << c.number << " class " << c.hpClass);
        Boss* boss = Boss::create(c.number, 1, c.hpClass, {600, 1200});
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->maxHp, c.health);
        EXPECT_EQ(boss->hp, c.health);
        EXPECT_TRUE(boss->getMovingState());
        EXPECT_FALSE(boss->GetSplitState());
        EXPECT_EQ(boss->moveCount, 0);
        // A boss has two places: position, which its motion works with, and the node's own, where
        // it is drawn. They agree at birth, but the boss pass may later correct the drawn one
        // alone.
        EXPECT_EQ(boss->position, eng::Vec2(600, 1200));
        EXPECT_EQ(boss->getPosition(), eng::Vec2(600, 1200));
    }
}

TEST_F(BossTest, BossesPastTheLastPictureBorrowOneButKeepTheirHealth) {
    std::set<std::string> shown;
    for (int i = 0; i < 40; ++i) {
        Boss* boss = Boss::create(80, 8, 4, {600, 1200});
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->number, 80);
        EXPECT_EQ(boss->maxHp, 3000 * 80 + 10000);
        const std::string& key = boss->getTexture()->getKey();
        const auto at = key.rfind("boss_");
        ASSERT_NE(at, std::string::npos) << key;
        // The number starts five characters on, after "boss_", and stoi stops at the first
        // character that is not a digit, so a file extension does no harm.
        const int picture = std::stoi(key.substr(at + 5));
        EXPECT_GE(picture, 1);
        EXPECT_LE(picture, Boss::kLastPicture);
        shown.insert(key);
    }
    // Forty even draws from fifty pictures would show about 28 different ones, so more than five
    // leaves ample room for chance and still catches a picture that is fixed by the boss number.
    EXPECT_GT(shown.size(), 5u);  // drawn afresh for every boss
    EXPECT_EQ(Boss::create(0, 1, 0, {0, 0}), nullptr);  // there is no boss 0
}

TEST_F(BossTest, RadiiComeFromThePictureAtScaleOneAndIgnoreALaterScale) {
    Boss* boss = bossAt(5, 2, 0, {621, 1104});
    ASSERT_NE(boss, nullptr);
    // For the 240 pixel picture the contact radius, used against the ship, is about 104.3, and the
    // body radius, used against weapons, is 120.
    EXPECT_FLOAT_EQ(boss->contactRadius, kPicture / 2.3f);
    EXPECT_FLOAT_EQ(boss->bodyRadius, kPicture * 0.5f);
    boss->setScale(2.0f);
    EXPECT_FLOAT_EQ(boss->contactRadius, kPicture / 2.3f);
    EXPECT_FLOAT_EQ(boss->bodyRadius, kPicture * 0.5f);

    // A ship just outside the reach of scale 1, well inside the picture at scale 2, is safe.
    const float outside = boss->contactRadius + battle->frame.shipHitRadius + 2 * battle->frame.shipOuterRadius + 1;
    placeShip({621, 1104 - outside});
    battle->moveBoss(0);
    EXPECT_FALSE(battle->run.isOver);
    // Silence shows that the ship was not even grazed, which the run still going on would not
    // prove.
    EXPECT_EQ(audio().count(Kind::PlayEffect, "whistle.wav"), 0u);
}

TEST_F(BossTest, HealthBarSitsAboveThePictureAndEmptiesTowardsItsLeftEnd) {
    Boss* boss = bossAt(5, 2, 1, {621, 1104});
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(boss->hpBar && boss->hpBarBg);
    EXPECT_EQ(boss->hpBarBg->getParent(), boss);
    EXPECT_EQ(boss->hpBar->getParent(), boss);
    // Anchored at the left end, so that scaling the bar in x draws its right end in and leaves the
    // left end in place.
    EXPECT_EQ(boss->hpBarBg->getAnchorPoint(), eng::Vec2(0, 0.5f));
    const float frameWidth = boss->hpBarBg->getContentSize().width;
    // Bar positions are in the boss's own picture coordinates: centred on x = 120 and 30 pixels
    // above the top edge, at y = 270. The fill starts 4 pixels inside the frame and is drawn over
    // it.
    EXPECT_FLOAT_EQ(boss->hpBarBg->getPositionX(), kPicture * 0.5f - frameWidth * 0.5f);
    EXPECT_FLOAT_EQ(boss->hpBarBg->getPositionY(), kPicture + 30);
    EXPECT_FLOAT_EQ(boss->hpBar->getPositionX(), boss->hpBarBg->getPositionX() + 4);
    EXPECT_EQ(boss->hpBar->getLocalZOrder(), 2);
    EXPECT_EQ(boss->hpBarBg->getLocalZOrder(), 1);

    // Boss 5 of class 1 has 150 health, so 30 damage leaves 120 and a fill of 120 / 150 = 0.8. The
    // next blow is larger than what is left and must stop at 0, or the fill would get a negative
    // scale and flip over.
    boss->Damaged(30);
    EXPECT_EQ(boss->hp, 120);
    EXPECT_FLOAT_EQ(boss->hpBar->getScaleX(), 0.8f);
    boss->Damaged(500);
    EXPECT_EQ(boss->hp, 0);  // never below 0
    EXPECT_FLOAT_EQ(boss->hpBar->getScaleX(), 0.0f);
}

// Looks only: wherever the boss drifts, its health bar is drawn inside the field, and a hit makes
// it flash for a few frames. Its own place, health and the bar's fill are left as they are.
TEST_F(BossTest, TheHealthBarIsDrawnInsideTheFieldAndAHitFlashesTheBoss) {
    eng::NullRenderer renderer;
    // The bar is shifted and the flash is tinted while drawing, so the scene has to be visited
    // before either can be read. The null renderer lets that happen without a screen.
    auto draw = [&] { battle->visit(renderer, eng::AffineTransform::identity()); };
    // The bar's position is relative to the boss, so its rectangle is carried through the node's
    // world transform before it is compared with the edges of the field.
    auto frameOnScreen = [](const Boss* boss) {
        const eng::Size size = boss->hpBarBg->getContentSize();
        return boss->hpBarBg->getNodeToWorldTransform().applyToRect(eng::Rect(0, 0, size.width, size.height));
    };
    struct Case {
        const char* where;
        eng::Vec2 at;
    };
    for (const Case& c : {Case{"off the right edge", {1200, 1104}}, Case{"off the left edge", {30, 900}},
                          Case{"under the top wall", {621, 2050}}, Case{"in the corner", {1230, 2100}}}) {
        SCOPED_TRACE(c.where);
        Boss* boss = bossAt(5, 2, 1, c.at);
        ASSERT_NE(boss, nullptr);
        draw();
        eng::Rect seen = frameOnScreen(boss);
        EXPECT_GE(seen.getMinX(), 0.0f);
        EXPECT_LE(seen.getMaxX(), 1242.0f);
        EXPECT_LE(seen.getMaxY(), 2008.0f);
        EXPECT_EQ(boss->getPosition(), c.at) << "the boss itself stays where it is";
        // The fill has to shift together with its frame, keeping the same 4 pixel inset, or the
        // two would come apart at the edges.
        EXPECT_FLOAT_EQ(boss->hpBar->getPositionX(), boss->hpBarBg->getPositionX() + 4);
        restart();
    }

    Boss* boss = bossAt(5, 2, 1, {621, 1104});
    ASSERT_NE(boss, nullptr);
    draw();
    EXPECT_FLOAT_EQ(boss->hpBarBg->getPositionX(), kPicture * 0.5f - boss->hpBarBg->getContentSize().width * 0.5f)
        << "a boss on the field keeps its bar in its own place";
    EXPECT_FLOAT_EQ(boss->hpBarBg->getPositionY(), kPicture + 30);
    EXPECT_EQ(boss->getColor(), eng::Color3B(255, 255, 255));
    boss->Damaged(10);
    draw();
    // White has a green of 255, so a value under 200 means that the tint is plainly there. Five
    // frames later it must be white again, with the lost health still lost.
    EXPECT_LT(boss->getColor().g, 200) << "the hit shows";
    EXPECT_EQ(boss->hp, 140);
    stepFrames(5);
    draw();
    EXPECT_EQ(boss->getColor(), eng::Color3B(255, 255, 255)) << "and is gone a moment later";
}

// ---------------------------------------------------------------- motion

TEST_F(BossTest, ChasersHeadForTheShipStandInStealthAndBackAwayFromAShipTheyCannotHurt) {
    struct Case {
        const char* what;
        int moveType;
        bool stealth, superShield, machineGun;
        float speed;
        bool awayUp;  // the vertical course is mirrored: the boss rises while the ship is below
    };
    const Case cases[] = {
        {"chase at 3", 0, false, false, false, 3, false},
        {"chase at 2", 4, false, false, false, 2, false},
        {"chase at 1", 5, false, false, false, 1, false},
        {"chase at 4", 8, false, false, false, 4, false},
        {"stealth stops it dead", 0, true, false, false, 0, false},
        {"a super shield turns it away", 8, false, true, false, 4, true},
        {"the turret turns it away", 4, false, false, true, 2, true},
    };
    const eng::Vec2 start(321, 1404);  // up and to the left of the ship
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes all three flags, so none carries over from the row before and no
        // restart is needed.
        battle->run.isStealth = c.stealth;
        battle->ship->superShieldOn = c.superShield;
        battle->ship->machineGunMode = c.machineGun;
        Boss* boss = bossAt(9, c.moveType, 0, start);
        ASSERT_NE(boss, nullptr);
        boss->move();
        // From the start the ship lies 300 right and 600 down, so atan2 gives about -1.107 and the
        // heading is +0.176 turns: a positive heading points down. With the sign flipped the boss
        // still closes in across but rises instead of sinking.
        const float toShip = static_cast<float>(-std::atan2(kShip.y - start.y, kShip.x - start.x) / kTwoPi);
        EXPECT_FLOAT_EQ(boss->speed, c.speed);
        EXPECT_NEAR(boss->heading, c.awayUp ? -toShip : toShip, 1e-6);
        // A step covers exactly speed pixels along the heading, hence none at all when stealth has
        // set the speed to 0.
        EXPECT_NEAR((boss->position - start).length(), c.speed, 1e-3);
        if (c.speed > 0) {
            EXPECT_GT(boss->position.x, start.x);  // always towards the ship across
            if (c.awayUp)
                EXPECT_GT(boss->position.y, start.y);
            else
                EXPECT_LT(boss->position.y, start.y);
        }
        EXPECT_EQ(boss->getPosition(), boss->position);
        EXPECT_EQ(boss->moveCount, 1);
        battle->field.remove(battle->field.bosses, boss);
    }
}

TEST_F(BossTest, WanderersPickANewWayOnlyEverySoManySteps) {
    struct Case {
        int moveType;
        int every;
        float speed;
    };
    const Case cases[] = {{1, 70, 3}, {7, 70, 2}, {3, 100, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveType);
        Boss* boss = bossAt(9, c.moveType, 0, {621, 1104});
        ASSERT_NE(boss, nullptr);
        // Lies outside the range of headings, so the course picked on the first step counts as
        // new.
        float last = 99;
        // Runs long enough for three picks: with a period of 70 the steps are 0 to 140 and a new
        // course comes at 0, 70 and 140. In between, the heading must stay exactly equal, not just
        // close.
        for (int step = 0; step < 2 * c.every + 1; ++step) {
            boss->move();
            EXPECT_FLOAT_EQ(boss->speed, c.speed);
            EXPECT_GE(boss->heading, -0.5f);
            EXPECT_LE(boss->heading, 0.5f);
            if (step % c.every == 0)
                EXPECT_NE(boss->heading, last) << step;
            else
                EXPECT_EQ(boss->heading, last) << step;
            last = boss->heading;
        }
        battle->field.remove(battle->field.bosses, boss);
    }
}

TEST_F(BossTest, JumpersTeleportOnTheirOwnBeat) {
    struct Case {
        int moveType;
        std::vector<int> jumps;  // the steps (moveCount before the step) on which it jumps
    };
    const Case cases[] = {{3, {100, 400}}, {9, {0, 100, 200, 300, 400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveType);
        Boss* boss = bossAt(9, c.moveType, 0, {621, 1500});
        ASSERT_NE(boss, nullptr);
        std::vector<int> jumps;
        // Calling move directly keeps the boss pass from setting moveCount back at an edge, so the
        // step number here equals moveCount and the beats can be written down as plain steps.
        for (int step = 0; step <= 450; ++step) {
            const eng::Vec2 before = boss->position;
            boss->move();
            // A normal step is no longer than speed, so a longer one must be a teleport. The 0.01
            // allows for rounding in the length.
            if ((boss->position - before).length() > boss->speed + 0.01f) jumps.push_back(step);
        }
        EXPECT_EQ(jumps, c.jumps);
        battle->field.remove(battle->field.bosses, boss);
    }
}

// Many other tests rely on this: they use move type 2 to hold a boss in place, so that whatever
// changes comes from the boss pass.
TEST_F(BossTest, StandingBossNeverMoves) {
    Boss* boss = bossAt(2, 2, 0, {621, 1504});
    ASSERT_NE(boss, nullptr);
    for (int i = 0; i < 200; ++i) boss->move();
    EXPECT_EQ(boss->position, eng::Vec2(621, 1504));
    EXPECT_EQ(boss->speed, 0);
}

TEST_F(BossTest, SweeperTurnsAtItsTwoEdges) {
    Boss* boss = bossAt(15, 6, 0, {621, 1604});
    ASSERT_NE(boss, nullptr);
    std::vector<float> turns;
    float lowest = 10000, highest = -10000;
    // The edges at 300 and 942 are each 321 pixels from the start, or 107 steps of 3, and a full
    // crossing takes 214. Turns therefore come at the first step and near steps 108, 322 and 536,
    // so 600 steps show at least three.
    for (int i = 0; i < 600; ++i) {
        const float before = boss->heading;
        boss->move();
        if (boss->heading != before) turns.push_back(boss->heading);
        lowest = std::min(lowest, boss->getPositionX());
        highest = std::max(highest, boss->getPositionX());
        EXPECT_FLOAT_EQ(boss->speed, 3);
        EXPECT_FLOAT_EQ(boss->position.y, 1604);  // it sweeps level
    }
    ASSERT_GE(turns.size(), 3u);
    // Half a turn is left and a full turn is right. The first entry is not an edge but the step in
    // which the boss takes up its course.
    EXPECT_FLOAT_EQ(turns[0], 0.5f);  // left first
    EXPECT_FLOAT_EQ(turns[1], 1.0f);
    EXPECT_FLOAT_EQ(turns[2], 0.5f);
    // The edge is noticed after it has been crossed, so the boss may overshoot by one step of 3
    // pixels; the 0.01 is for rounding.
    EXPECT_GE(lowest, 300 - 3.01f);
    EXPECT_LE(highest, 942 + 3.01f);
}

TEST_F(BossTest, TeleportNeverLandsWithinFiveHundredPixelsOfTheShip) {
    // One ship in the middle and two on opposite corners of the landing area. Around the middle
    // one the forbidden circle spans x from 121 to 1121, so at the ship's own height just two
    // strips about 20 pixels wide are left.
    const eng::Vec2 ships[] = {{621, 1104}, {100, 200}, {1141, 2007}};
    for (eng::Vec2 ship : ships) {
        placeShip(ship);
        Boss* boss = bossAt(9, 9, 0, ship);
        ASSERT_NE(boss, nullptr);
        for (int i = 0; i < 3000; ++i) {
            boss->Teleport();
            const eng::Vec2 p = boss->position;
            // Assertions rather than expectations, so that a broken rule stops the test at once
            // and does not report thousands of landings.
            ASSERT_GE(p.distance(ship), Boss::kKeepAway) << p.x << "," << p.y;
            ASSERT_GE(p.x, 100);
            ASSERT_LE(p.x, 1141);
            ASSERT_GE(p.y, 200);
            ASSERT_LE(p.y, 2007);
            ASSERT_EQ(p.x, std::floor(p.x));
        }
        battle->field.remove(battle->field.bosses, boss);
    }
}

TEST_F(BossTest, SmogSlowsEverySecondStepByItsLevel) {
    struct Case {
        int level;
        // At level 10 the divisor is 1.5 × 3 = 4.5, so the slow step is 0.667 pixels; at level 20
        // it is 2 × 3 = 6, so 0.5. Even at level 0 the slow step is a third of the full one.
        float slowStep;  // 3 / ((1 + 0.05 L) × 3)
    };
    const Case cases[] = {{0, 1.0f}, {10, 3.0f / 4.5f}, {20, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        battle->arsenal.slowActive = true;
        battle->record.itemLevel[11] = c.level;
        Boss* boss = bossAt(9, 0, 0, {621, 1904});  // straight above the ship
        ASSERT_NE(boss, nullptr);
        std::vector<float> steps;
        // With the ship directly below, the whole step is vertical and the drop in y is its
        // length. Steps with an even moveCount are slowed and odd ones keep the full 3, so at
        // level 0 the boss averages 2 pixels a step.
        for (int i = 0; i < 4; ++i) {
            const float y = boss->position.y;
            boss->move();
            steps.push_back(y - boss->position.y);
        }
        EXPECT_NEAR(steps[0], c.slowStep, 1e-4);
        EXPECT_NEAR(steps[1], 3, 1e-4);
        EXPECT_NEAR(steps[2], c.slowStep, 1e-4);
        EXPECT_NEAR(steps[3], 3, 1e-4);
        // Four steps have been made, so the next is an even one and would be slow under smog. A
        // full 3 pixels shows that the flag is looked at on each step and leaves nothing behind.
        battle->arsenal.slowActive = false;
        const float y = boss->position.y;
        boss->move();
        EXPECT_NEAR(y - boss->position.y, 3, 1e-4);
        battle->field.remove(battle->field.bosses, boss);
    }
}

// ---------------------------------------------------------------- the scene's boss pass

TEST_F(BossTest, PassKeepsThePictureOnTheFieldAndRestartsTheWandering) {
    struct Case {
        eng::Vec2 at;
        eng::Vec2 drawn;
    };
    // The picture is held to x from 50 to 1192 and y from 200 to 2008. The last row is out on both
    // axes and must be corrected on both.
    const Case cases[] = {
        {{1300, 1104}, {1192, 1104}}, {{10, 1104}, {50, 1104}}, {{621, 100}, {621, 200}},
        {{621, 2100}, {621, 2008}},   {{1300, 2100}, {1192, 2008}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        Boss* boss = bossAt(9, 2, 0, c.at);  // standing, so only the pass moves the picture
        ASSERT_NE(boss, nullptr);
        boss->moveCount = 37;
        battle->moveBoss(0);
        EXPECT_EQ(boss->getPosition(), c.drawn);
        EXPECT_EQ(boss->position, c.at);  // the boss itself is not corrected
        // A wanderer picks its course when moveCount is a multiple of its period, so going back to
        // 0 makes it choose a new way on its next step and not keep pushing at the edge.
        EXPECT_EQ(boss->moveCount, 0);
        battle->field.remove(battle->field.bosses, boss);
    }
    Boss* inside = bossAt(9, 2, 0, {621, 1604});
    inside->moveCount = 37;
    battle->moveBoss(0);
    // Inside the field the pass just makes the usual step, which adds one to the count.
    EXPECT_EQ(inside->moveCount, 38);
}

TEST_F(BossTest, RammingKillsGrazesOrIsTakenByTheShield) {
    struct Case {
        const char* what;
        float gap;  // distance from the ship's centre, in reaches: 0 = on the core
        bool stealth, immortal, moving, machineGun;
        bool dies, whistles;
    };
    const Case cases[] = {
        {"on the core", 0, false, false, true, false, true, false},
        {"graze", 1, false, false, true, false, false, true},
        {"stealth", 0, true, false, true, false, false, false},
        {"immortal", 0, false, true, true, false, false, false},
        {"frozen boss", 0, false, false, false, false, false, false},
        {"turret", 0, false, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A death ends the run and leaves events and sounds behind, so each row needs its own
        // battle.
        restart();
        battle->run.isStealth = c.stealth;
        battle->run.isImmortal = c.immortal;
        battle->ship->machineGunMode = c.machineGun;
        // Made just to read the contact radius of boss 9; it is not put on the field and so cannot
        // ram anything.
        Boss* probe = Boss::create(9, 2, 0, {0, 0});
        ASSERT_NE(probe, nullptr);
        // Outside the core, inside the graze circle.
        const float core = battle->frame.shipHitRadius + probe->contactRadius;
        const float outer = 2 * battle->frame.shipOuterRadius + probe->contactRadius;
        // Makes sure that there is a ring between the two reaches, or the graze row would have no
        // place to stand.
        ASSERT_LT(core + 1, outer);
        // A gap of 0 puts the boss on the ship; another value puts it halfway between the deadly
        // reach and the graze reach.
        const float d = c.gap == 0 ? 0 : (core + outer) / 2;
        Boss* boss = bossAt(9, 2, 0, {kShip.x, kShip.y + d});
        // A boss that has been stopped does no harm even when it lies right on the ship.
        if (!c.moving) boss->Stop();
        battle->moveBoss(0);
        EXPECT_EQ(battle->run.isOver, c.dies);
        EXPECT_EQ(GameEvents::count(GameEvents::kGameOver), c.dies ? 1 : 0);
        if (c.dies) {
            EXPECT_EQ(StoredKeys::read(StoredKeys::kGameOver), 1);
        }
        EXPECT_EQ(audio().count(Kind::PlayEffect, "whistle.wav"), c.whistles ? 1u : 0u);
        // The flag stays up after a graze and holds back the next whistle, as the test after this
        // one shows over many frames.
        EXPECT_EQ(battle->run.avoidCooling, c.whistles);
    }
}

TEST_F(BossTest, AGrazeIsCheeredOncePerHalfSecond) {
    Boss* probe = Boss::create(9, 2, 0, {0, 0});
    const float core = battle->frame.shipHitRadius + probe->contactRadius;
    const float outer = 2 * battle->frame.shipOuterRadius + probe->contactRadius;
    bossAt(9, 2, 0, {kShip.x, kShip.y + (core + outer) / 2});
    // Half a second is 30 frames. The first pass whistles and the other 28 must be silent; three
    // more frames go just past the half second, with a little slack for where the wait begins.
    fightFrames(29);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "whistle.wav"), 1u);
    fightFrames(3);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "whistle.wav"), 2u);
}

TEST_F(BossTest, ShieldTakesTheBlowAndTheShipLives) {
    battle->ship->setShield();
    ASSERT_TRUE(battle->ship->shieldOn);
    ASSERT_NE(battle->ship->getChildByTag(Ship::kShieldTag), nullptr);
    bossAt(9, 2, 0, kShip);
    battle->moveBoss(0);
    // The shield's blow leaves the ship immortal. Without that the boss, still lying on the ship,
    // would kill it on the next pass.
    EXPECT_TRUE(battle->run.isImmortal);
    EXPECT_FALSE(battle->run.isOver);
}

TEST_F(BossTest, OnlyTheFirstOverlappingWeaponCountsInAFrame) {
    struct Case {
        const char* what;
        float firstDistance;  // from the boss; the second weapon always overlaps
        int damage;
    };
    // The weapon's reach is the body radius plus its own, 120 + 10 = 130, so 400 is well clear.
    // When both overlap the loss is 10, neither 35 nor the stronger 25: order in the list decides.
    const Case cases[] = {
        {"both overlap: the first in the list", 0, 10},
        {"the first misses: the second", 400, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boss* boss = bossAt(9, 2, 0, {621, 1604});
        Energy* first = weaponAt(1, {621 + c.firstDistance, 1604}, 10, 10);
        Energy* second = weaponAt(1, {621, 1604}, 10, 25);
        const int before = boss->hp;
        battle->moveBoss(0);
        EXPECT_EQ(boss->hp, before - c.damage);
        battle->moveBoss(0);  // and again on every frame of overlap
        EXPECT_EQ(boss->hp, before - 2 * c.damage);
        battle->field.remove(battle->field.energies, first);
        battle->field.remove(battle->field.energies, second);
        battle->field.remove(battle->field.bosses, boss);
    }
}

TEST_F(BossTest, WeaponsReachTheBodyCircleOrTheSwipersPicture) {
    Boss* boss = bossAt(9, 2, 0, {621, 1604});
    // The reach is 120 + 10 = 130 pixels. A weapon at 129 takes its 7 health and one at exactly
    // 130 takes nothing, so the comparison is a strict one.
    const float reach = boss->bodyRadius + 10;
    Energy* near = weaponAt(1, {621 + reach - 1, 1604}, 10, 7);
    battle->moveBoss(0);
    EXPECT_EQ(boss->hp, boss->maxHp - 7);
    near->setPosition(621 + reach, 1604);  // exactly touching is a miss
    battle->moveBoss(0);
    EXPECT_EQ(boss->hp, boss->maxHp - 7);
    battle->field.remove(battle->field.energies, near);

    // The swiper's picture must cover the boss's centre; its radius does not count.
    Energy* swiper = weaponAt(6, {621, 1604}, 0, 50);
    // The picture covers 10 pixels above and below its centre. Moved up by 30 it no longer covers
    // the boss's centre, and the radius of 500, which would be a hit for another weapon, must
    // change nothing.
    swiper->setContentSize({100, 20});
    battle->moveBoss(0);
    EXPECT_EQ(boss->hp, boss->maxHp - 57);
    swiper->setPosition(621, 1604 + 30);
    swiper->radius = 500;
    battle->moveBoss(0);
    EXPECT_EQ(boss->hp, boss->maxHp - 57);
}

TEST_F(BossTest, MinesAndBodiesBurstOnABossWithoutHarmingIt) {
    struct Case {
        int kind, blast;
    };
    // Each pair is the kind laid down and the kind of the blast that takes its place.
    const Case cases[] = {{101, 102}, {12, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        restart();
        Boss* boss = bossAt(9, 2, 0, {621, 1604});
        // Held by a reference, because the pass takes it off the field and its parent is looked at
        // afterwards.
        eng::RefPtr<Energy> mine = weaponAt(c.kind, {621, 1604}, 10, 999);
        Energy* behind = weaponAt(1, {621, 1604}, 10, 5);  // after the mine: not tested this frame
        battle->moveBoss(0);
        EXPECT_EQ(boss->hp, boss->maxHp);
        EXPECT_EQ(mine->getParent(), nullptr);
        // The two left are the new blast and the weapon behind it: the mine has gone from the list
        // as well as from the scene.
        ASSERT_EQ(battle->field.energies.size(), 2u);
        int blasts = 0;
        for (const auto& e : battle->field.energies)
            if (e->type == c.blast) {
                ++blasts;
                EXPECT_EQ(e->getPosition(), eng::Vec2(621, 1604));
                EXPECT_EQ(e->getLocalZOrder(), 70);
            }
        EXPECT_EQ(blasts, 1);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "landmine_fire.wav"), 1u);
        // The weapon behind is still in place and the boss is unhurt, so the mine used up the one
        // hit that a boss can take in a frame.
        EXPECT_EQ(behind->getParent(), battle);
    }
}

// ---------------------------------------------------------------- death and reward

TEST_F(BossTest, AFallenBossLeavesTheFieldWithItsDebrisAndTheFightEndsAFrameLater) {
    Boss* boss = bossAt(9, 2, 3, {621, 1604});
    eng::RefPtr<Boss> held = boss;
    weaponAt(1, {621, 1604}, 10, 1000000);
    battle->moveBoss(0);
    // The pass that fells the boss empties the list but does not yet declare the fight won; the
    // next pass, finding no boss, does. Code that waits for bossKilled must expect this frame in
    // between, although the kBossKilled event has already been raised.
    EXPECT_FALSE(battle->run.bossKilled);
    EXPECT_TRUE(battle->field.bosses.empty());
    EXPECT_EQ(held->getParent(), nullptr);
    int debris = 0;
    // The debris is in none of the field's lists that are used here, so it is found among the
    // scene's children by the name of its texture. No engine frame has run since the kill, so it
    // still has its starting scale of 0 and opacity of 250.
    for (eng::Node* child : battle->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        if (sprite && sprite->getTexture() && sprite->getTexture()->getKey().find("boss_split") != std::string::npos) {
            ++debris;
            EXPECT_EQ(sprite->getPosition(), eng::Vec2(621, 1604));
            EXPECT_EQ(sprite->getScale(), 0);
            EXPECT_EQ(sprite->getOpacity(), 250);
        }
    }
    EXPECT_EQ(debris, 1);
    EXPECT_EQ(GameEvents::count(GameEvents::kBossKilled), 1);
    battle->moveBoss(0);
    EXPECT_TRUE(battle->run.bossKilled);
}

TEST_F(BossTest, KillPaysByClassOnlyForABossNumberNotBeatenBefore) {
    struct Case {
        const char* what;
        int hpClass, bossNumber, record;
        int coins;        // coin items on the field once the shower is over
        int counted;      // of them, placed as counted items
        bool paid;
        const char* sound;  // the kill's own sound
    };
    // The reward depends on the boss number being higher than the record: 3 beats 2, while 8
    // against 8 does not count. Class 0 then drops 3 + 30 = 33 coins and class 2 drops 6 + 10 =
    // 16.
    const Case cases[] = {
        {"class 0 pays n + 30 counted coins", 0, 3, 2, 33, 33, true, "boss_die.mp3"},
        {"class 2 pays n + 10 coins", 2, 6, 0, 16, 0, true, nullptr},
        {"class 3 pays nothing more", 3, 48, 10, 0, 0, true, nullptr},
        {"class 4 pays nothing more", 4, 51, 50, 0, 0, true, nullptr},
        {"beaten in an earlier run", 0, 8, 9, 0, 0, false, nullptr},
        {"beaten just last time", 2, 8, 8, 0, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // Puts a known 1 into the save, different from the boss numbers in the table, so that a
        // record left unwritten can be told from one that was written.
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateBoss, 1));
        battle->setUp.bossNumber = c.bossNumber;
        battle->record.bossRecord = c.record;
        Boss* boss = bossAt(c.bossNumber, 2, c.hpClass, {621, 1604});
        battle->KillBoss(boss, boss->position);
        // Coins fall 0.05 s apart, so the longest shower of 33 takes under two seconds and five
        // are plenty.
        stepSeconds(5);
        EXPECT_EQ(static_cast<int>(battle->field.items.size()), c.coins);
        EXPECT_EQ(itemsOfKind(1), c.coins);
        EXPECT_EQ(battle->run.itemCount, c.counted);
        EXPECT_EQ(battle->run.newBossRecord, c.paid);
        EXPECT_EQ(battle->record.bossRecord, c.paid ? c.bossNumber : c.record);
        EXPECT_EQ(storedBossRecord(), c.paid ? c.bossNumber : 1);  // nothing written for an old boss
        EXPECT_EQ(GameEvents::count(GameEvents::kBossRewardPaid), c.paid ? 1 : 0);
        // The sound comes with one coin in three, rounded up: 33 coins give 11, 16 give 6 and none
        // give 0.
        EXPECT_EQ(audio().count(Kind::PlayEffect, "coin.wav"), static_cast<std::size_t>((c.coins + 2) / 3));
        if (c.sound) {
            EXPECT_EQ(audio().count(Kind::PlayEffect, c.sound), 1u);
        }
        for (const auto& item : battle->field.items) {
            EXPECT_EQ(item->getLocalZOrder(), 103);
            // Coins land at least 75 pixels from the sides and 250 from the top and bottom. The
            // lower limit is included and the upper one is not.
            EXPECT_GE(item->getPositionX(), 75);
            EXPECT_LT(item->getPositionX(), 1242 - 75);
            EXPECT_GE(item->getPositionY(), 250);
            EXPECT_LT(item->getPositionY(), 2208 - 250);
        }
    }
}

TEST_F(BossTest, CoinsOfAShowerComeOneEveryThreeFrames) {
    battle->setUp.bossNumber = 3;
    Boss* boss = bossAt(3, 2, 0, {621, 1604});
    battle->KillBoss(boss, boss->position);
    std::vector<std::size_t> counts;
    // Ten rounds bring the count from 2 to 11, well short of the 33 coins that boss 3 pays, so the
    // shower is still running at the end.
    for (int i = 0; i < 10; ++i) {
        stepFrames(3);
        counts.push_back(battle->field.items.size());
    }
    // 0.05 s apart: at 60 frames a second, three frames apart.
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], i + 2) << i;  // the first at once
}

TEST_F(BossTest, SplittingBossIsInertWhileItShrinks) {
    battle->setUp.bossNumber = 5;
    battle->record.bossRecord = 10;  // nothing to pay: the split alone is watched
    // A chaser of move type 8 is used, so that standing still during the split means something.
    // Its 150 health is exactly the power of the weapon, which brings it to 0 with one hit.
    Boss* boss = bossAt(5, 8, 1, {621, 1604});
    eng::RefPtr<Boss> parent = boss;
    Energy* weapon = weaponAt(1, boss->position, 10, 150);
    battle->moveBoss(0);
    EXPECT_TRUE(parent->GetSplitState());
    EXPECT_EQ(parent->hp, 0);
    EXPECT_EQ(battle->field.bosses.size(), 1u);
    EXPECT_EQ(GameEvents::count(GameEvents::kBossSplit), 1);
    // A split is not a kill: the boss stays in the list, so the fight goes on and nothing is paid.
    EXPECT_EQ(GameEvents::count(GameEvents::kBossKilled), 0);

    // It neither moves nor rams the ship, and more fire starts no second split; the fight is
    // not won meanwhile.
    const eng::Vec2 where = parent->position;
    placeShip(where);
    weapon->setPosition(where);
    // Stops just short of the second in which the split completes. The scale lies between 1 and
    // 0.9 at this point, which shows that the shrinking is still going on.
    fightFrames(58);
    EXPECT_EQ(parent->position, where);
    EXPECT_FALSE(battle->run.isOver);
    EXPECT_FALSE(battle->run.bossKilled);
    EXPECT_EQ(GameEvents::count(GameEvents::kBossSplit), 1);
    EXPECT_EQ(parent->getParent(), battle);
    EXPECT_LT(parent->getScale(), 1.0f);
    EXPECT_GT(parent->getScale(), 0.9f);
}

TEST_F(BossTest, SplitBearsTwoCopiesAtFullHealthAndLeaves) {
    battle->setUp.bossNumber = 5;
    battle->record.bossRecord = 10;
    Boss* boss = bossAt(5, 2, 1, {621, 1604});
    eng::RefPtr<Boss> parent = boss;
    Energy* weapon = weaponAt(1, {621, 1604}, 10, 150);
    battle->moveBoss(0);
    // The weapon has to go before the copies are born. It would hit them where they appear, and
    // their 150 health is just what it takes.
    battle->field.remove(battle->field.energies, weapon);
    stepSeconds(1.0);

    EXPECT_EQ(parent->getParent(), nullptr);
    EXPECT_FALSE(listed(battle->field.bosses, parent.get()));
    ASSERT_EQ(battle->field.bosses.size(), 2u);
    for (const auto& copy : battle->field.bosses) {
        EXPECT_FLOAT_EQ(copy->getScale(), 0.9f);
        EXPECT_EQ(copy->hp, 150);
        EXPECT_EQ(copy->maxHp, 150);
        EXPECT_EQ(copy->number, 5);
        EXPECT_EQ(copy->moveType, 2);
        EXPECT_EQ(copy->hpClass, 1);
        EXPECT_EQ(copy->position, eng::Vec2(621, 1604));
        // The contact radius follows the copy's scale, 104.3 × 0.9 or about 93.9, while the body
        // radius stays at 120: a copy is easier to dodge but as easy to hit as its parent.
        EXPECT_FLOAT_EQ(copy->contactRadius, kPicture / 2.3f * 0.9f);
        EXPECT_FLOAT_EQ(copy->bodyRadius, kPicture * 0.5f);
        EXPECT_EQ(copy->getParent(), battle);
        EXPECT_EQ(copy->getLocalZOrder(), 100);
        EXPECT_FALSE(copy->GetSplitState());
    }
    // Just the two copies are counted; the boss laid down by bossAt raised no such event.
    EXPECT_EQ(GameEvents::count(GameEvents::kBossCreated), 2);
}

TEST_F(BossTest, ASplitStoppedByTheFieldsClearingBearsNothing) {
    Boss* boss = bossAt(5, 2, 1, {621, 1604});
    // The reference keeps the parent alive through the clearing, so the missing copies cannot be
    // put down to its having been destroyed.
    eng::RefPtr<Boss> parent = boss;
    Energy* weapon = weaponAt(1, {621, 1604}, 10, 150);
    battle->moveBoss(0);
    battle->field.remove(battle->field.energies, weapon);
    // Half a second in, about halfway through the split. The two seconds after the clearing are
    // long enough for a birth that was still pending to show itself.
    stepFrames(30);
    battle->removeAllBullet();
    stepSeconds(2);
    EXPECT_TRUE(battle->field.bosses.empty());
    EXPECT_EQ(GameEvents::count(GameEvents::kBossCreated), 0);
}

TEST_F(BossTest, SplittingBossesEndAsManyCopiesAsTheirScaleAllowsAndAFirstKillPaysEach) {
    struct Case {
        float scale;
        int splits;  // generations that split
    };
    // Each generation is 0.9 times the size of the last. From 1.0 the seventh is 0.531 and still
    // splits, while the eighth is 0.478 and dies; from 1.3 the tenth is 0.504 and splits, and the
    // eleventh is 0.453. So the limit lies between 0.478 and 0.504.
    const Case cases[] = {{1.0f, 7}, {1.2f, 9}, {1.3f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        restart();
        // Puts the ship far from the standing boss and its copies, so that none of them rams it
        // during the long fight.
        placeShip({100, 200});
        battle->setUp.bossNumber = 5;
        battle->record.bossRecord = 4;
        Boss* boss = bossAt(5, 2, 1, {621, 1604});
        boss->setScale(c.scale);
        // One weapon over the whole field hurts every boss on every frame.
        weaponAt(1, {621, 1604}, 5000, 1000);
        int frames = 0;
        // The limit of 20 seconds keeps a fight that never ends from hanging the test. Each
        // generation takes about a second to split, so even ten fit in easily.
        while (!battle->run.bossKilled && frames < 60 * 20) {
            fightFrames(1);
            ++frames;
        }
        EXPECT_TRUE(battle->run.bossKilled);
        // Seven generations of splits end in 2^7 = 128 copies. That takes 127 splits, which bear
        // 254 bosses, and 128 of these are left to be killed.
        const int copies = 1 << c.splits;
        EXPECT_EQ(GameEvents::count(GameEvents::kBossSplit), copies - 1);
        EXPECT_EQ(GameEvents::count(GameEvents::kBossCreated), 2 * (copies - 1));
        EXPECT_EQ(GameEvents::count(GameEvents::kBossKilled), copies);
        // Each of the last copies reports a reward, though the first kill already makes the record
        // equal to the boss's number.
        EXPECT_EQ(GameEvents::count(GameEvents::kBossRewardPaid), copies);
        // Each copy of the last generation drops a coin with a chance of one in seven.
        const int coins = itemsOfKind(1);
        // Wide limits, because the drops are random: of 128 copies about 18 leave a coin, and from
        // 7 to 56 are accepted.
        EXPECT_GT(coins, copies / 7 / 3);
        EXPECT_LT(coins, copies / 7 * 3 + 3);
        // Here each coin sounds, unlike in a shower, where one in three does.
        EXPECT_EQ(audio().count(Kind::PlayEffect, "coin.wav"), static_cast<std::size_t>(coins));
        EXPECT_EQ(battle->record.bossRecord, 5);
    }
}

TEST_F(BossTest, CheckBossOpensTheDoorOnceTheLastBossIsGone) {
    Boss* boss = bossAt(9, 2, 3, {621, 1604});
    // An interval of 0 runs the check on each engine frame. It is scheduled under a name because
    // it has to take itself off the schedule once the door is open.
    battle->schedule([this](float dt) { battle->CheckBoss(dt); }, 0.0f, "CheckBoss");
    fightFrames(5);
    EXPECT_FALSE(battle->run.topDoorOpen);
    EXPECT_TRUE(battle->isScheduled("CheckBoss"));
    // The boss is taken out of the list without being killed, so an empty list is enough to open
    // the door.
    battle->field.remove(battle->field.bosses, boss);
    fightFrames(3);
    EXPECT_TRUE(battle->run.topDoorOpen);
    EXPECT_FALSE(battle->isScheduled("CheckBoss"));
    EXPECT_EQ(GameEvents::count(GameEvents::kTopDoorOpened), 1);
}

// ---------------------------------------------------------------- a whole fight

// The hardest fight with everything bought: the ship's weapons, mines, bodies, swipers and fires
// hit the boss while bullets, blasts and coins come and go, and the boss pass, the collision pass
// and the weapons remove objects from the lists they walk. Run under the sanitizers, nothing may
// be touched after it has left.
class BossFightRun : public test::TestWorld {
protected:
    // The save is filled before a battle is entered, because the battle takes its stage, ship and
    // item levels from there. The test checks some of them after entering, so that it cannot
    // quietly run with an ordinary ship.
    void SetUp() override {
        TestWorld::SetUp();
        ASSERT_TRUE(SaveDatabase::createDefaults());
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCharacter, 5, 5, 5, 1, 1, 1, 1));
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateUpgrade, 1, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
                                        20, 20, 20, 20, 20, 20, 20, 20));
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, 400, 400));
    }

    // Weapons of every kind that meets a boss, laid on each boss still fighting.
    static void strike(GameScene* battle, int round) {
        // Walks its own copy of the list, which also holds a reference to each boss, so that
        // nothing done to the field on the way can upset the loop.
        std::vector<eng::RefPtr<Boss>> targets(battle->field.bosses.begin(), battle->field.bosses.end());
        const int kinds[] = {101, 12, 6, 14, 1};
        for (const auto& boss : targets) {
            if (boss->GetSplitState()) continue;
            // The kind goes by the round and not by the boss, so five rounds lay down all five
            // kinds.
            const int kind = kinds[round % 5];
            Energy* weapon = Energy::create(kind, battle);
            if (!weapon) continue;
            weapon->setPosition(boss->position);
            weapon->radius = 20;
            // Kind 14 gets a fortieth of the boss's full health, so that even a very strong boss
            // is worn down within the rounds allowed; the others have a fixed 500.
            weapon->power = kind == 14 ? boss->maxHp / 40 : 500;
            battle->field.add(battle->field.energies, weapon, 70);
        }
    }

    // A finger that circles round the lower field, a frame per move.
    void circle(int frames, int phase) {
        const eng::Vec2 centre(621, 700);
        touchBegan(centre);
        stepFrames(1);
        for (int i = 0; i < frames; ++i) {
            // At 0.2 radians a frame a lap takes about 31 frames. The caller raises the phase by
            // the frames already run, so the next call goes on from the angle where the last one
            // stopped.
            const double a = (phase + i) * 0.2;
            touchMoved(centre +
                       eng::Vec2(static_cast<float>(200 * std::cos(a)), static_cast<float>(120 * std::sin(a))));
            stepFrames(1);
        }
        touchEnded(centre);
        stepFrames(1);
    }

    // Up through the open door: first over the centre line, then up.
    void leaveThroughTheDoor(GameScene* battle) {
        const eng::Vec2 from(621, 600);
        touchBegan(from);
        stepFrames(1);
        // The ship moves dragRatio times as far as the finger, so the distance to the centre line
        // is divided by it to find how far the finger has to go.
        const float across = (621 - battle->ship->getPositionX()) / battle->drag.dragRatio;
        touchMoved(from + eng::Vec2(across, 0));
        stepFrames(1);
        // Touch points are measured from where the finger went down, so the steps add up to at
        // most 1500 pixels. The loop ends as soon as the ship is leaving.
        for (int i = 1; i <= 10 && !battle->run.isExiting; ++i) {
            touchMoved(from + eng::Vec2(across, 150.0f * static_cast<float>(i)));
            stepFrames(1);
        }
        touchEnded(from);
        stepFrames(1);
    }
};

TEST_F(BossFightRun, FullyEquippedShipFightsTheLastRowWithoutTouchingAnythingRemoved) {
    struct Case {
        const char* what;
        bool immortal;  // the ship survives every blow, so the fight runs to its end
    };
    const Case cases[] = {{"to the door", true}, {"to the end", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Director::instance().reset();  // what the last fight does as it goes is not counted
        GameEvents::clear();
        // Written again for each case, because winning the first one moves the player on to the
        // next stage.
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, 400, 400));
        // The reference keeps this battle alive after the next one has taken its place on the
        // screen, so its results can still be read at the end.
        eng::RefPtr<GameScene> battle = test::enterBattle();
        ASSERT_TRUE(battle);
        ASSERT_EQ(battle->setUp.bossNumber, 80);
        ASSERT_EQ(battle->ship->front, 5);
        ASSERT_EQ(battle->record.itemLevel[19], 20);
        // Two and a half seconds let the opening finish. The assertion makes sure of it, since the
        // changes to the run below are meant for a fight that has begun.
        stepFrames(150);
        ASSERT_FALSE(battle->run.notStarted);
        battle->run.isImmortal = c.immortal;
        battle->run.timeLeft = 4;  // the clock runs out early: the door waits for the boss

        // A round takes 20 frames with the touch and its release, so forty rounds are a little
        // over 13 seconds of play.
        for (int round = 0; round < 40 && !battle->run.isOver; ++round) {
            strike(battle.get(), round);
            circle(18, round * 18);
            if (battle->run.topDoorOpen) leaveThroughTheDoor(battle.get());
        }
        stepSeconds(3);  // the field clears, the next battle slides in or the end layer shows

        EXPECT_GE(GameEvents::count(GameEvents::kBossCreated), 1);
        if (c.immortal) {
            EXPECT_EQ(GameEvents::count(GameEvents::kBossKilled), 1);
            EXPECT_EQ(GameEvents::count(GameEvents::kStageCleared), 1);
            EXPECT_TRUE(battle->run.bossKilled);
            // The running battle is now another scene than the one held above, and its stage shows
            // that the victory was carried over.
            GameScene* next = test::runningBattle();
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->record.nowStage, 401);
        } else {
            // It dies, or it wins and leaves; never both.
            EXPECT_LE(GameEvents::count(GameEvents::kGameOver) + GameEvents::count(GameEvents::kStageCleared), 1);
        }
    }
}

}  // namespace
