#include "arsenal/Energy.h"

#include "arsenal/EnergyKind.h"
#include "arsenal/ItemKind.h"
#include "battle/BattleParts.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Ease.h"
#include "engine/FadeOut.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Repeat.h"
#include "engine/RepeatForever.h"
#include "engine/RotateBy.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Where a kind's power comes from: a fixed number, the level of one of the item kinds, or the
// stage (the storm grows with the stage, not with an upgrade).
constexpr int kFixed = 0;
constexpr int kStage = -1;

// power = factor · (source + addend), the source being the item level named (L4 = the big missile's level),
// the stage, or nothing.
struct KindRow {
    int kind;
    const char* picture;
    int source;  // item kind whose level grows the power, kFixed or kStage
    int factor;
    int addend;
};

constexpr KindRow kKinds[] = {
    // kind, picture, source, factor, addend
    {EnergyKind::kBigMissile, "item_1.png", ItemKind::kBigMissile, 10, 8},  // the charged big missile: 10·L4 + 80
    {EnergyKind::kBombBlast, "item_2_1.png", ItemKind::kSkullBomb, 2, 15},  // the skull bomb's blast
    {EnergyKind::kSpreadMissile, "item_3.png", ItemKind::kSpread, 5, 10},  // a spread missile: 5·L8 + 50
    {EnergyKind::kKnifeShield, "item_4_1.png", ItemKind::kKnifeShield, 1, 8},  // the knife shield
    {EnergyKind::kShieldBurst, "item_6_bomb_1.png", ItemKind::kShield, 2, 15},  // the burst of a broken shield
    {EnergyKind::kSwiper, "swiper_head.png", ItemKind::kSwiper, 2, 4},  // the swiper
    {EnergyKind::kTurretMissile, "turret_missile.png", ItemKind::kTurret, 1, 8},  // a turret missile
    {EnergyKind::kPacman, "packman_2.png", ItemKind::kPacman, 1, 10},  // the pac-man
    {EnergyKind::kFire, "fire_1.png", ItemKind::kFire, 1, 8},  // a flame of the fire stream
    {EnergyKind::kEmp, "emp.png", kFixed, 1, 15},  // the EMP ring
    {EnergyKind::kDartBurst, "item_13_1.png", ItemKind::kSpread, 2, 10},  // the burst at the end of a multishot dart
    {EnergyKind::kFlyingBody, "body_small.png", ItemKind::kCallZelbrin, 2, 10},  // an assistant's small body
    {EnergyKind::kBodyBlast, "bomb_1.png", ItemKind::kCallZelbrin, 2, 4},  // its blast
    {EnergyKind::kBossFire, "fire_1.png", kFixed, 1, 8},  // a flame that burns through a boss fight
    {EnergyKind::kStorm, "storm.png", kStage, 1, 50},  // the storm: stage + 50
    {EnergyKind::kMine, "mine.png", kFixed, 1, 20},  // a mine
    {EnergyKind::kMineBlast, "mine_bomb.png", kFixed, 1, 8},  // its blast
    {EnergyKind::kHeadMissileBase + 1, "missile_1_1.png", kFixed, 1, 10},  // the head part's missiles, by level
    {EnergyKind::kHeadMissileBase + 2, "missile_2_1.png", kFixed, 1, 15},
    {EnergyKind::kHeadMissileBase + 3, "missile_3_0.png", kFixed, 1, 20},
    {EnergyKind::kHeadMissileBase + 4, "missile_4_1.png", kFixed, 1, 25},
    {EnergyKind::kHeadMissileBase + 5, "missile_5_1.png", kFixed, 1, 30},
    {EnergyKind::kHeadMissileBase + 6, "missile_6_1.png", kFixed, 1, 35},  // the iron frame's head
    // the bursts of the body part's guided bodies, by level
    {EnergyKind::kBodyBurstBase + 1, "body_bomb_1.png", kFixed, 1, 5},
    {EnergyKind::kBodyBurstBase + 2, "body_bomb_2.png", kFixed, 1, 7},
    {EnergyKind::kBodyBurstBase + 3, "body_bomb_3.png", kFixed, 1, 10},
    {EnergyKind::kBodyBurstBase + 4, "body_bomb_4.png", kFixed, 1, 13},
    {EnergyKind::kBodyBurstBase + 5, "body_bomb_5.png", kFixed, 1, 17},
    {EnergyKind::kBodyBurstBase + 6, "body_bomb_6.png", kFixed, 1, 20},  // the iron frame's body
    {EnergyKind::kBackFireBase + 1, "back_fire.png", kFixed, 1, 8},  // the booster's fire, by level
    {EnergyKind::kBackFireBase + 2, "back_fire.png", kFixed, 1, 8},
    {EnergyKind::kBackFireBase + 3, "back_fire.png", kFixed, 1, 8},
    {EnergyKind::kBackFireBase + 4, "back_fire.png", kFixed, 1, 8},
    {EnergyKind::kBackFireBase + 5, "back_fire.png", kFixed, 1, 8},
    {EnergyKind::kBoostedBackFire, "back_fire.png", kFixed, 1, 8},  // the boosted fire
};

// The booster's fire by level: its tint, how far it swells and how long it takes to die away.
struct BackFireRow {
    eng::Color3B tint;
    float swell;
    float fade;  // seconds; the boosted fire's grows with its level
};

constexpr BackFireRow kBackFire[] = {
    {{125, 160, 175}, 0.4f, 0.3f},  // 3001
    {{55, 160, 175}, 0.4f, 0.4f},   // 3002
    {{40, 70, 100}, 0.4f, 0.5f},    // 3003
    {{0, 230, 175}, 0.4f, 0.6f},    // 3004
    {{255, 73, 100}, 0.4f, 0.7f},   // 3005
    {{255, 73, 100}, 0.6f, 1.5f},   // 3006: (1 + 0.03·L) · 1.5 s
};

const KindRow* rowOf(int kind) {
    for (const KindRow& row : kKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

int levelOf(const SaveRecord* record, int item) { return record ? record->itemLevel[item] : 0; }

// Three breaths between two sizes, `seconds` each way.
eng::ActionInterval* pulse(float big, float small, float seconds) {
    auto* breath = eng::Sequence::create(eng::ScaleTo::create(seconds, big), eng::ScaleTo::create(seconds, small));
    return eng::Repeat::create(breath, 3);
}

eng::Animate* flipBook(const std::vector<std::string>& files, float seconds, unsigned loops = 1) {
    return eng::Animate::create(eng::Animation::createWithFiles(files, seconds, loops));
}

// A turn to an angle counted in whole turns, so that "to −1800°" spins five times instead of
// standing still as an angle equal to where it started.
eng::RotateBy* spin(float seconds, float from, float to) { return eng::RotateBy::create(seconds, to - from); }

float grownBy(int level) { return static_cast<float>(1 + 0.05 * level); }

}  // namespace

// ---------------------------------------------------------------- creation

Energy* Energy::create(int kind, const BattleParts* battle) {
    return battle ? create(kind, &battle->record, &battle->arsenal) : create(kind, nullptr, nullptr);
}

Energy* Energy::create(int kind, const SaveRecord* record, const ArsenalState* arsenal) {
    const KindRow* row = rowOf(kind);
    if (!row) {
        ENG_LOG("Energy: there is no weapon of kind %d", kind);
        return nullptr;
    }
    int source = 0;
    if (row->source == kStage)
        source = record ? record->nowStage : 0;
    else if (row->source != kFixed)
        source = levelOf(record, row->source);
    const int power = row->factor * (source + row->addend);

    auto* energy = new Energy();
    if (!energy->initWithFile(row->picture, kind, power, record, arsenal)) {
        energy->release();
        return nullptr;
    }
    energy->autorelease();
    return energy;
}

bool Energy::initWithFile(const std::string& file, int kind, int power, const SaveRecord* record,
                          const ArsenalState* arsenal) {
    if (!eng::Sprite::initWithFile(file)) return false;
    type = kind;
    this->power = power;
    const eng::Size size = getContentSize();
    radius = std::min(size.width, size.height) / 2;

    auto finish = [this] { return eng::CallFunc::create([this] { changeBombState(); }); };
    auto fire = [] { return eng::RepeatForever::create(flipBook({"fire_1.png", "fire_2.png"}, 0.2f)); };

    switch (kind) {
    case EnergyKind::kBigMissile: {  // the big missile swells to its size as it leaves the ship
        const int level = levelOf(record, ItemKind::kBigMissile);
        setScale(0);
        runAction(eng::ScaleTo::create(0.2f, grownBy(level)));
        radius = static_cast<float>(radius * (1 + 0.05 * level));
        break;
    }
    case EnergyKind::kBombBlast: {  // the skull bomb breathes three times and is gone
        const int level = levelOf(record, ItemKind::kSkullBomb);
        setScale(0);
        runAction(eng::Sequence::create(pulse(grownBy(level), static_cast<float>(0.8 + 0.05 * level), 0.4f), finish()));
        radius = static_cast<float>(radius * (1 + 0.05 * level));
        break;
    }
    case EnergyKind::kSpreadMissile: {
        const int level = levelOf(record, ItemKind::kSpread);
        setScale(0);
        runAction(eng::ScaleTo::create(0.1f, grownBy(level)));
        radius = static_cast<float>(radius * (1 + 0.05 * level));
        break;
    }
    case EnergyKind::kKnifeShield:
        openKnifeShield(levelOf(record, ItemKind::kKnifeShield));
        break;
    case EnergyKind::kShieldBurst: {  // the broken shield bursts out at full size, flickering as it breathes
        const int level = levelOf(record, ItemKind::kShield);
        runAction(eng::Sequence::create(pulse(grownBy(level), static_cast<float>(0.8 + 0.05 * level), 0.4f), finish()));
        runAction(eng::RepeatForever::create(
            flipBook({"item_6_bomb_2.png", "item_6_bomb_3.png", "item_6_bomb_1.png"}, 0.3f)));
        radius = static_cast<float>(radius * (1 + 0.05 * level));
        break;
    }
    case EnergyKind::kPacman: {  // the pac-man munches for its time, and makes noise all the while
        const unsigned bites = static_cast<unsigned>(levelOf(record, ItemKind::kPacman) + 40);
        runAction(eng::Sequence::create(flipBook({"packman_1.png", "packman_2.png"}, 0.1f, bites), finish(),
                                        eng::CallFunc::create([this] { endPacmanSound(); })));
        startPacmanSound(0);
        schedule([this](float dt) { startPacmanSound(dt); }, 0.4f, "startPacmanSound");
        break;
    }
    case EnergyKind::kFire:
    case EnergyKind::kBossFire:  // a flame flickers up; the fire stream's burns out, the boss fight's never does
        setScale(0, 0);
        runAction(eng::ScaleTo::create(0.2f, 1));
        runAction(fire());
        if (kind == EnergyKind::kFire) runAction(eng::Sequence::create(eng::DelayTime::create(4.5f), finish()));
        break;
    case EnergyKind::kEmp:  // the EMP ring spreads and fades in half a second
        setScale(0);
        runAction(eng::Sequence::create(eng::Spawn::create(eng::ScaleTo::create(0.5f, 1), eng::FadeOut::create(0.5f)),
                                        finish()));
        break;
    case EnergyKind::kDartBurst:
    case EnergyKind::kMineBlast:
    case EnergyKind::kBodyBurstBase + 1:
    case EnergyKind::kBodyBurstBase + 2:
    case EnergyKind::kBodyBurstBase + 3:
    case EnergyKind::kBodyBurstBase + 4:
    case EnergyKind::kBodyBurstBase + 5:
    case EnergyKind::kBodyBurstBase + 6:  // blasts breathe three times and are gone
        if (kind == EnergyKind::kMineBlast) setScale(0);
        runAction(eng::Sequence::create(pulse(1, 0.8f, 0.3f), finish()));
        break;
    case EnergyKind::kBodyBlast:  // the small body's blast: a flash, then the explosion's pictures once
        setScale(0);
        runAction(eng::Sequence::create(
            eng::ScaleTo::create(0.1f, 1.5f),
            flipBook({"bomb_2.png", "bomb_3.png", "bomb_4.png", "bomb_5.png", "bomb_6.png"}, 0.1f), finish()));
        radius = radius * 1.5f;
        break;
    case EnergyKind::kStorm:
        runAction(eng::Sequence::create(eng::DelayTime::create(3.0f), finish()));
        break;
    case EnergyKind::kMine:
        setScale(0);
        runAction(eng::ScaleTo::create(0.2f, 1));
        break;
    case EnergyKind::kHeadMissileBase + 1:
    case EnergyKind::kHeadMissileBase + 2: {  // the head's missiles fade as they fly, and the fade is their life
        setScale(kind == EnergyKind::kHeadMissileBase + 1 ? 0.3f : 0.4f);
        const float life = kind == EnergyKind::kHeadMissileBase + 1 ? 0.5f : 0.6f;
        runAction(eng::Sequence::create(eng::FadeOut::create(life), finish()));
        break;
    }
    case EnergyKind::kHeadMissileBase + 3:  // fades from sight in 0.7 s, but flies on and hits until its flicker ends
        setScale(0.6f);
        runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeOut::create(0.7f),
                               flipBook({"missile_3_1.png", "missile_3_0.png"}, 0.05f, 100)),
            finish()));
        break;
    case EnergyKind::kHeadMissileBase + 4:
    case EnergyKind::kHeadMissileBase + 5:
    case EnergyKind::kHeadMissileBase + 6: {  // the stars spin five times as they fade
        const float seconds = kind == EnergyKind::kHeadMissileBase + 4 ? 0.8f : 0.9f;
        setScale(kind == EnergyKind::kHeadMissileBase + 4 ? 0.7f : 0.8f);
        runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeOut::create(seconds), eng::RotateBy::create(seconds, 1800)), finish()));
        break;
    }
    case EnergyKind::kBackFireBase + 1:
    case EnergyKind::kBackFireBase + 2:
    case EnergyKind::kBackFireBase + 3:
    case EnergyKind::kBackFireBase + 4:
    case EnergyKind::kBackFireBase + 5:
    case EnergyKind::kBoostedBackFire:
        openBackFire(kind, levelOf(record, arsenal && arsenal->allBoost ? ItemKind::kAllBoost : ItemKind::kBackBoost));
        break;
    default:  // the swiper, the turret's missiles and the flying bodies: they fly until they leave the screen
        break;
    }
    return true;
}

void Energy::openKnifeShield(int level) {
    // The ring of knives flies out, spins up, whirs for longer the stronger it is, and winds
    // down; the inner ring spins faster than the outer one.
    const float whirl = static_cast<float>(1 + 0.2 * level);
    const float outerWhirl = static_cast<float>(whirl * -1440.0);
    setScale(0);
    runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1),
                                    eng::Ease::easeOut(spin(2.0f, 0, -1800), 0.6f),
                                    spin(whirl, -1800, outerWhirl),
                                    eng::Ease::easeIn(spin(2.0f, outerWhirl, -1800), 0.6f)));

    if (eng::Sprite* inner = eng::Sprite::create("item_4_2.png")) {
        const eng::Size size = getContentSize();
        const float innerWhirl = static_cast<float>(whirl * -1800.0);
        inner->setPosition(size.width / 2, size.height / 2);
        inner->setScale(0);
        addChild(inner, 2);
        inner->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1),
                                               eng::Ease::easeOut(spin(2.0f, 0, -2160), 0.6f),
                                               spin(whirl, -2160, innerWhirl), eng::DelayTime::create(0.4f),
                                               eng::CallFunc::create([this] { endKnifeSound(); }),
                                               eng::Ease::easeIn(spin(2.0f, innerWhirl, -2160), 0.6f)));
    }

    eng::AudioEngine::instance().playEffect("knife_1.wav");
    schedule([this](float dt) { startKnifeSound(dt); }, 0.4f, "startKnifeSound");
    runAction(eng::Sequence::create(eng::DelayTime::create(static_cast<float>(5.4 + 0.2 * level)),
                                    eng::CallFunc::create([this] { changeBombState(); })));
}

void Energy::openBackFire(int kind, int level) {
    const BackFireRow& row = kBackFire[kind - EnergyKind::kBackFireBase - 1];
    const float fade = kind == EnergyKind::kBoostedBackFire ? static_cast<float>((1 + 0.03 * level) * 1.5) : row.fade;
    setColor(row.tint);
    setScale(0);
    runAction(eng::Sequence::create(eng::DelayTime::create(0.03f), eng::ScaleTo::create(0.03f, row.swell),
                                    eng::ScaleTo::create(fade, 0),
                                    eng::CallFunc::create([this] { changeBombState(); })));
}

// ---------------------------------------------------------------- launch

void Energy::initState(eng::Vec2 position, float angle, float speed, eng::Vec2 delta) {
    this->angle = angle;
    this->speed = speed;
    this->delta = delta;
    setPosition(position);
    setRotation(angle);
}

void Energy::initState(eng::Vec2 position) { setPosition(position); }

// ---------------------------------------------------------------- sounds

void Energy::startKnifeSound(float) { eng::AudioEngine::instance().playEffect("knife_2.wav"); }

void Energy::endKnifeSound() {
    unschedule("startKnifeSound");
    eng::AudioEngine::instance().playEffect("knife_3.wav");
}

void Energy::startPacmanSound(float) {
    static constexpr const char* kMunches[] = {"pacman_1.wav", "pacman_2.wav", "pacman_3.wav"};
    eng::AudioEngine::instance().playEffect(kMunches[eng::arc4random() % 3]);
}

void Energy::endPacmanSound() { unschedule("startPacmanSound"); }

// Out of line, so that the class's type information lives in this one file.
Energy::~Energy() = default;
