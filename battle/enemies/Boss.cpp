#include "battle/enemies/Boss.h"

#include "arsenal/ItemKind.h"
#include "battle/BattleParts.h"
#include "battle/enemies/BossLooks.h"
#include "engine/Log.h"
#include "engine/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979323846;

// The boss's picture: its own, or for bosses past the last picture one drawn at random.
std::string pictureFor(int number) {
    int shown = number > Boss::kLastPicture ? eng::randomInt(1, Boss::kLastPicture) : number;
    char file[32];
    std::snprintf(file, sizeof file, "boss_%d.png", shown);
    return file;
}

// A uniform heading between half a turn left and half a turn right. The engine draws uniform
// integers; a fine grid of them stands for the real range.
float wanderHeading() {
    constexpr int kSteps = 1 << 24;
    return static_cast<float>(static_cast<double>(eng::randomInt(0, kSteps)) / kSteps - 0.5);
}

}  // namespace

// ---------------------------------------------------------------- creation

Boss* Boss::create(int number, int moveType, int hpClass, eng::Vec2 position) {
    auto* boss = new Boss();
    if (!boss->initWithFile(pictureFor(number), number, moveType, hpClass, position)) {
        boss->release();
        return nullptr;
    }
    boss->autorelease();
    return boss;
}

bool Boss::initWithFile(const std::string& file, int number_, int moveType_, int hpClass_, eng::Vec2 position_) {
    if (!eng::Sprite::initWithFile(file)) return false;
    splitState = false;
    number = number_;
    hpClass = hpClass_;
    moveType = moveType_;
    moveCount = 0;
    movingState = true;
    position = position_;

    // Fixed now, at scale 1: a scale given later changes the picture, not the reach.
    const eng::Size size = getContentSize();
    const float smaller = std::min(size.width, size.height);
    contactRadius = smaller / 2.3f * getScale();
    bodyRadius = smaller * 0.5f * getScale();

    hpBarBg = eng::Sprite::create("hp_bar_bg.png");
    if (hpBarBg) {
        hpBarBg->setAnchorPoint({0, 0.5f});
        hpBarBg->setPosition(size.width * 0.5f - hpBarBg->getContentSize().width * 0.5f, size.height + 30);
        addChild(hpBarBg.get(), 1);
    }
    hpBar = eng::Sprite::create("hp_bar.png");
    if (hpBar) {
        hpBar->setAnchorPoint({0, 0.5f});
        const eng::Vec2 frame = hpBarBg ? hpBarBg->getPosition() : eng::Vec2(0, size.height + 30);
        hpBar->setPosition(frame.x + 4, frame.y);
        addChild(hpBar.get(), 2);
    }
    if (BossLooks* looks = BossLooks::create(*this)) addChild(looks, -1);

    setPosition(position);
    maxHp = hp = healthOf(number, hpClass);
    if (hpClass < 0 || hpClass > 4) ENG_LOG("Boss: boss %d has no health class %d; it has no health", number, hpClass);
    return true;
}

int Boss::healthOf(int n, int hpClass) {
    switch (hpClass) {
        case 0: return 1000 * n + 10000;
        case 1: return 20 * n + 50;  // every copy of a splitting boss gets this again
        case 2: return 500 * n + 3000;
        case 3: return 2000 * n + 10000;
        case 4: return 3000 * n + 10000;
        default: return 0;
    }
}

Boss::~Boss() = default;

// ---------------------------------------------------------------- motion

const BattleParts* Boss::battle() const { return BattleParts::of(getParent()); }

float Boss::getMyShipAngle(eng::Vec2 point) const {
    return static_cast<float>(-std::atan2(point.y - position.y, point.x - position.x) / kTwoPi);
}

void Boss::chase(float fullSpeed) {
    const BattleParts* scene = battle();
    if (!scene) return;
    speed = scene->run.isStealth ? 0.0f : fullSpeed;
    heading = getMyShipAngle(scene->shipPosition());
    // Against a ship it cannot hurt it keeps its horizontal course but backs away vertically.
    if (scene->ship && (scene->ship->superShieldOn || scene->ship->machineGunMode)) heading = -heading;
}

void Boss::wander(int every, float newSpeed) {
    if (moveCount % every != 0) return;
    heading = wanderHeading();
    speed = newSpeed;
}

void Boss::move() {
    switch (moveType) {
        case 0: chase(3); break;
        case 1: wander(70, 3); break;
        case 2: speed = 0; heading = 0; break;
        case 3:
            wander(100, 3);
            if (moveCount % 300 == 100) Teleport();
            break;
        case 4: chase(2); break;
        case 5: chase(1); break;
        case 6:
            // Sweeps left and right between x 300 and 942; the picture is put back at the edge,
            // and the next step (from its own position) turns it round within a few frames.
            if (moveCount == 0) heading = 0.5f;
            if (getPositionX() < 300) {
                setPositionX(300);
                heading = 1.0f;
            } else if (getPositionX() > 942) {
                setPositionX(942);
                heading = 0.5f;
            }
            speed = 3;
            break;
        case 7: wander(70, 2); break;
        case 8: chase(4); break;
        case 9:
            if (moveCount % 100 == 0) {
                heading = wanderHeading();
                speed = 4;
                Teleport();
            }
            break;
        default: break;
    }

    float step = speed;
    // In the smog every second step is slowed, the more the higher the smog's level.
    const BattleParts* scene = battle();
    slowToggle = scene && scene->arsenal.slowActive && !slowToggle;
    if (slowToggle) {
        const int level = scene->record.itemLevel[ItemKind::kSlow];
        step = static_cast<float>(step / ((1 + 0.05 * level) * 3));
    }
    const double turn = kTwoPi * heading;
    position.x += static_cast<float>(step * std::cos(turn));
    position.y += static_cast<float>(-step * std::sin(turn));
    setPosition(position);
    moveCount += 1;
}

void Boss::Teleport() {
    const BattleParts* scene = battle();
    const eng::Vec2 ship = scene ? scene->shipPosition() : eng::Vec2(-10000, -10000);
    // Some part of the field always lies far enough from the ship, so the draws end.
    eng::Vec2 p;
    do {
        const float x = static_cast<float>(eng::arc4random() % 1042 + 100);
        const float y = static_cast<float>(eng::arc4random() % 1808 + 200);
        p = {x, y};
    } while (p.distance(ship) < kKeepAway);
    position = p;
}

// ---------------------------------------------------------------- damage

void Boss::Damaged(int damage) {
    hp -= damage;
    if (hp < 1) hp = 0;
    if (hpBar && maxHp > 0) hpBar->setScaleX(static_cast<float>(hp) / static_cast<float>(maxHp));
    if (auto* looks = dynamic_cast<BossLooks*>(getChildByTag(BossLooks::kTag)); looks && damage > 0) looks->hit();
}
