#include "battle/enemies/Bullet.h"

#include "arsenal/ItemKind.h"
#include "battle/BattleParts.h"
#include "battle/Ship.h"
#include "battle/enemies/BulletColors.h"
#include "battle/enemies/BulletLife.h"
#include "battle/enemies/BulletPool.h"
#include "engine/CallFunc.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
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
    const BattleParts* field = nullptr;
    int64_t frame = -1;
    eng::Vec2 at;
};
HoleSighting lastSighting;

std::optional<eng::Vec2> blackholeOn(const BattleParts* field) {
    const int64_t frame = eng::Director::instance().getTotalFrames();
    if (lastSighting.field == field && lastSighting.frame == frame) return lastSighting.at;
    const eng::Node* hole = field->layer.getChildByTag(kBlackholeTag);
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

void* Bullet::operator new(std::size_t size) {
    BulletPool& pool = BulletPool::forBullets();
    return size <= pool.blockSize() ? pool.take() : ::operator new(size);
}

// A bullet too large for the pool goes back the unsized way: clang declares the sized global
// form only with -fsized-deallocation, and the fuzzing build is made with clang.
void Bullet::operator delete(void* at, std::size_t) {
    BulletPool& pool = BulletPool::forBullets();
    if (pool.owns(at)) pool.give(at);
    else ::operator delete(at);
}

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
    BulletState& s = state();
    s.dieState = false;
    s.absorbing = false;

    color = static_cast<int>(eng::arc4random() % BulletColors::kCount);
    if (auto tint = BulletColors::of(color)) setColor(*tint);

    s.movingState = false;
    s.type = kind;

    const eng::Size size = getContentSize();
    const float side = std::min(size.width, size.height);
    s.hitRadius = side / 5;
    s.outerRadius = side * 0.5f;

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
    BulletState& s = state();
    s.angle = heading;
    s.angleSpeed = turning;
    s.speed = pace;
    s.accel = speedUp;
    setPosition(at);
}

void Bullet::setPosition(eng::Vec2 at) {
    state().position = at;
    eng::Sprite::setPosition(at);
}

void Bullet::placeNode() {
    const eng::Vec2 at = state().position;
    if (!(at == Node::getPosition())) eng::Sprite::setPosition(at);
}

// ---------------------------------------------------------------- the scene

void Bullet::onEnter() {
    eng::Sprite::onEnter();
    if (lifeOver_ || clock_) return;
    if (BattleParts* on = battle(); on && on->field.bulletLife) on->field.bulletLife->admit(this);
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

void Bullet::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld) {
    // Nothing of a bullet is seen in a walk that draws nothing, and drawing it changes nothing
    // else: the thousands of bullets of a headless frame cost no visit each.
    if (renderer.showsNothing()) return;
    placeNode();
    eng::Sprite::visit(renderer, parentToWorld);
}

// ---------------------------------------------------------------- motion

Bullet::Surroundings Bullet::surroundingsOf(const BattleParts* field) {
    Surroundings around;
    around.field = field;
    if (!field) return around;
    if (field->arsenal.blackholeActive) around.hole = blackholeOn(field);
    around.ship = field->shipPosition();
    around.stealth = field->run.isStealth;
    const Ship* ship = field->ship.get();
    around.backAway = ship && (ship->superShieldOn || ship->machineGunMode);
    around.slowing = field->arsenal.slowActive;
    around.slowLevel = field->record.itemLevel[ItemKind::kSlow];
    return around;
}

void Bullet::move() { stepIn(surroundingsOf(battle()), state()); }

void Bullet::stepAll(const BattleParts& field, BulletList& bullets) {
    const Surroundings around = surroundingsOf(&field);
    // A step never takes a bullet off the list nor adds one, and touches the node only when the
    // bullet is caught by the smog or the black hole.
    for (std::size_t i = 0; i < bullets.size(); ++i) {
        BulletState& s = bullets.state(i);
        if (s.movingState && !stepPlain(around, s)) bullets[i]->stepSteered(around, s);
    }
}

void Bullet::stepSteered(const Surroundings& around, BulletState& s) {
    if (around.hole) {
        // Every bullet, whatever its kind, turns straight for the hole and gathers speed.
        const eng::Vec2 hole = *around.hole;
        s.angle = headingFrom(s.position, hole);
        s.position = stepFrom(s.position, s.angle, slowedPace(around, s, s.speed));
        s.angle += s.angleSpeed;
        s.speed += s.accel + kPull;
        if (!s.absorbing && hole.distance(s.position) < kAbsorbDistance) {
            s.absorbing = true;
            fallIn();
        }
        return;
    }

    float pace = s.speed;
    bool backAway = false;
    if (s.type == kHoming) {
        // It crawls after the ship at its own pace, loses it in stealth, and shies away from a
        // super shield or a deployed turret.
        pace = around.stealth ? 0.0f : kHomingSpeed;
        if (around.field) {
            s.angle = headingFrom(s.position, around.ship);
            backAway = around.backAway;
        }
    }
    pace = slowedPace(around, s, pace);
    s.position = stepFrom(s.position, s.angle, backAway ? -pace : pace);
    s.angle += s.angleSpeed;
    s.speed += s.accel;
}

void Bullet::fallIn() {
    // Swallowed: it keeps falling in while it shrinks, then leaves the field. It steps in its
    // turn of birth among everything else that acts, so that bullets swallowed together leave
    // the field in the order they were born.
    eng::Action* fall = eng::Sequence::create(eng::ScaleTo::create(kAbsorbSeconds, 0), eng::CallFunc::create([this] {
        BattleParts* on = battle();
        if (!on || !on->field.remove(on->field.bullets, this)) removeFromParent();
    }));
    eng::Director::instance().actionManager().addAction(fall, this, paused_, actionPlace_);
}

float Bullet::getMyShipAngle(eng::Vec2 target) const { return headingFrom(state().position, target); }

float Bullet::slowedPace(const Surroundings& around, BulletState& s, float pace) {
    // Caught once, slowed for good: the smog clearing later does not set the bullet free. Only
    // the step shrinks; the speed itself keeps gathering its acceleration.
    if (around.slowing && !s.slowed) {
        s.slowed = true;
        setColor(BulletColors::kSlowed);
    }
    if (!s.slowed) return pace;
    return slowedStep(pace, around.slowLevel);
}

BattleParts* Bullet::battle() {
    if (parent_ != battleParent_) {
        battleParent_ = parent_;
        battle_ = BattleParts::of(parent_);
    }
    return battle_;
}
