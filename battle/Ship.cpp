#include "battle/Ship.h"

#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/CallFunc.h"
#include "engine/Color3B.h"
#include "engine/DelayTime.h"
#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/MoveTo.h"
#include "engine/Random.h"
#include "engine/RemoveSelf.h"
#include "engine/RotateTo.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr eng::Color3B kChargeBlue{0, 148, 255};  // the glow and sparks before a missile salvo
constexpr int kSparkCount = 35;                   // sparks drawn into the glow, one every 0.02 s

std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

}  // namespace

// ---------------------------------------------------------------- creation

Ship* Ship::createAtPosition(const std::string& file, eng::Vec2 position) {
    auto* ship = new Ship();
    if (!ship->initWithFile(file, position)) {
        ship->release();
        return nullptr;
    }
    ship->autorelease();
    return ship;
}

bool Ship::initWithFile(const std::string& file, eng::Vec2 position) {
    if (!eng::Sprite::initWithFile(file)) return false;
    GetCharacterFromDB();
    shieldOn = false;
    machineGunMode = false;
    moveDivisor = 3.0f;

    eng::Size s = getContentSize() * kBattleScale;
    float m = std::min(s.width, s.height);
    hitRadius = m / 3;
    outerRadius = m * 0.5f;

    // The stealth fade dims the hull and its three parts each by itself; the shield, the turret
    // and the glow keep their full strength, so they do not take the hull's opacity.
    setCascadeOpacityEnabled(false);

    setPosition(position);
    setDestination(position);

    float w = getContentSize().width;
    float h = getContentSize().height;
    if (front != 0) {
        if (eng::Sprite* head = addPart(numbered("head_%d.png", front), {w * 0.5f, h + 25}, kHeadTag, 12))
            head->setAnchorPoint({0.5f, 1.0f});
    }
    if (middle != 0) addPart(numbered("body_%d.png", middle), {w * 0.5f, h * 0.5f + 10}, kBodyTag, 12);
    if (back != 0) addPart(numbered("booster_%d.png", back), {w * 0.5f, h * 0.5f - 110}, kBoosterTag, 10);
    return true;
}

void Ship::GetCharacterFromDB() {
    int id = 0;
    SaveDatabase::read(SaveStatements::kSelectCharacter, id, front, middle, back, skill1, skill2, skill3, skill4);
}

eng::Sprite* Ship::addPart(const std::string& file, eng::Vec2 at, int tag, int zOrder) {
    eng::Sprite* part = eng::Sprite::create(file);
    if (!part) return nullptr;  // the missing picture is logged; the ship flies without that part
    part->setPosition(at);
    addChild(part, zOrder, tag);
    return part;
}

// ---------------------------------------------------------------- motion

void Ship::setDestination(eng::Vec2 point) {
    destination = point;
    delta = (point - getPosition()) / moveDivisor;
}

void Ship::move() {
    ++moveCount;
    if (!machineGunMode) {
        // Arrived: a ship resting within a few pixels of the finger neither creeps nor turns.
        if (getPosition().distance(destination) < moveDivisor) return;
        setPosition(getPosition() + delta);
    }
    if (moveCount % 3 == 0 && delta.length() > 2) {
        // The nose points up at rotation 0 and the engine turns clockwise.
        double degrees = 90 - std::atan2(delta.y, delta.x) * 180 / 3.1415926535;
        runAction(eng::RotateTo::create(0.1f, static_cast<float>(degrees)));
    }
}

// ---------------------------------------------------------------- shields

void Ship::setShield() {
    if (getChildByTag(kShieldTag)) return;
    eng::Size size = getContentSize();
    eng::Sprite* shield = eng::Sprite::create("shield_1.png");
    if (!shield) return;  // logged; without its bubble the ship has no shield to break
    shieldOn = true;
    shield->setPosition(size.width * 0.5f, size.height * 0.5f);
    shield->setScale(0);
    addChild(shield, 1, kShieldTag);
    auto* shimmer = eng::Animation::createWithFiles({"shield_2.png", "shield_3.png", "shield_1.png"}, 0.1f, 500);
    shield->runAction(eng::Sequence::create(eng::Ease::backOut(eng::ScaleTo::create(0.3f, 4)),
                                            eng::Animate::create(shimmer)));
}

void Ship::unsetShield() {
    if (eng::Node* shield = getChildByTag(kShieldTag)) {
        shieldOn = false;
        removeChild(shield);
    }
}

// ---------------------------------------------------------------- the machine-gun turret

void Ship::setMachineGun() {
    if (machineGunMode) unsetMachineGun();
    // A turret deployed again while the old one packs away keeps the ship still: the old
    // retraction must not release it 1.2 s later.
    stopActionByTag(kMachineStateActionTag);
    machineGunMode = true;

    float w = getContentSize().width;
    float h = getContentSize().height;
    if (eng::Sprite* base = addPart("turret_part_0.png", {w * 0.5f, h * 0.5f}, kTurretBaseTag, 1)) {
        base->setScale(0);
        base->runAction(eng::Ease::backOut(eng::ScaleTo::create(0.3f, 4)));
    }
    if (eng::Sprite* barrel = addPart("turret_part_3.png", {w * 0.5f, h}, kTurretBarrelTag, 2)) {
        barrel->setAnchorPoint({0.5f, 0.0f});
        barrel->setScale(0.3f, 0.0f);
        barrel->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f),
                                                eng::Ease::backOut(eng::ScaleTo::create(0.2f, 1.2f, 4)),
                                                eng::Ease::backOut(eng::ScaleTo::create(0.3f, 4, 4))));
    }
    if (eng::Sprite* left = addPart("turret_part_1.png", {-10, 8}, kTurretLeftWingTag, 1)) {
        left->setFlippedX(true);
        left->setAnchorPoint({1.0f, 1.0f});
        left->setScale(0);
        left->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f),
                                              eng::Ease::backOut(eng::ScaleTo::create(0.4f, 4))));
    }
    if (eng::Sprite* right = addPart("turret_part_1.png", {w + 10, 8}, kTurretRightWingTag, 1)) {
        right->setAnchorPoint({0.0f, 1.0f});
        right->setScale(0);
        right->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f),
                                               eng::Ease::backOut(eng::ScaleTo::create(0.4f, 4))));
    }
    if (eng::Sprite* muzzle = addPart("shoter_1.png", {w * 0.5f, h * 4 + 50}, kTurretMuzzleTag, 3)) {
        muzzle->setScale(0);
        auto* flash = eng::Animation::createWithFiles({"shoter_2.png", "shoter_1.png"}, 0.05f, 100);
        muzzle->runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::ScaleTo::create(0.1f, 4),
                                                eng::Animate::create(flash)));
    }
}

void Ship::unsetMachineGun() {
    removeChildByTag(kTurretMuzzleTag);
    // Parts on their way out give up their tags, so that the tags always name the turret that is
    // deployed, also when a new one goes up before the old one has gone.
    for (int tag : {kTurretBarrelTag, kTurretLeftWingTag, kTurretRightWingTag}) {
        if (eng::Node* part = getChildByTag(tag)) {
            part->setTag(eng::Node::kInvalidTag);
            part->runAction(eng::Sequence::create(eng::Ease::backIn(eng::ScaleTo::create(0.6f, 1, 0)),
                                                  eng::RemoveSelf::create()));
        }
    }
    if (eng::Node* base = getChildByTag(kTurretBaseTag)) {
        base->setTag(eng::Node::kInvalidTag);
        base->runAction(eng::Sequence::create(eng::DelayTime::create(0.8f),
                                              eng::Ease::backOut(eng::ScaleTo::create(0.5f, 0)),
                                              eng::RemoveSelf::create()));
    }
    stopActionByTag(kMachineStateActionTag);
    eng::Action* release = runAction(
        eng::Sequence::create(eng::DelayTime::create(1.2f), eng::CallFunc::create([this] { changeMachineState(); })));
    if (release) release->setTag(kMachineStateActionTag);
}

void Ship::changeMachineState() { machineGunMode = false; }

// ---------------------------------------------------------------- the charge before a missile salvo

void Ship::chargeEnergy() {
    eng::Vec2 glowAt(getContentSize().width * 0.5f, getContentSize().height + 30);
    if (eng::Sprite* glow = addPart("bullet_1.png", glowAt, kChargeGlowTag, 2)) {
        glow->setColor(kChargeBlue);
        glow->setScale(0);
        glow->runAction(eng::ScaleTo::create(0.8f, 1.5f));
    }
    for (int i = 0; i < kSparkCount; ++i) {
        // Each spark starts somewhere in a 120-px square round the glow and is drawn into it.
        uint32_t r1 = eng::arc4random();
        uint32_t r2 = eng::arc4random();
        eng::Vec2 offset(static_cast<float>(60 - static_cast<int>(r1 % 120)),
                         static_cast<float>(60 - static_cast<int>(r2 % 120)));
        eng::Sprite* spark = eng::Sprite::create("bullet_1.png");
        if (!spark) continue;
        spark->setColor(kChargeBlue);
        spark->setScale(0);
        spark->setPosition(glowAt + offset);
        addChild(spark, 3);
        spark->runAction(eng::Sequence::create(eng::DelayTime::create(static_cast<float>(i) * 0.02f),
                                               eng::ScaleTo::create(0.05f, 1), eng::MoveTo::create(0.1f, glowAt),
                                               eng::RemoveSelf::create()));
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { disableEnergy(); })));
}

void Ship::disableEnergy() { removeChildByTag(kChargeGlowTag); }

// ---------------------------------------------------------------- looks lent by items

void Ship::setPartsOpacity(uint8_t opacity) {
    for (int tag : {kHeadTag, kBodyTag, kBoosterTag})
        if (eng::Node* part = getChildByTag(tag)) part->setOpacity(opacity);
    setOpacity(opacity);
}

void Ship::SetHide() { setPartsOpacity(40); }

void Ship::UnHide() { setPartsOpacity(255); }

void Ship::SetIron() {
    front = 6;
    middle = 6;
    back = 5;
    float w = getContentSize().width;
    float h = getContentSize().height;
    if (eng::Sprite* frame = addPart("ironman.png", {w * 0.5f, h * 0.5f}, kHeadTag, 12))
        frame->setAnchorPoint({0.5f, 0.5f});
}
