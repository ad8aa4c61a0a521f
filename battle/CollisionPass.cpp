#include "battle/CollisionPass.h"

#include "arsenal/Energy.h"
#include "arsenal/EnergyKind.h"
#include "battle/BattleTags.h"
#include "battle/Field.h"
#include "battle/FieldGeometry.h"
#include "battle/BattleParts.h"
#include "battle/enemies/Bullet.h"
#include "engine/Random.h"
#include "engine/RefPtr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kNoBulletYet = Field::kHeight;  // the pac-man's quarry before any bullet is measured
constexpr float kQuarryStepDivisor = 50;  // the pac-man closes a fiftieth of the gap per step of its own

// A weapon's reach in the grid is a little more than its circle and the largest bullet's
// together, so that rounding in the circle test can never touch a bullet the grid left out.
constexpr float kReachSlack = 1.0f;
constexpr float kReachGrowth = 1.001f;

bool broadPhaseOn = true;

bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameRect(const eng::Rect& a, const eng::Rect& b) {
    return sameFloat(a.origin.x, b.origin.x) && sameFloat(a.origin.y, b.origin.y) &&
           sameFloat(a.size.width, b.size.width) && sameFloat(a.size.height, b.size.height);
}

}  // namespace

void CollisionPass::setBroadPhase(bool on) { broadPhaseOn = on; }
bool CollisionPass::broadPhase() { return broadPhaseOn; }

// ---------------------------------------------------------------- the pass

void CollisionPass::run(BattleParts& battle) {
    battle.arsenal.nearestBulletDist = kNoBulletYet;
    // The moon is one child among thousands of bullets: it is looked up once for the pass.
    layer_ = &battle.layer;
    eng::RefPtr<eng::Node> moon = battle.layer.getChildByTag(BattleTags::kMoonTag);
    moon_ = moon.get();
    if (moon_) moonBox_ = moon_->getBoundingBox();
    gridOn_ = broadPhaseOn;
    reachSeen_ = 0;
    if (gridOn_) build(battle);

    // Every bullet on the list when the pass starts is examined once. The list stays in three
    // stretches: [0, next) examined and kept, [next, unexamined) not examined yet, and behind
    // them whatever joined during the pass, left for the next one. A bullet that leaves takes the
    // last unexamined one into its place, and that one the last newcomer's, so the stretches hold
    // and, with nothing new, the removal is the list's usual swap with its last entry. Only the
    // pass itself takes bullets off the list while it runs.
    BulletList& bullets = battle.field.bullets;
    around_ = Bullet::surroundingsOf(&battle);
    std::size_t next = 0;
    std::size_t unexamined = bullets.size();
    while (next < unexamined) {
        if (collide(battle, bullets, next)) {
            ++next;
            continue;
        }
        --unexamined;
        bullets.swap(next, unexamined);
        bullets.swap(unexamined, bullets.size() - 1);
        leaving_.push_back(bullets.takeLast());  // alive until it has left the scene too
    }
    // The bullets that left the list leave the battle's children together, in the order they
    // left: hundreds of them among thousands of children close the list up once.
    std::vector<eng::Node*> children;
    children.reserve(leaving_.size());
    for (const eng::RefPtr<Bullet>& gone : leaving_)
        if (gone->getParent() == &battle.layer) children.push_back(gone.get());
    battle.layer.removeChildren(children);
    leaving_.clear();

    moon_ = nullptr;
    layer_ = nullptr;
    // A bigger bullet than the grid allowed for met every weapon; the next grid allows for it.
    if (reachSeen_ > reach_) reach_ = reachSeen_;
}

bool CollisionPass::collide(BattleParts& battle, BulletList& bullets, std::size_t index) {
    // The bullet's state is read in its place in the list; its node only when something meets it.
    // Nothing the pass sets off adds to the list, but the state is read again after each event.
    Bullet* bullet = bullets[index].get();
    if (bullets.state(index).movingState) bullet->stepIn(around_, bullets.state(index));
    const BulletState s = bullets.state(index);
    const eng::Vec2 at = s.position;
    if (battle.isOut(at) || s.dieState) return false;

    // The wide circle first: the shield and the deadly core are tested only for bullets near the ship.
    if (!battle.run.isStealth && s.movingState &&
        Field::isHit(battle.frame.shipPos, at, 2 * battle.frame.shipOuterRadius, s.hitRadius)) {
        battle.actions.bulletMeetsShip(bullet);
        afterEvent(battle);  // a shield that breaks leaves its burst among the weapons
    }
    // The battle goes on to its end after a death: this bullet and the rest still meet the weapons.

    if (moon_ && moon_->getParent() == layer_ && moonBox_.containsPoint(at)) {
        battle.actions.splashBullet(bullet);
        battle.actions.coinReward(at, true);
        afterEvent(battle);
        return false;
    }

    bool destroyed = false;
    const float outer = s.outerRadius;
    if (!gridOn_ || !(std::fabs(outer) <= reach_)) {
        // Bigger than the grid allows for (or no grid): every weapon, in list order.
        if (gridOn_ && std::isfinite(outer)) reachSeen_ = std::max(reachSeen_, std::fabs(outer));
        destroyed = meetEvery(battle, bullet, at, outer);
    } else {
        const auto cell = static_cast<std::size_t>(row(at.y) * columns_ + column(at.x));
        // By place: a mine that bursts changes the list, but the bullet is gone with it, so
        // nothing is read from the grid after a change.
        for (uint32_t k = cellStart_[cell], end = cellStart_[cell + 1]; k < end; ++k) {
            if (meet(battle, bullet, at, outer, cellWeapons_[k])) {
                destroyed = true;
                break;
            }
        }
    }
    if (!destroyed) return true;
    afterEvent(battle);
    return false;
}

bool CollisionPass::meetEvery(BattleParts& battle, Bullet* bullet, eng::Vec2 at, float outer) {
    // By index: a mine that bursts leaves the list and its blast joins it, and the bullet is
    // gone with it, so nothing is visited after a change.
    for (std::size_t i = 0; i < battle.field.energies.size(); ++i)
        if (meet(battle, bullet, at, outer, i)) return true;
    return false;
}

bool CollisionPass::meet(BattleParts& battle, Bullet* bullet, eng::Vec2 at, float outer, std::size_t index) {
    Energy* weapon = battle.field.energies[index].get();
    const eng::Vec2 weaponAt = weapon->getPosition();
    if (weapon->type == EnergyKind::kPacman) {
        const float distance = at.distance(weaponAt);
        if (distance <= battle.arsenal.nearestBulletDist) {
            battle.arsenal.nearestBulletDist = distance;
            battle.arsenal.nearestBulletPos = at;
            battle.arsenal.nearestBulletStep = (at - weaponAt) / kQuarryStepDivisor;
        }
    } else if (weapon->type == EnergyKind::kSwiper) {
        if (!weapon->getBoundingBox().containsPoint(at)) return false;
        const bool shown = eng::randomInt(1, 3) == 1;
        if (shown) battle.actions.slashBullet(bullet);
        battle.actions.coinReward(at, shown);
        return true;
    }
    if (!Field::isHit(at, weaponAt, outer, weapon->radius)) return false;
    if (weapon->type == EnergyKind::kMine) battle.actions.explode(weapon, EnergyKind::kMineBlast);
    else if (weapon->type == EnergyKind::kFlyingBody) battle.actions.explode(weapon, EnergyKind::kBodyBlast);
    const bool shown = eng::randomInt(1, 2) == 1;
    if (shown) battle.actions.splashBullet(bullet);
    battle.actions.coinReward(at, shown);
    return true;
}

// ---------------------------------------------------------------- the grid

int CollisionPass::column(float x) const {
    // Rounding down is monotonic, so a weapon listed from its reach's left cell to its right
    // one is listed in the cell of every point between; points off the grid go to its edge.
    const float f = (x - originX_) * (1.0f / kCellSize);
    if (!(f >= 0)) return 0;  // and a point that is not a number: nothing finds it but a pac-man
    if (f >= static_cast<float>(columns_)) return columns_ - 1;
    return static_cast<int>(f);
}

int CollisionPass::row(float y) const {
    const float f = (y - originY_) * (1.0f / kCellSize);
    if (!(f >= 0)) return 0;
    if (f >= static_cast<float>(rows_)) return rows_ - 1;
    return static_cast<int>(f);
}

void CollisionPass::build(const BattleParts& battle) {
    // The grid covers the field a bullet may be on: the visible area and the margin round it.
    originX_ = -kFieldMargin;
    originY_ = -kFieldMargin;
    columns_ = std::max(1, static_cast<int>(std::ceil((battle.visibleSize.width + 2 * kFieldMargin) / kCellSize)));
    rows_ = std::max(1, static_cast<int>(std::ceil((battle.visibleSize.height + 2 * kFieldMargin) / kCellSize)));
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);

    const auto& energies = battle.field.energies;
    listed_.clear();
    spans_.clear();
    for (const auto& entry : energies) {
        const Energy* weapon = entry.get();
        Listed l{weapon, weapon->getPositionX(), weapon->getPositionY(), weapon->radius, weapon->type, {}};
        float left, right, bottom, top;
        if (l.type == EnergyKind::kSwiper) {
            l.box = weapon->getBoundingBox();
            left = l.box.getMinX() - kReachSlack;
            right = l.box.getMaxX() + kReachSlack;
            bottom = l.box.getMinY() - kReachSlack;
            top = l.box.getMaxY() + kReachSlack;
        } else {
            // Two circles touch when their centres are closer than the radii together (of
            // whatever sign), so this far round the centre covers every bullet the grid allows for.
            const float reach = (std::fabs(l.radius) + reach_) * kReachGrowth + kReachSlack;
            left = l.x - reach;
            right = l.x + reach;
            bottom = l.y - reach;
            top = l.y + reach;
        }
        const bool everywhere = l.type == EnergyKind::kPacman || !std::isfinite(left) || !std::isfinite(right) ||
                                !std::isfinite(bottom) || !std::isfinite(top);
        if (everywhere) {
            spans_.insert(spans_.end(), {0, columns_ - 1, 0, rows_ - 1});
        } else {
            spans_.insert(spans_.end(), {column(left), column(right), row(bottom), row(top)});
        }
        listed_.push_back(l);
    }

    // Counted, then placed: walking the weapons in list order leaves each cell's list ascending.
    cellStart_.assign(cells + 1, 0);
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        const int* s = &spans_[4 * i];
        for (int r = s[2]; r <= s[3]; ++r)
            for (int c = s[0]; c <= s[1]; ++c) ++cellStart_[static_cast<std::size_t>(r * columns_ + c) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellWeapons_.resize(cellStart_[cells]);
    std::vector<uint32_t>& fill = cellFill_;
    fill.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        const int* s = &spans_[4 * i];
        for (int r = s[2]; r <= s[3]; ++r)
            for (int c = s[0]; c <= s[1]; ++c)
                cellWeapons_[fill[static_cast<std::size_t>(r * columns_ + c)]++] = static_cast<uint32_t>(i);
    }
}

bool CollisionPass::builtFrom(const BattleParts& battle) const {
    const auto& energies = battle.field.energies;
    if (energies.size() != listed_.size()) return false;
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        const Energy* weapon = energies[i].get();
        const Listed& l = listed_[i];
        if (weapon != l.weapon || weapon->type != l.type || !sameFloat(weapon->radius, l.radius) ||
            !sameFloat(weapon->getPositionX(), l.x) || !sameFloat(weapon->getPositionY(), l.y))
            return false;
        if (l.type == EnergyKind::kSwiper && !sameRect(weapon->getBoundingBox(), l.box)) return false;
    }
    return true;
}

void CollisionPass::afterEvent(BattleParts& battle) {
    around_ = Bullet::surroundingsOf(&battle);
    if (moon_) moonBox_ = moon_->getBoundingBox();
    if (gridOn_ && !builtFrom(battle)) build(battle);
}
