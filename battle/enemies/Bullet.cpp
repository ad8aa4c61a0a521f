#include "battle/enemies/Bullet.h"

#include "arsenal/ItemKind.h"
#include "battle/GameScene.h"
#include "battle/Ship.h"
#include "battle/enemies/BulletColors.h"
#include "battle/enemies/BulletLife.h"
#include "engine/CallFunc.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

constexpr float kAbsorbSeconds = 0.3f;   // a bullet swallowed by the hole shrinks away this fast

constexpr int kBlackholeTag = 6666;       // the hole's sprite on the battle
constexpr float kAbsorbDistance = 50.0f;  // this close to the hole's centre a bullet is swallowed
constexpr float kPull = 0.02f;            // the hole speeds every bullet up by this much per frame

// Where the black hole of a battle stands, looked up once per frame for the whole field rather
// than once per bullet: the hole is one child among thousands of bullets. It does not move while
// it pulls, so its place is good for the whole frame.
struct HoleSighting {
    const GameScene* field = nullptr;
    int64_t frame = -1;
    eng::Vec2 at;
};
HoleSighting lastSighting;

std::optional<eng::Vec2> blackholeOn(const GameScene* field) {
    const int64_t frame = eng::Director::instance().getTotalFrames();
    if (lastSighting.field == field && lastSighting.frame == frame) return lastSighting.at;
    const eng::Node* hole = field->getChildByTag(kBlackholeTag);
    if (!hole) return std::nullopt;
    lastSighting = {field, frame, hole->getPosition()};
    return lastSighting.at;
}

const char* pictureOf(int kind) {
    switch (kind) {
        case Bullet::kCurving:
            return "bullet_1.png";
        case Bullet::kStraight:
        case Bullet::kHoming:
        case Bullet::kSpare:
        case Bullet::kMine:
        case Bullet::kRain:
            return "bullet_2.png";
        default:
            return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------- creation

Bullet* Bullet::create(int kind) {
    const char* picture = pictureOf(kind);
    if (!picture) {
        ENG_LOG("Bullet: no bullet of kind %d", kind);
        return nullptr;
    }
    auto* bullet = new Bullet();
    if (!bullet->initWithFile(picture, kind)) {
        bullet->release();
        return nullptr;
    }
    bullet->autorelease();
    return bullet;
}

Bullet::~Bullet() {
    if (clock_) clock_->dismiss(this);
}

bool Bullet::initWithFile(const std::string& file, int kind) {
    if (!eng::Sprite::initWithFile(file)) return false;
    dieState = false;
    absorbing = false;

    color = static_cast<int>(eng::arc4random() % BulletColors::kCount);
    if (auto tint = BulletColors::of(color)) setColor(*tint);

    movingState = false;
    type = kind;

    const eng::Size size = getContentSize();
    const float side = std::min(size.width, size.height);
    hitRadius = side / 5;
    outerRadius = side * 0.5f;

    // It swells in where the emitter put it, starts to fly when it is fully there, and after
    // thirteen seconds shrinks away and is taken off the field: the battle's clock sees to it,
    // counting from the frame after this one, as an action started now would.
    setScale(0);
    eng::ActionManager& actions = eng::Director::instance().actionManager();
    lifeStamp_ = actions.stampForNewAction();
    actionPlace_ = actions.reservePlace();
    lifeAged_ = lifeOver_ = false;
    lifeAge_ = 0;
    return true;
}

void Bullet::initState(eng::Vec2 at, float heading, float turning, float pace, float speedUp) {
    position = at;
    angle = heading;
    angleSpeed = turning;
    speed = pace;
    accel = speedUp;
    setPosition(position);
}

// ---------------------------------------------------------------- the scene

void Bullet::onEnter() {
    eng::Sprite::onEnter();
    if (lifeOver_ || clock_) return;
    if (GameScene* on = battle(); on && on->field.bulletLife) on->field.bulletLife->admit(this);
}

void Bullet::onExit() {
    if (clock_) clock_->dismiss(this);
    eng::Sprite::onExit();
}

void Bullet::stopAllActions() {
    eng::Sprite::stopAllActions();
    if (clock_) clock_->dismiss(this);
    lifeOver_ = true;
}

// ---------------------------------------------------------------- motion

void Bullet::move() {
    GameScene* field = battle();

    if (field && field->arsenal.blackholeActive) {
        if (std::optional<eng::Vec2> hole = blackholeOn(field)) {
            // Every bullet, whatever its kind, turns straight for the hole and gathers speed.
            angle = getMyShipAngle(*hole);
            stepAlong(slowedPace(field, speed));
            angle += angleSpeed;
            speed += accel + kPull;
            setPosition(position);
            if (!absorbing && hole->distance(getPosition()) < kAbsorbDistance) {
                // Swallowed: it keeps falling in while it shrinks, then leaves the field.
                // It steps in its turn of birth among everything else that acts, so that bullets
                // swallowed together leave the field in the order they were born.
                absorbing = true;
                eng::Action* fall = eng::Sequence::create(eng::ScaleTo::create(kAbsorbSeconds, 0), eng::CallFunc::create([this] {
                    GameScene* on = battle();
                    if (!on || !on->field.remove(on->field.bullets, this)) removeFromParent();
                }));
                eng::Director::instance().actionManager().addAction(fall, this, paused_, actionPlace_);
            }
            return;
        }
    }

    float pace = speed;
    bool backAway = false;
    if (type == kHoming) {
        // It crawls after the ship at its own pace, loses it in stealth, and shies away from a
        // super shield or a deployed turret.
        pace = field && field->run.isStealth ? 0.0f : kHomingSpeed;
        if (field) {
            angle = getMyShipAngle(field->getMyShipPosition());
            const Ship* ship = field->ship.get();
            backAway = ship && (ship->superShieldOn || ship->machineGunMode);
        }
    }
    pace = slowedPace(field, pace);
    stepAlong(backAway ? -pace : pace);
    angle += angleSpeed;
    speed += accel;
    setPosition(position);
}

float Bullet::getMyShipAngle(eng::Vec2 target) const { return headingFrom(position, target); }

float Bullet::slowedPace(const GameScene* field, float pace) {
    // Caught once, slowed for good: the smog clearing later does not set the bullet free. Only
    // the step shrinks; the speed itself keeps gathering its acceleration.
    if (field && field->arsenal.slowActive && !slowed) {
        slowed = true;
        setColor(BulletColors::kSlowed);
    }
    if (!slowed) return pace;
    return slowedStep(pace, field ? field->record.itemLevel[ItemKind::kSlow] : 0);
}

void Bullet::stepAlong(float pace) { position = stepFrom(position, angle, pace); }

GameScene* Bullet::battle() {
    if (parent_ != battleParent_) {
        battleParent_ = parent_;
        battle_ = dynamic_cast<GameScene*>(parent_);
    }
    return battle_;
}
