#include "battle/enemies/BossFight.h"

#include "app/GameEvents.h"
#include "arsenal/Energy.h"
#include "arsenal/EnergyKind.h"
#include "arsenal/Item.h"
#include "arsenal/ItemKind.h"
#include "battle/Field.h"
#include "battle/FieldGeometry.h"
#include "battle/BattleParts.h"
#include "battle/enemies/Boss.h"
#include "battle/enemies/BossSetPieces.h"
#include "battle/enemies/BossTable.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/FadeOut.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RefPtr.h"
#include "engine/RemoveSelf.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"

#include <algorithm>
#include <vector>

namespace {

constexpr double kCoinSpacing = 0.05;  // seconds between the coins of a shower

// The boss leaves the list but stays on the scene: its own shrinking action takes it off.
void unlist(std::vector<eng::RefPtr<Boss>>& bosses, Boss* boss) {
    auto it = std::find(bosses.begin(), bosses.end(), boss);
    if (it == bosses.end()) return;
    std::iter_swap(it, bosses.end() - 1);
    bosses.pop_back();
}

BossSetPieces::View setPieces(const BossFight::View& battle) {
    return {battle.field, battle.record, battle.visibleSize, battle.layer, battle.actions};
}

}  // namespace

// ---------------------------------------------------------------- set-up

BossFight::View::View(BattleParts& battle)
    : record(battle.record),
      setUp(battle.setUp),
      run(battle.run),
      frame(battle.frame),
      field(battle.field),
      ship(battle.ship),
      visibleSize(battle.visibleSize),
      layer(battle.layer),
      actions(battle.actions) {}

void BossFight::setUp(const View& battle) {
    battle.setUp.bossNumber = battle.record.nowStage / 5;
    const BossTable::Row& row = BossTable::rowFor(battle.setUp.bossNumber);
    const eng::Vec2 centre(battle.visibleSize.width / 2, battle.visibleSize.height / 2);

    Boss* first = nullptr;
    for (const BossTable::Placement& place : row.bosses) {
        const int number = row.drawnNumber ? eng::randomInt(1, Boss::kLastPicture) : battle.setUp.bossNumber;
        Boss* boss = Boss::create(number, place.moveType, place.hpClass, centre + place.offset);
        if (!boss) {
            ENG_LOG("BossFight: boss %d could not be built; the fight goes on without it", number);
            continue;
        }
        // Scaled after creation: the picture grows or shrinks, the reach stays that of scale 1.
        if (place.scale > 0) boss->setScale(place.scale);
        battle.field.add(battle.field.bosses, boss, kBossZ);
        GameEvents::record(GameEvents::kBossCreated, number);
        if (!first) first = boss;
    }

    if (row.alwaysShoot) battle.setUp.alwaysShootOn = true;
    battle.setUp.itemInterval = row.itemSeconds;
    battle.setUp.patternInterval = row.patternSeconds;
    battle.setUp.maxBossItems = row.maxItems;
    battle.setUp.bossItemKinds.insert(battle.setUp.bossItemKinds.end(), row.itemKinds.begin(), row.itemKinds.end());
    battle.setUp.bossPatterns.insert(battle.setUp.bossPatterns.end(), row.patterns.begin(), row.patterns.end());
    BossSetPieces::play(setPieces(battle), row, first);
}

// ---------------------------------------------------------------- every frame

void BossFight::pass(const View& battle) {
    // Also false while a split is under way: the splitting boss is still listed.
    battle.run.bossKilled = battle.field.bosses.empty();

    // A boss that falls leaves its place to the last one on the list, which has not had its turn
    // yet and takes it next; each boss is visited once, and none after it has left.
    for (std::size_t i = 0; i < battle.field.bosses.size();) {
        eng::RefPtr<Boss> boss = battle.field.bosses[i];
        step(battle, boss.get());
        if (i < battle.field.bosses.size() && battle.field.bosses[i] == boss.get()) ++i;
    }
}

void BossFight::step(const View& battle, Boss* boss) {
    if (boss->GetSplitState()) return;
    if (boss->getMovingState()) boss->move();
    keepOnField(boss);
    ram(battle, boss);
    takeFire(battle, boss);
}

void BossFight::keepOnField(Boss* boss) {
    // Only the picture is held in; a wandering boss that met the edge picks a new way next step.
    auto restart = [boss] { boss->moveCount = 0; };
    if (boss->getPositionX() < Field::kLeft) boss->setPositionX(Field::kLeft), restart();
    if (boss->getPositionX() > Field::kRight) boss->setPositionX(Field::kRight), restart();
    if (boss->getPositionY() < Field::kBottom) boss->setPositionY(Field::kBottom), restart();
    if (boss->getPositionY() > Field::kTop) boss->setPositionY(Field::kTop), restart();
}

void BossFight::ram(const View& battle, Boss* boss) {
    Ship* ship = battle.ship.get();
    if (!ship || battle.run.isStealth || !boss->getMovingState()) return;
    if (!Field::isHit(battle.frame.shipPos, boss->getPosition(), 2 * battle.frame.shipOuterRadius,
                          boss->contactRadius))
        return;

    // The shield takes the blow and bursts; the ship is immortal before its core is tested.
    if (ship->shieldOn && !ship->machineGunMode && !ship->superShieldOn) {
        if (const eng::Node* shield = ship->getChildByTag(Ship::kShieldTag)) {
            if (Field::isHit(battle.frame.shipPos, boss->position, shield->getContentSize().width / 2,
                                 boss->contactRadius)) {
                battle.run.isImmortal = true;
                battle.actions.bombSheild();
            }
        }
    }

    if (Field::isHit(battle.frame.shipPos, boss->position, battle.frame.shipHitRadius, boss->contactRadius)) {
        if (!ship->machineGunMode && !battle.run.isOver && !battle.run.isImmortal && !ship->superShieldOn)
            battle.actions.shipDies();
        return;
    }

    battle.actions.cheerNearMiss();  // a close shave
}

void BossFight::takeFire(const View& battle, Boss* boss) {
    for (std::size_t i = 0; i < battle.field.energies.size(); ++i) {
        eng::RefPtr<Energy> weapon = battle.field.energies[i];
        const bool hit = weapon->type == EnergyKind::kSwiper ? weapon->getBoundingBox().containsPoint(boss->position)
                                                             : Field::isHit(boss->position, weapon->getPosition(),
                                                                                boss->bodyRadius, weapon->radius);
        if (!hit) continue;

        // A mine or a flying body bursts on the boss; the blast, not the mine, does the harm.
        if (weapon->type == EnergyKind::kMine) {
            battle.actions.explode(weapon.get(), EnergyKind::kMineBlast);
        } else if (weapon->type == EnergyKind::kFlyingBody) {
            battle.actions.explode(weapon.get(), EnergyKind::kBodyBlast);
        } else {
            // Weapons stay and hurt the boss on every frame they overlap it.
            boss->Damaged(weapon->power);
            if (boss->hp < 1) fall(battle, boss);
        }
        // Only the first weapon that meets the boss counts in a frame.
        return;
    }
}

void BossFight::fall(const View& battle, Boss* boss) {
    if (boss->hpClass == 1 && boss->getScale() > kSmallestSplitting) {
        if (!boss->GetSplitState()) split(battle, boss);
        return;
    }
    battle.actions.KillBoss(boss, boss->position);
    if (boss->hpClass != 1) debris(battle, boss);
    battle.field.remove(battle.field.bosses, boss);
}

void BossFight::split(const View& battle, Boss* boss) {
    const float scale = boss->getScale();
    const int number = boss->number;
    const int moveType = boss->moveType;
    const int hpClass = boss->hpClass;
    const float smaller = static_cast<float>(scale - 0.1);
    boss->Split();
    GameEvents::record(GameEvents::kBossSplit, number);
    // The action belongs to the boss: it ends with it if the field is cleared first, so no
    // copies are born into a cleared field.
    boss->runAction(eng::Sequence::create(
        eng::ScaleTo::create(kSplitSeconds, smaller),
        eng::CallFunc::create([battle, boss, number, moveType, hpClass, smaller] {
            bearCopies(battle, boss, number, moveType, hpClass, smaller);
        }),
        eng::RemoveSelf::create()));
}

void BossFight::bearCopies(const View& battle, Boss* parent, int number, int moveType, int hpClass, float scale) {
    if (parent->getParent() != &battle.layer) return;  // the copies are born only into the battle
    for (int i = 0; i < 2; ++i) {
        Boss* copy = Boss::create(number, moveType, hpClass, parent->position);
        if (!copy) {
            ENG_LOG("BossFight: a copy of boss %d could not be built", number);
            continue;
        }
        // Each copy comes at full health; its reach against the ship shrinks with it, its body does not.
        copy->setScale(scale);
        copy->contactRadius *= scale;
        battle.field.add(battle.field.bosses, copy, kBossZ);
        GameEvents::record(GameEvents::kBossCreated, number);
    }
    unlist(battle.field.bosses, parent);
}

void BossFight::debris(const View& battle, Boss* boss) {
    eng::Sprite* pieces = eng::Sprite::create("boss_split.png");
    if (!pieces) return;
    pieces->setAnchorPoint({0.5f, 0.5f});
    pieces->setPosition(boss->position);
    pieces->setScale(0);
    pieces->setOpacity(250);
    battle.layer.addChild(pieces, 0);
    const float fade = static_cast<float>(0.5 + 0.1 * (eng::arc4random() % 5));
    pieces->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, boss->getScale()), eng::DelayTime::create(0.2f),
                                            eng::FadeOut::create(fade), eng::RemoveSelf::create()));
}

// ---------------------------------------------------------------- a boss falls

void BossFight::kill(const View& battle, Boss* boss, eng::Vec2 at) {
    const int n = battle.setUp.bossNumber;
    GameEvents::record(GameEvents::kBossKilled, n);
    if (!boss) return;
    // A boss beaten in an earlier run pays nothing; beaten for the first time, every boss of the
    // fight pays, the copies of a split boss included.
    if (battle.record.bossRecord >= n && !battle.run.newBossRecord) return;
    if (!battle.run.newBossRecord) {
        battle.run.newBossRecord = true;
        battle.record.bossRecord = n;
        battle.actions.UpdateBossToDB();
    }
    GameEvents::record(GameEvents::kBossRewardPaid, n);

    switch (boss->hpClass) {
        case 0:
            eng::AudioEngine::instance().playEffect("boss_die.mp3");
            payCoins(battle, n + 30, true);
            break;
        case 1:
            if (eng::arc4random() % 7 == 0) {
                eng::AudioEngine::instance().playEffect("coin.wav");
                if (Item* coin = Item::create(ItemKind::kCoin)) {
                    coin->setPosition(at);
                    battle.field.add(battle.field.items, coin, kCoinZ);
                }
            }
            break;
        case 2: payCoins(battle, n + 10, false); break;
        default: break;
    }
}

void BossFight::payCoins(const View& battle, int count, bool counted) {
    for (int i = 0; i < count; ++i) {
        // The spots are drawn now, the coins follow one by one.
        const eng::Vec2 at = BossSetPieces::fieldPoint(setPieces(battle));
        auto drop = eng::CallFunc::create([battle, at, i, counted] {
            if (i % 3 == 0) eng::AudioEngine::instance().playEffect("coin.wav");
            if (counted) {
                battle.actions.SetItem(ItemKind::kCoin, at);
            } else if (Item* coin = Item::create(ItemKind::kCoin)) {
                coin->setPosition(at);
                battle.field.add(battle.field.items, coin, kCoinZ);
            }
        });
        battle.layer.runAction(
            eng::Sequence::create(eng::DelayTime::create(static_cast<float>(i * kCoinSpacing)), drop));
    }
}
