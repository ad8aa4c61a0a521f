#include "arsenal/MissileMotion.h"

#include "arsenal/Energy.h"
#include "arsenal/EnergyKind.h"
#include "battle/BattleTags.h"
#include "battle/FieldGeometry.h"
#include "battle/BattleParts.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/RefPtr.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"

#include <cmath>
#include <utility>

namespace {

constexpr float kSwiperTrailOffset = 38;   // the swiper's body trails this far to the right of its head
constexpr float kSwiperGone = 500;         // the body is this far past the right edge when the swiper leaves
constexpr float kBodiesGone = 100;         // the small bodies fly this far above the top before they leave

using EnergyKind::isBackFire;
constexpr bool isFrontMissile(int kind) { return EnergyKind::isHeadMissile(kind); }
constexpr bool isGuidedBurst(int kind) { return EnergyKind::isBodyBurst(kind); }

void flyOn(Energy* energy) { energy->setPosition(energy->getPosition() + energy->GetDelta() * energy->speed); }

}  // namespace

MissileMotion::View::View(BattleParts& battle)
    : arsenal(battle.arsenal),
      field(battle.field),
      ship(battle.ship),
      visibleSize(battle.visibleSize),
      layer(battle.layer),
      actions(battle.actions) {}

void MissileMotion::pass(const View& battle) {
    auto& energies = battle.field.energies;
    // The list stays in three stretches: [0, next) visited and kept, [next, unvisited) still to
    // visit, and behind them whatever joined during the pass, left for the next one. An object
    // that leaves takes the last unvisited one into its place, and that one the last newcomer's,
    // so the stretches hold; with nothing new this is the list's usual swap with its last entry.
    std::size_t next = 0;
    std::size_t unvisited = energies.size();
    while (next < unvisited) {
        eng::RefPtr<Energy> energy = energies[next];  // alive until it has left the scene too
        if (step(battle, energy.get())) {
            ++next;
            continue;
        }
        --unvisited;
        std::swap(energies[next], energies[unvisited]);
        std::swap(energies[unvisited], energies.back());
        energies.pop_back();
        if (energy->getParent() == &battle.layer) battle.layer.removeChild(energy.get());
    }
}

bool MissileMotion::step(const View& battle, Energy* energy) {
    const int kind = energy->getType();
    const bool finished = energy->getDeleteState();

    if (kind == 1 || kind == 3 || kind == 7) {
        flyOn(energy);
        return !Field::isOut(energy->getPosition(), battle.visibleSize);
    }
    if (kind == 12) {
        // They set off from below the screen: only the top edge counts.
        flyOn(energy);
        return energy->getPositionY() < battle.visibleSize.height + kBodiesGone;
    }
    if (kind == 100) {
        flyOn(energy);
        if (finished) shrinkAway(battle, energy, false);
        return true;
    }
    if (isFrontMissile(kind)) {
        // A missile that has flown off the top still lives until its fade has run.
        flyOn(energy);
        return !finished;
    }
    if (kind == 6) {
        flyOn(energy);
        const eng::Vec2 trail(energy->getPositionX() + kSwiperTrailOffset, energy->getPositionY());
        if (eng::Node* body = battle.layer.getChildByTag(BattleTags::kSwiperBodyTag)) body->setPosition(trail);
        if (trail.x <= battle.visibleSize.width + kSwiperGone) return true;
        // The swiper has crossed the screen: its body goes with it and the music comes back.
        battle.layer.removeChildByTag(BattleTags::kSwiperBodyTag);
        battle.arsenal.splitScreenOn = false;
        eng::AudioEngine::instance().resumeBackgroundMusic();
        return false;
    }
    if (kind == 8) {
        const eng::Vec2 step = battle.arsenal.nearestBulletStep;
        energy->setPosition(energy->getPosition() + step * energy->speed);
        const double heading = std::atan2(step.y, step.x);
        energy->setRotation(static_cast<float>(-heading * 180 / 3.1415926535 + 90));
        if (finished && !energy->leaving) battle.arsenal.pacmanActive = false;
        if (finished) shrinkAway(battle, energy, false);
        return true;
    }
    if (kind == 4) {
        if (battle.ship) energy->setPosition(battle.ship->getPosition());
        if (finished) shrinkAway(battle, energy, true);
        return true;
    }
    if (kind == 2 || kind == 5 || kind == 9 || kind == 11 || kind == 102 || isGuidedBurst(kind)) {
        if (finished) shrinkAway(battle, energy, false);
        return true;
    }
    if (kind == 10 || kind == 13) {
        if (finished) leaveNextStep(battle, energy);
        return true;
    }
    if (isBackFire(kind)) return !finished;
    // 14 burns through the boss fight; 101 waits to be set off.
    return true;
}

void MissileMotion::shrinkAway(const View& battle, Energy* energy, bool knifeShield) {
    if (energy->leaving) return;
    energy->leaving = true;
    energy->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 0), eng::DelayTime::create(0.1f),
                                            eng::CallFunc::create([battle, energy, knifeShield] {
                                                if (knifeShield) battle.actions.deleteSuperShield(energy);
                                                else battle.actions.deleteBomb(energy);
                                            })));
}

void MissileMotion::leaveNextStep(const View& battle, Energy* energy) {
    if (energy->leaving) return;
    energy->leaving = true;
    energy->runAction(eng::CallFunc::create([battle, energy] { battle.actions.deleteBomb(energy); }));
}
