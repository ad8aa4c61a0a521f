#include "arsenal/Energy.h"

#include "arsenal/ItemKind.h"
#include "battle/GameScene.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "support/BattleField.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

constexpr int kNever = -1;  // the object has no timer of its own

class EnergyTest : public test::BattleField {
protected:
    // A weapon object of a kind, on the field where the test wants it.
    Energy* fielded(int kind, eng::Vec2 at = {600, 1000}) {
        Energy* energy = Energy::create(kind, battle);
        if (!energy) return nullptr;
        energy->initState(at);
        battle->field.add(battle->field.energies, energy, 0);
        return energy;
    }

    // Frames until the object raises its finished flag, counted from the first frame after it was
    // made; kNever when it has not after `limit` frames.
    int framesToFinish(Energy* energy, int limit = 1300) {
        for (int n = 1; n <= limit; ++n) {
            stepFrames(1);
            if (energy->getDeleteState()) return n;
        }
        return kNever;
    }

    static bool shows(const eng::Sprite* sprite, const std::string& picture) {
        if (!sprite || !sprite->getTexture()) return false;
        const std::string& key = sprite->getTexture()->getKey();
        return key.size() >= picture.size() && key.compare(key.size() - picture.size(), picture.size(), picture) == 0;
    }

    static float baseRadius(const Energy* energy) {
        const eng::Size size = energy->getContentSize();
        return std::min(size.width, size.height) / 2;
    }

    // Item kind k at level k: every level that grows a kind is different from the others.
    void levelEveryItemByItsKind() {
        for (int k = 1; k <= ItemKind::kCount; ++k) battle->record.itemLevel[k] = k;
    }
};

// ---------------------------------------------------------------- the kind table

struct KindCase {
    int kind;
    const char* picture;
    int power0, powerL;      // with every item at level 0; with item k at level k (stage 7)
    float radius0, radiusL;  // the radius over half the picture's smaller side, likewise
    int life0, lifeL;        // frames until it finishes by itself, likewise; kNever without a timer
};

// L3 = 3, L4 = 4, … under "L". Lifetimes in frames of 1/60 s.
const KindCase kKindCases[] = {
    // kind  picture                power0 powerL radius0 radiusL life0   lifeL
    {1,    "item_1.png",            80,  120,  1.0f, 1.2f,  kNever, kNever},
    {2,    "item_2_1.png",          30,  36,   1.0f, 1.15f, 144,    144},
    {3,    "item_3.png",            50,  90,   1.0f, 1.4f,  kNever, kNever},
    {4,    "item_4_1.png",          8,   21,   1.0f, 1.0f,  324,    480},
    {5,    "item_6_bomb_1.png",     30,  40,   1.0f, 1.25f, 144,    144},
    {6,    "swiper_head.png",       8,   36,   1.0f, 1.0f,  kNever, kNever},
    {7,    "turret_missile.png",    8,   17,   1.0f, 1.0f,  kNever, kNever},
    {8,    "packman_2.png",         10,  17,   1.0f, 1.0f,  480,    564},
    {9,    "fire_1.png",            8,   18,   1.0f, 1.0f,  270,    270},
    {10,   "emp.png",               15,  15,   1.0f, 1.0f,  30,     30},
    {11,   "item_13_1.png",         20,  36,   1.0f, 1.0f,  108,    108},
    {12,   "body_small.png",        20,  44,   1.0f, 1.0f,  kNever, kNever},
    {13,   "bomb_1.png",            8,   32,   1.5f, 1.5f,  36,     36},
    {14,   "fire_1.png",            8,   8,    1.0f, 1.0f,  kNever, kNever},
    {100,  "storm.png",             51,  57,   1.0f, 1.0f,  180,    180},
    {101,  "mine.png",              20,  20,   1.0f, 1.0f,  kNever, kNever},
    {102,  "mine_bomb.png",         8,   8,    1.0f, 1.0f,  108,    108},
    {1001, "missile_1_1.png",       10,  10,   1.0f, 1.0f,  30,     30},
    {1002, "missile_2_1.png",       15,  15,   1.0f, 1.0f,  36,     36},
    {1003, "missile_3_0.png",       20,  20,   1.0f, 1.0f,  600,    600},
    {1004, "missile_4_1.png",       25,  25,   1.0f, 1.0f,  48,     48},
    {1005, "missile_5_1.png",       30,  30,   1.0f, 1.0f,  54,     54},
    {1006, "missile_6_1.png",       35,  35,   1.0f, 1.0f,  54,     54},
    {2101, "body_bomb_1.png",       5,   5,    1.0f, 1.0f,  108,    108},
    {2102, "body_bomb_2.png",       7,   7,    1.0f, 1.0f,  108,    108},
    {2103, "body_bomb_3.png",       10,  10,   1.0f, 1.0f,  108,    108},
    {2104, "body_bomb_4.png",       13,  13,   1.0f, 1.0f,  108,    108},
    {2105, "body_bomb_5.png",       17,  17,   1.0f, 1.0f,  108,    108},
    {2106, "body_bomb_6.png",       20,  20,   1.0f, 1.0f,  108,    108},
    {3001, "back_fire.png",         8,   8,    1.0f, 1.0f,  22,     22},
    {3002, "back_fire.png",         8,   8,    1.0f, 1.0f,  28,     28},
    {3003, "back_fire.png",         8,   8,    1.0f, 1.0f,  34,     34},
    {3004, "back_fire.png",         8,   8,    1.0f, 1.0f,  40,     40},
    {3005, "back_fire.png",         8,   8,    1.0f, 1.0f,  46,     46},
    {3006, "back_fire.png",         8,   8,    1.0f, 1.0f,  94,     143},
};

TEST_F(EnergyTest, EveryKindHasItsPicturePowerRadiusAndLifetime) {
    for (bool levelled : {false, true}) {
        for (const KindCase& c : kKindCases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << (levelled ? " levelled" : " at level 0"));
            battle->record.itemLevel.fill(0);
            battle->record.nowStage = 1;
            if (levelled) {
                levelEveryItemByItsKind();
                battle->record.nowStage = 7;
            }
            Energy* energy = fielded(c.kind);
            ASSERT_NE(energy, nullptr);
            eng::RefPtr<Energy> watched = energy;
            EXPECT_EQ(energy->getType(), c.kind);
            EXPECT_TRUE(shows(energy, c.picture));
            EXPECT_EQ(energy->power, levelled ? c.powerL : c.power0);
            EXPECT_FLOAT_EQ(energy->radius, baseRadius(energy) * (levelled ? c.radiusL : c.radius0));
            EXPECT_FALSE(energy->getDeleteState());
            EXPECT_EQ(framesToFinish(energy), levelled ? c.lifeL : c.life0);
            battle->field.remove(battle->field.energies, energy);
        }
    }
}

// ---------------------------------------------------------------- openings

TEST_F(EnergyTest, OpeningsGrowFromWhereEachKindStarts) {
    struct Case {
        int kind;
        float scaleAtOnce;  // as made
        int frames;         // then, this many frames later …
        float scaleThen;    // … it is this large
    };
    // Item k at level k: the big missile reaches 1.2, the skull bomb 1.15, the spread missile
    // 1.4 and the broken shield's burst 1.25.
    const Case cases[] = {
        {1, 0, 12, 1.2f},      {2, 0, 24, 1.15f},   {3, 0, 6, 1.4f},     {5, 1, 24, 1.25f},
        {9, 0, 12, 1},         {14, 0, 12, 1},      {10, 0, 30, 1},      {11, 1, 18, 1},
        {13, 0, 6, 1.5f},      {101, 0, 12, 1},     {102, 0, 18, 1},     {2101, 1, 18, 1},
        {1001, 0.3f, 20, 0.3f}, {1002, 0.4f, 20, 0.4f}, {1003, 0.6f, 20, 0.6f}, {1004, 0.7f, 20, 0.7f},
        {1005, 0.8f, 20, 0.8f}, {1006, 0.8f, 20, 0.8f}, {3001, 0, 4, 0.4f},  {3006, 0, 4, 0.6f},
        {4, 0, 12, 1},         {6, 1, 20, 1},       {7, 1, 20, 1},       {12, 1, 20, 1},
    };
    levelEveryItemByItsKind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Energy* energy = fielded(c.kind);
        ASSERT_NE(energy, nullptr);
        EXPECT_FLOAT_EQ(energy->getScaleX(), c.scaleAtOnce);
        EXPECT_FLOAT_EQ(energy->getScaleY(), c.scaleAtOnce);
        stepFrames(c.frames);
        EXPECT_NEAR(energy->getScaleX(), c.scaleThen, 1e-5);
        battle->field.remove(battle->field.energies, energy);
    }
}

TEST_F(EnergyTest, Missile1003VanishesEarlyButFliesAndHitsUntilItsFlickerEnds) {
    Energy* missile = fielded(1003);
    const float radius = missile->radius;
    stepFrames(42);  // 0.7 s
    EXPECT_EQ(missile->getOpacity(), 0);
    EXPECT_FALSE(missile->getDeleteState());
    EXPECT_FLOAT_EQ(missile->radius, radius);
    // Its two pictures still take turns, three frames each, unseen.
    const bool first = shows(missile, "missile_3_1.png");
    stepFrames(3);
    EXPECT_NE(shows(missile, "missile_3_1.png"), first);
    stepFrames(600 - 45 - 1);
    EXPECT_FALSE(missile->getDeleteState());
    stepFrames(1);
    EXPECT_TRUE(missile->getDeleteState());
    EXPECT_FLOAT_EQ(missile->radius, radius);
}

TEST_F(EnergyTest, StarMissilesSpinFiveTimesAsTheyFade) {
    for (int kind : {1004, 1005, 1006}) {
        SCOPED_TRACE(kind);
        Energy* star = fielded(kind);
        star->initState({600, 1000}, 30, 20, {0, 1});
        while (!star->getDeleteState()) stepFrames(1);
        EXPECT_FLOAT_EQ(star->getRotation(), 30 + 1800);
        EXPECT_EQ(star->getOpacity(), 0);
    }
}

TEST_F(EnergyTest, FlamesFlickerAndOnlyTheFireStreamsBurnOut) {
    for (int kind : {9, 14}) {
        SCOPED_TRACE(kind);
        Energy* flame = fielded(kind);
        // Each picture stays 12 frames: looked at in the middle of each.
        std::vector<bool> firstPicture;
        stepFrames(6);
        for (int n = 0; n < 4; ++n) {
            firstPicture.push_back(shows(flame, "fire_1.png"));
            stepFrames(12);
        }
        EXPECT_EQ(firstPicture, (std::vector<bool>{true, false, true, false}));
        stepFrames(270 - 54);
        EXPECT_EQ(flame->getDeleteState(), kind == 9);
        stepFrames(60 * 60);
        EXPECT_EQ(flame->getDeleteState(), kind == 9);
    }
}

TEST_F(EnergyTest, BackFireIsTintedByTheBoosterLevel) {
    struct Case {
        int kind;
        eng::Color3B tint;
    };
    const Case cases[] = {{3001, {125, 160, 175}}, {3002, {55, 160, 175}}, {3003, {40, 70, 100}},
                          {3004, {0, 230, 175}},   {3005, {255, 73, 100}}, {3006, {255, 73, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Energy* fire = fielded(c.kind);
        EXPECT_EQ(fire->getColor(), c.tint);
    }
}

TEST_F(EnergyTest, BoostedBackFireLivesByTheAllPartsLevelOnlyWhileThatBoostRuns) {
    battle->record.itemLevel[18] = 10;  // (1 + 0.3) · 1.5 s = 117 frames of dying away
    battle->record.itemLevel[19] = 30;  // (1 + 0.9) · 1.5 s = 171 frames
    struct Case {
        bool allBoost;
        int life;
    };
    for (Case c : {Case{false, 4 + 117}, Case{true, 4 + 171}}) {
        SCOPED_TRACE(c.allBoost);
        battle->arsenal.allBoost = c.allBoost;
        Energy* fire = fielded(3006);
        battle->arsenal.allBoost = !c.allBoost;  // read once, when the fire is made
        EXPECT_EQ(framesToFinish(fire), c.life);
    }
}

// ---------------------------------------------------------------- sounds

TEST_F(EnergyTest, KnifeShieldWhirsUntilItWindsDownAndSpinsWholeTurns) {
    battle->record.itemLevel[13] = 5;  // d = 2 s of whirling; finished after 6.4 s
    Energy* knives = fielded(4);
    EXPECT_EQ(audio().files(Kind::PlayEffect), (std::vector<std::string>{"knife_1.wav"}));
    ASSERT_EQ(knives->getChildrenCount(), 1u);
    auto* inner = dynamic_cast<eng::Sprite*>(knives->getChildren().front());
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(shows(inner, "item_4_2.png"));
    EXPECT_EQ(inner->getLocalZOrder(), 2);
    EXPECT_EQ(inner->getPosition(), eng::Vec2(knives->getContentSize().width / 2, knives->getContentSize().height / 2));

    stepFrames(12 + 120);  // opened and spun up: five turns out, six inside
    EXPECT_FLOAT_EQ(knives->getRotation(), -1800);
    EXPECT_FLOAT_EQ(inner->getRotation(), -2160);
    stepFrames(120);  // whirled: d · 4 turns out, d · 5 inside
    EXPECT_FLOAT_EQ(knives->getRotation(), -2880);
    EXPECT_FLOAT_EQ(inner->getRotation(), -3600);

    // It whirs every 0.4 s until 0.4 s after the whirl, then rings once and falls silent.
    stepFrames(24);  // 4.6 s after it came
    EXPECT_EQ(audio().count(Kind::PlayEffect, "knife_2.wav"), 276u / 24);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "knife_3.wav"), 1u);
    stepFrames(383 - 276);
    EXPECT_FALSE(knives->getDeleteState());
    stepFrames(1);  // 5.4 + 0.2 · 5 s
    EXPECT_TRUE(knives->getDeleteState());
    stepFrames(12);  // the inner ring winds down last
    EXPECT_FLOAT_EQ(knives->getRotation(), -1800);
    EXPECT_FLOAT_EQ(inner->getRotation(), -2160);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "knife_2.wav"), 276u / 24);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "knife_3.wav"), 1u);
}

TEST_F(EnergyTest, PacmanMunchesEveryFourTenthsWithAnyOfItsSoundsUntilFull) {
    Energy* pacman = fielded(8);  // level 0: 40 bites of 0.2 s
    auto munches = [this] {
        std::size_t n = 0;
        for (const std::string& file : audio().files(Kind::PlayEffect)) {
            EXPECT_TRUE(file == "pacman_1.wav" || file == "pacman_2.wav" || file == "pacman_3.wav") << file;
            ++n;
        }
        return n;
    };
    EXPECT_EQ(munches(), 1u);  // one at once
    stepFrames(23);
    EXPECT_EQ(munches(), 1u);
    stepFrames(1);
    EXPECT_EQ(munches(), 2u);
    // The last bite ends the munching just before the munch that was due with it.
    stepFrames(480 - 24);
    EXPECT_TRUE(pacman->getDeleteState());
    EXPECT_EQ(munches(), 480u / 24);
    stepFrames(120);
    EXPECT_EQ(munches(), 480u / 24);
    // All three sounds turn up over a life.
    std::vector<std::string> heard = audio().files(Kind::PlayEffect);
    for (const char* file : {"pacman_1.wav", "pacman_2.wav", "pacman_3.wav"})
        EXPECT_NE(std::find(heard.begin(), heard.end(), file), heard.end()) << file;
}

// ---------------------------------------------------------------- creation and launch

TEST_F(EnergyTest, KindsOutsideTheTableAreRefusedWithALogLine) {
    for (int kind : {0, 15, 99, 103, 1000, 1007, 2100, 2107, 3000, 3007, -1}) {
        SCOPED_TRACE(kind);
        log().clear();
        EXPECT_EQ(Energy::create(kind, battle), nullptr);
        EXPECT_TRUE(log().contains("kind " + std::to_string(kind))) << kind;
    }
}

TEST_F(EnergyTest, LevelsCountAsZeroWithoutABattle) {
    Energy* missile = Energy::create(1, nullptr);
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->power, 80);
    EXPECT_FLOAT_EQ(missile->radius, baseRadius(missile));
    Energy* storm = Energy::create(100, nullptr);
    ASSERT_NE(storm, nullptr);
    EXPECT_EQ(storm->power, 50);
}

TEST_F(EnergyTest, LaunchSetsTheMotionAndTurnsThePictureOnce) {
    Energy* missile = fielded(1001, {10, 20});
    missile->initState({300, 400}, 45, 20, {0.6f, 0.8f});
    EXPECT_EQ(missile->getPosition(), eng::Vec2(300, 400));
    EXPECT_FLOAT_EQ(missile->getRotation(), 45);
    EXPECT_FLOAT_EQ(missile->angle, 45);
    EXPECT_FLOAT_EQ(missile->speed, 20);
    EXPECT_EQ(missile->GetDelta(), eng::Vec2(0.6f, 0.8f));
    // Placing it again moves it and leaves the motion alone.
    missile->initState({1, 2});
    EXPECT_EQ(missile->getPosition(), eng::Vec2(1, 2));
    EXPECT_FLOAT_EQ(missile->speed, 20);
    EXPECT_EQ(missile->GetDelta(), eng::Vec2(0.6f, 0.8f));
    EXPECT_FLOAT_EQ(missile->getRotation(), 45);
}

}  // namespace
