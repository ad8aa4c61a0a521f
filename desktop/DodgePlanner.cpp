#include "desktop/DodgePlanner.h"

#include "arsenal/ItemKind.h"
#include "battle/Field.h"
#include "battle/GameScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

constexpr int kCollisionEvery = 3;   // the battle tests bullets against the ship on every third frame
constexpr int kShipSteps = 3;        // the ship reaches a new destination in three equal steps
constexpr int kSwellFrames = 59;     // a bullet flies this many frames after it first shows

constexpr float kRings[] = {25, 50, 90, 140, 200, 280, 380, 500};
constexpr int kDirections = 16;
constexpr float kReach = 500;        // the farthest ring
constexpr float kItemPull = 1400;    // items draw the ship from this far
const eng::Vec2 kHome{621, 700};     // the lower middle: room on every side, the door not far
const eng::Vec2 kNowhere{1e7f, 1e7f};  // a bullet that cannot hit yet

eng::Vec2 clampToField(eng::Vec2 p) {
    return {std::clamp(p.x, Field::kLeft, Field::kRight), std::clamp(p.y, Field::kBottom, Field::kTop)};
}

}  // namespace

DodgePlanner::Flight DodgePlanner::flightOf(const Bullet& bullet) {
    return {bullet.state().position, bullet.state().angle, bullet.state().speed};
}

// Bullet::move without the black hole, for a ship that stays at `ship`.
void DodgePlanner::step(const GameScene& battle, const Bullet& bullet, eng::Vec2 ship, Flight& flight) {
    float pace = flight.speed;
    bool backAway = false;
    if (bullet.state().type == Bullet::kHoming) {
        pace = battle.run.isStealth ? 0.0f : Bullet::kHomingSpeed;
        flight.angle = Bullet::headingFrom(flight.position, ship);
        const Ship* own = battle.ship.get();
        backAway = own && (own->superShieldOn || own->machineGunMode);
    }
    const BulletState& s = bullet.state();
    if (s.slowed || battle.arsenal.slowActive)
        pace = Bullet::slowedStep(pace, battle.record.itemLevel[ItemKind::kSlow]);
    flight.position = Bullet::stepFrom(flight.position, flight.angle, backAway ? -pace : pace);
    flight.angle += s.angleSpeed;
    flight.speed += s.accel;
}

void DodgePlanner::predict(const GameScene& battle, int64_t frame) {
    const eng::Vec2 ship = battle.getMyShipPosition();
    testedFrames_.clear();
    for (int k = 1; k <= kHorizon; ++k)
        if ((battle.frame.frameCount + k) % kCollisionEvery == 0) testedFrames_.push_back(k);

    // Bullets that have left the field are forgotten, so that a new one in their memory starts afresh.
    std::unordered_map<const Bullet*, int64_t> still;
    tracks_.clear();
    for (const eng::RefPtr<Bullet>& held : battle.field.bullets) {
        const Bullet* b = held.get();
        if (b->getDieState()) continue;
        int startK = 1;
        if (!b->getMovingState()) {
            auto seen = stillSince_.find(b);
            int64_t since = seen == stillSince_.end() ? frame : seen->second;
            still.emplace(b, since);
            startK = static_cast<int>(std::max<int64_t>(1, since + kSwellFrames - frame));
        }
        // A bullet that cannot come near within the horizon, however it turns, is not followed.
        const BulletState& s = b->state();
        const float reach = battle.frame.shipHitRadius + s.hitRadius;
        const float fastest =
            std::max({std::fabs(s.speed), std::fabs(s.speed + s.accel * kHorizon), Bullet::kHomingSpeed});
        const float farthest = kReach + reach + kSafeGap + fastest * kHorizon;
        if (b->getPosition().distanceSquared(ship) > farthest * farthest) continue;

        Track track;
        track.reach = reach;
        track.low = {kNowhere.x, kNowhere.y};
        track.high = {-kNowhere.x, -kNowhere.y};
        track.at.reserve(testedFrames_.size());
        Flight flight = flightOf(*b);
        bool near = false;
        std::size_t next = 0;
        for (int k = 1; k <= kHorizon && next < testedFrames_.size(); ++k) {
            // Under the black hole's pull the bullets are left where they are: they all fall in.
            if (k >= startK && !battle.arsenal.blackholeActive) step(battle, *b, ship, flight);
            const eng::Vec2 p = flight.position;
            if (k != testedFrames_[next]) continue;
            ++next;
            if (k < startK) {
                track.at.push_back(kNowhere);
                continue;
            }
            track.at.push_back(p);
            track.low = {std::min(track.low.x, p.x), std::min(track.low.y, p.y)};
            track.high = {std::max(track.high.x, p.x), std::max(track.high.y, p.y)};
            const float r = kReach + track.reach + kSafeGap;
            if (p.distanceSquared(ship) < r * r) near = true;
        }
        if (near) tracks_.push_back(std::move(track));
    }
    stillSince_.swap(still);

    // A boss rams on any frame it touches the ship; it keeps its heading and pace, and its body
    // counts a little wider for the turns it may take.
    rams_.clear();
    for (const eng::RefPtr<Boss>& boss : battle.field.bosses) {
        if (boss->GetSplitState()) continue;
        Track track;
        track.reach = battle.frame.shipHitRadius + boss->contactRadius + 30;
        eng::Vec2 p = boss->position;
        const float turn = boss->heading * kTwoPi;
        const eng::Vec2 step = boss->getMovingState()
                                   ? eng::Vec2(boss->speed * std::cos(turn), -boss->speed * std::sin(turn))
                                   : eng::Vec2();
        track.low = track.high = p;
        for (int k = 1; k <= kHorizon; ++k) {
            p = clampToField(p + step);
            track.at.push_back(p);
            track.low = {std::min(track.low.x, p.x), std::min(track.low.y, p.y)};
            track.high = {std::max(track.high.x, p.x), std::max(track.high.y, p.y)};
        }
        rams_.push_back(std::move(track));
    }
}

float DodgePlanner::gapFor(const std::vector<eng::Vec2>& shipAt, eng::Vec2 low, eng::Vec2 high) const {
    // A threat further ahead counts a little less: there is time to move again before it.
    float gap = kSafeGap;
    auto measure = [&](const Track& track, std::size_t i, int k) {
        const float far = track.reach + kSafeGap;
        const eng::Vec2 ship = shipAt[static_cast<std::size_t>(k - 1)];
        const float d2 = ship.distanceSquared(track.at[i]);
        if (d2 >= far * far) return;
        gap = std::min(gap, std::sqrt(d2) - track.reach + 0.7f * static_cast<float>(k));
    };
    // Most bullets never come near the way the ship takes: their boxes tell at once.
    auto apart = [&](const Track& track) {
        const float far = track.reach + kSafeGap;
        return track.high.x + far < low.x || track.low.x - far > high.x || track.high.y + far < low.y ||
               track.low.y - far > high.y;
    };
    for (const Track& track : tracks_) {
        if (apart(track)) continue;
        for (std::size_t i = 0; i < testedFrames_.size(); ++i) measure(track, i, testedFrames_[i]);
    }
    for (const Track& track : rams_)
        if (!apart(track))
            for (int k = 1; k <= kHorizon; ++k) measure(track, static_cast<std::size_t>(k - 1), k);
    return gap;
}

DodgePlanner::Choice DodgePlanner::choose(const GameScene& battle, int64_t frame) {
    predict(battle, frame);
    const eng::Vec2 ship = battle.getMyShipPosition();
    const bool stuck = battle.run.shipFrozen || (battle.ship && battle.ship->machineGunMode);

    std::vector<eng::Vec2> candidates;
    candidates.reserve(4 + std::size(kRings) * kDirections + battle.field.items.size());
    candidates.push_back(ship);
    if (!stuck) {
        if (hasLast_) candidates.push_back(lastTarget_);
        for (float ring : kRings)
            for (int i = 0; i < kDirections; ++i) {
                const float a = kTwoPi * static_cast<float>(i) / kDirections;
                candidates.push_back(ship + eng::Vec2(ring * std::cos(a), ring * std::sin(a)));
            }
        for (const eng::RefPtr<Item>& item : battle.field.items)
            if (item->gettable) candidates.push_back(item->getPosition());
    }

    std::vector<eng::Vec2> shipAt(kHorizon);
    Choice best{ship, -std::numeric_limits<float>::infinity()};
    float bestScore = -std::numeric_limits<float>::infinity();
    for (eng::Vec2 raw : candidates) {
        const eng::Vec2 target = stuck ? ship : clampToField(raw);
        const eng::Vec2 step = (target - ship) / static_cast<float>(kShipSteps);
        const bool moves = ship.distance(target) >= kShipSteps;
        for (int k = 1; k <= kHorizon; ++k)
            shipAt[static_cast<std::size_t>(k - 1)] =
                !moves ? ship : k >= kShipSteps ? target : ship + step * static_cast<float>(k);
        const eng::Vec2 low{std::min(ship.x, target.x), std::min(ship.y, target.y)};
        const eng::Vec2 high{std::max(ship.x, target.x), std::max(ship.y, target.y)};
        const float gap = gapFor(shipAt, low, high);

        // Safety first; then items, which arm the ship, then staying put, then room on every side.
        float score = 10 * gap - 0.05f * ship.distance(target) - 0.03f * target.distance(kHome);
        float nearestItem = std::numeric_limits<float>::infinity();
        for (const eng::RefPtr<Item>& item : battle.field.items)
            if (item->gettable) nearestItem = std::min(nearestItem, target.distance(item->getPosition()));
        if (nearestItem < kItemPull) score += 150 * (1 - nearestItem / kItemPull);
        if (score > bestScore) {
            bestScore = score;
            best = {target, gap};
        }
    }
    lastTarget_ = best.target;
    hasLast_ = true;
    return best;
}
