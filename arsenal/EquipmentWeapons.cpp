/*
 * Fires the weapons that the ship's parts and skills give it, and the bursts and boosts that items
 * lend it. startPartWeapons and startSkills put repeating timers on the battle's layer, and each
 * tick calls a weapon method that builds an Energy and adds it to the field's energies. Delayed
 * steps go through afterSeconds or action sequences on the same layer, so weapon methods test
 * run.isOver when they run, not when they are queued. The closures hold a View by value, but a
 * View is only references, so the battle's parts must outlive the layer's timers and actions.
 * Boosts work by flags in the arsenal state and by scheduling the same timer names at another
 * pace.
 */
#include "arsenal/EquipmentWeapons.h"

#include "arsenal/Energy.h"
#include "arsenal/EnergyKind.h"
#include "arsenal/ItemKind.h"
#include "battle/BattleTags.h"
#include "battle/FieldGeometry.h"
#include "battle/BattleParts.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/Color3B.h"
#include "engine/Color4B.h"
#include "engine/DelayTime.h"
#include "engine/Ease.h"
#include "engine/FadeIn.h"
#include "engine/FadeOut.h"
#include "engine/Label.h"
#include "engine/MoveBy.h"
#include "engine/MoveTo.h"
#include "engine/Random.h"
#include "engine/RefPtr.h"
#include "engine/RemoveSelf.h"
#include "engine/RepeatForever.h"
#include "engine/RotateBy.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Seconds between shots by part level 1 … 5; other levels fire nothing.
constexpr float kFrontSeconds[] = {2.0f, 1.9f, 1.8f, 1.7f, 1.6f};
// Indexed by level - 1 like the table above; levels 2 and 3 share 2.5 s, and levels 4 and 5 share
// 2.4 s.
constexpr float kMiddleSeconds[] = {2.6f, 2.5f, 2.5f, 2.4f, 2.4f};

constexpr float kBackSeconds = 0.01f;       // the booster is checked every frame
constexpr float kIronFrontSeconds = 1.1f;   // the iron frame's head after a boost
constexpr float kIronMiddleSeconds = 0.5f;  // the iron frame's body after a boost
constexpr float kFrontBoostBase = 0.3f;     // a boosted head at boost level 0
constexpr float kMiddleBoostBase = 0.2f;    // a boosted body at boost level 0
constexpr float kBoostSeconds = 6.0f;       // every boost lasts this long
constexpr float kBackFireTrigger = 7;       // the ship must move further than this in a frame to leave fire

constexpr int kBigMissileEmoticon = 100;

constexpr int kKnifeShieldZ = 72;
constexpr int kDartBurstZ = 97;
constexpr int kMoonZ = 98;
constexpr int kMarkerZ = 3;
constexpr int kShellZ = 3;
constexpr int kProjectileZ = 20;
constexpr int kStealthPanelZ = 3;

constexpr float kDegreesPerRadian = 180 / 3.1415926535;
constexpr float kRadiansPerDegree = 0.0174532924f;

// The way the ship's nose points: the ship is drawn nose up, and turned clockwise.
eng::Vec2 noseDirection(const Ship& ship) {
    // Rotation runs clockwise from up while cosine and sine run counter-clockwise from +x, hence
    // 90 - r: rotation 0 gives (0, 1), straight up, and rotation 90 gives (1, 0), to the right.
    const float r = ship.getRotation();
    return {std::cos((90 - r) * kRadiansPerDegree), std::sin((90 - r) * kRadiansPerDegree)};
}

// The angle of the ship's last step, radians counter-clockwise from +x.
float stepAngle(const Ship& ship) {
    // A ship that has not moved has a zero step, for which atan2 gives 0, so whatever is aimed by
    // this angle then points along +x.
    const eng::Vec2 step = ship.GetDelta();
    return std::atan2(step.y, step.x);
}

// A picture drawn nose up, turned to face along the ship's step.
float facingStep(const Ship& ship) { return static_cast<float>(-stepAngle(ship) * 180 / 3.1415926535 + 90); }

}  // namespace

// ---------------------------------------------------------------- the part weapons' timers

EquipmentWeapons::View::View(BattleParts& battle)
    : record(battle.record),
      run(battle.run),
      arsenal(battle.arsenal),
      frame(battle.frame),
      field(battle.field),
      nodes(battle.nodes),
      ship(battle.ship),
      visibleSize(battle.visibleSize),
      layer(battle.layer),
      actions(battle.actions) {}

// The range test guards the table index as well as giving the 0 that callers read as "set no
// timer". Level 3 reads kFrontSeconds[2], 1.8 s.
float EquipmentWeapons::frontSeconds(int level) { return level >= 1 && level <= 5 ? kFrontSeconds[level - 1] : 0.0f; }

float EquipmentWeapons::middleSeconds(int level) {
    return level >= 1 && level <= 5 ? kMiddleSeconds[level - 1] : 0.0f;
}

// The cut is linear, not compounded: a 0.3 s base at level 5 gives 0.85 * 0.3 = 0.255 s. The
// result stays above zero only up to level 33, so item levels must stay below that.
float EquipmentWeapons::boostedSeconds(int level, float baseSeconds) {
    return static_cast<float>((1 - 0.03 * level) * static_cast<double>(baseSeconds));
}

// The string is the timer's key. SuperFront unschedules by exactly this text, so the two must
// change together; the same holds for scheduleMiddle and SuperMiddle.
void EquipmentWeapons::scheduleFront(const View& battle, float seconds) {
    battle.layer.schedule([battle](float) { specialMissile(battle); }, seconds, "specialMissile");
}

void EquipmentWeapons::scheduleMiddle(const View& battle, float seconds) {
    battle.layer.schedule([battle](float) { specialGuideMissile(battle); }, seconds, "specialGuideMissile");
}

// The short interval does not mean constant fire: Shootback decides on each tick whether the ship
// has moved far enough.
void EquipmentWeapons::scheduleBack(const View& battle) {
    battle.layer.schedule([battle](float) { Shootback(battle); }, kBackSeconds, "Shootback");
}

// The pace is the caller's choice, because startSkills is given a different interval depending on
// how the battle began.
void EquipmentWeapons::scheduleBomb(const View& battle, float seconds) {
    battle.layer.schedule([battle](float) { specialBomb(battle); }, seconds, "specialBomb");
}

// Head and body are timed by their level tables, so a level outside 1 to 5 sets no timer. The
// booster has no table: one fixed timer serves each level above 0, and the level matters only when
// Shootback picks the kind of fire.
void EquipmentWeapons::startPartWeapons(const View& battle) {
    const Ship& ship = *battle.ship;
    if (float seconds = frontSeconds(ship.front); seconds > 0) scheduleFront(battle, seconds);
    if (float seconds = middleSeconds(ship.middle); seconds > 0) scheduleMiddle(battle, seconds);
    if (ship.back > 0) scheduleBack(battle);
}

// Mines come on a repeating timer, while the shield and the moon are set up once, at the moment of
// the call. A skill counts as owned only when its field is exactly 1.
void EquipmentWeapons::startSkills(const View& battle, float bombSeconds) {
    if (battle.ship->skill1 == 1) scheduleBomb(battle, bombSeconds);
    if (battle.ship->skill3 == 1) Shield(battle);
    if (battle.ship->skill4 == 1) SetMoon(battle);
}

// A one-shot delay run as an action on the layer. It has no key, so unschedule cannot call it off;
// a callback that must not act after the battle's end has to test run.isOver itself.
void EquipmentWeapons::afterSeconds(const View& battle, float seconds, std::function<void()> then) {
    battle.layer.runAction(
        eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(then))));
}

// ---------------------------------------------------------------- the part weapons

void EquipmentWeapons::specialMissile(const View& battle) {
    if (battle.run.isOver) return;
    eng::AudioEngine::instance().playEffect("missile_head.wav");
    const Ship& ship = *battle.ship;
    // Head missile kinds follow one another from kHeadMissileBase, so the part's level is the
    // offset that picks the kind.
    Energy* missile = Energy::create(ship.front + EnergyKind::kHeadMissileBase, &battle.record, &battle.arsenal);
    if (!missile) return;
    missile->initState(ship.getPosition(), facingStep(ship), 20, noseDirection(ship));
    battle.field.add(battle.field.energies, missile, 0);
}

void EquipmentWeapons::flyToMark(const View& battle, const std::string& picture, float scale, eng::Vec2 target,
                                 std::function<void()> landed) {
    // Held by a RefPtr because the landing closure uses the marker later; the capture keeps it
    // valid until then, even if something else takes it off the layer.
    eng::RefPtr<eng::Sprite> marker = eng::Sprite::create("aim.png");
    if (marker) {
        marker->setPosition(target);
        marker->setScale(0);
        battle.layer.addChild(marker.get(), kMarkerZ);
        marker->runAction(eng::Ease::elasticOut(eng::ScaleTo::create(0.2f, 1)));
    }

    // The marker goes before the isOver test, so it is cleared even when the battle has ended and
    // the burst is dropped. The battle is captured as a View and `landed` is moved in, since both
    // are needed after this method has returned.
    auto land = [battle, marker, landed = std::move(landed)] {
        if (marker) marker->removeFromParent();
        if (!battle.run.isOver) landed();
    };
    const eng::Vec2 from = battle.ship->getPosition();
    eng::Sprite* projectile = eng::Sprite::create(picture);
    if (!projectile) {
        land();  // nothing to fly: it lands at once
        return;
    }
    projectile->setPosition(from);
    // The angle is cut to whole degrees before the quarter turn is added.
    projectile->setRotation(static_cast<float>(static_cast<int>(Field::degrees(from, target)) + 90));
    projectile->setScale(0);
    battle.layer.addChild(projectile, kProjectileZ);
    // Far spots take longer: 3000 px in 4 s.
    const float seconds = from.distance(target) / 3000 * 4;
    // The three steps run in order, so the growth adds to the flight time: a target 1500 px away
    // takes 1500 / 3000 * 4 = 2 s to reach and is hit 2.2 s after launch.
    projectile->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, scale), eng::MoveTo::create(seconds, target),
                                                eng::CallFunc::create([projectile, land] {
                                                    // Leaving the layer may drop the last other
                                                    // reference to the projectile, whose own action is
                                                    // running this callback. The local reference keeps
                                                    // it alive until land() has returned.
                                                    eng::RefPtr<eng::Sprite> keep = projectile;
                                                    projectile->removeFromParent();
                                                    land();
                                                })));
}

void EquipmentWeapons::specialGuideMissile(const View& battle) {
    if (battle.run.isOver) return;
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.playEffect("item6_shoot.wav");
    audio.playEffect("aim.wav");
    // The remainders give x from 100 to 1141 and y from 200 to 2007. These are fixed numbers and
    // do not follow visibleSize.
    const float x = static_cast<float>(eng::arc4random() % 1042 + 100);
    const float y = static_cast<float>(eng::arc4random() % 1808 + 200);
    const eng::Vec2 target(x, y);

    char body[32];
    std::snprintf(body, sizeof body, "body_%d.png", battle.ship->middle);
    // The target is fixed at launch, but the burst's kind is read on landing, from the body level
    // the ship has at that moment.
    flyToMark(battle, body, 0.4f, target, [battle, target] {
        eng::AudioEngine::instance().playEffect("threebomb.mp3");
        if (Energy* burst =
                Energy::create(battle.ship->middle + EnergyKind::kBodyBurstBase, &battle.record, &battle.arsenal)) {
            burst->initState(target);
            battle.field.add(battle.field.energies, burst, 0);
        }
    });
}

void EquipmentWeapons::Shootback(const View& battle) {
    if (battle.run.isOver) return;
    // A ship that stands or creeps leaves no trail.
    if ((battle.frame.shipPos - battle.frame.prevShipPos).length() <= kBackFireTrigger) return;
    // The boost is looked up on each tick, which is why SuperBack only has to set a flag. A
    // boosted booster uses one kind whatever its level; otherwise the level is the offset from
    // kBackFireBase.
    const int kind =
        battle.arsenal.backBoost ? EnergyKind::kBoostedBackFire : battle.ship->back + EnergyKind::kBackFireBase;
    Energy* fire = Energy::create(kind, &battle.record, &battle.arsenal);
    if (!fire) return;
    fire->initState(battle.ship->getPosition());
    battle.field.add(battle.field.energies, fire, 0);
}

void EquipmentWeapons::specialBomb(const View& battle) {
    if (battle.run.isOver) return;
    eng::AudioEngine::instance().playEffect("landmine_setup.wav");
    const Ship& ship = *battle.ship;
    const float a = stepAngle(ship);
    Energy* mine = Energy::create(EnergyKind::kMine, &battle.record, &battle.arsenal);
    if (!mine) return;
    // The same turn as facingStep: a step to the right has a = 0 and gives 90 degrees clockwise, a
    // step straight up gives 0. The direction is the unit vector of that same angle, so picture
    // and course agree.
    mine->initState(ship.getPosition(), 90 - a * kDegreesPerRadian, 25, {std::cos(a), std::sin(a)});
    battle.field.add(battle.field.energies, mine, 0);
}

// ---------------------------------------------------------------- the skills

void EquipmentWeapons::Shield(const View& battle) {
    battle.ship->setShield();
    eng::AudioEngine::instance().playEffect("shield_state.mp3");
}

void EquipmentWeapons::SetMoon(const View& battle) {
    eng::Sprite* moon = eng::Sprite::create("moon.png");
    if (!moon) return;
    moon->setColor({249, 167, 77});
    // The pivot lies far beside the picture, so turning the moon swings it round the ship.
    moon->setAnchorPoint({3, 0.5f});
    // The ship's place is read once, here. kMoonTag is the handle by which the picture can be
    // found on the layer later.
    moon->setPosition(battle.ship->getPosition());
    moon->setOpacity(0);
    battle.layer.addChild(moon, kMoonZ, BattleTags::kMoonTag);
    // Two separate actions run side by side: the fade ends after half a second, while the turning
    // goes on at 360 degrees in 3 s, or 120 degrees a second.
    moon->runAction(eng::FadeIn::create(0.5f));
    moon->runAction(eng::RepeatForever::create(eng::RotateBy::create(3.0f, 360)));
}

// The flag and the ship's fading come before any picture is loaded, so the stealth holds even when
// the panel is missing. No weapon timer is started here; UnSetStealth does that when the stealth
// ends.
void EquipmentWeapons::SetStealth(const View& battle) {
    battle.run.isStealth = true;
    battle.ship->SetHide();
    eng::Sprite* panel = eng::Sprite::create("stealth_bg.png");
    if (!panel) return;
    panel->setPosition(battle.visibleSize.width / 2, battle.visibleSize.height - 300);
    panel->setScale(0);
    battle.layer.addChild(panel, kStealthPanelZ);
    panel->runAction(eng::Ease::exponentialOut(eng::ScaleTo::create(0.2f, 1)));
    // The battle clock counts this down to the end of the stealth.
    if (eng::Label* countdown = eng::Label::create("7", "fonts/Roboto-Regular.ttf", 40)) {
        countdown->setAnchorPoint({0.5f, 0.5f});
        countdown->setTextColor({137, 159, 163, 255});
        countdown->setHorizontalAlignment(eng::TextHAlignment::Center);
        countdown->setPosition(panel->getContentSize().width / 2, 28);
        // The label is a child of the panel, so it scales and leaves with it. UnSetStealth depends
        // on this nesting, as it finds the panel through the label's parent.
        panel->addChild(countdown, 4);
        battle.nodes.stealthLabel = countdown;
    }
}

// Ends what SetStealth began: a ring goes off at the ship, the flag is lowered, the ship shows,
// the panel shrinks away, and then the weapon and skill timers held back until now are started.
void EquipmentWeapons::UnSetStealth(const View& battle) {
    shootEMP(battle);
    battle.run.isStealth = false;
    battle.ship->UnHide();
    if (battle.nodes.stealthLabel) {
        // The panel is reached through its label and is shrunk only while it still hangs directly
        // on the battle's layer.
        if (eng::Node* panel = battle.nodes.stealthLabel->getParent(); panel && panel->getParent() == &battle.layer)
            panel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 0), eng::RemoveSelf::create()));
    }
    // The iron frame keeps its own faster timers.
    if (!battle.arsenal.ironMode) startPartWeapons(battle);
    // A ship that held its fire makes up for it with mines more often.
    startSkills(battle, 4.2f);
}

// ---------------------------------------------------------------- the items' weapon bursts

void EquipmentWeapons::SuperShield(const View& battle) {
    // Immortality and the ship's own shield are set before the knives are made, so both hold even
    // when no knives can be created.
    battle.run.isImmortal = true;
    battle.ship->setSuperShield();
    Energy* knives = Energy::create(EnergyKind::kKnifeShield, &battle.record, &battle.arsenal);
    if (!knives) return;
    knives->initState(battle.ship->getPosition());
    battle.field.add(battle.field.energies, knives, kKnifeShieldZ);
}

// Only the wind-up: sound and charging now, the shot 0.8 s later. The battle can end in between,
// so shootMissile tests isOver again.
void EquipmentWeapons::pre_shootMissile(const View& battle) {
    eng::AudioEngine::instance().playEffect("charge_shoot.mp3");
    battle.ship->chargeEnergy();
    afterSeconds(battle, 0.8f, [battle] { shootMissile(battle); });
}

void EquipmentWeapons::shootMissile(const View& battle) {
    if (battle.run.isOver) return;
    battle.actions.showImoticon(kBigMissileEmoticon);
    const Ship& ship = *battle.ship;
    Energy* missile = Energy::create(EnergyKind::kBigMissile, &battle.record, &battle.arsenal);
    if (!missile) return;
    // Picture and course both come from the ship's rotation, so this missile goes where the nose
    // points, even if the ship is drifting another way.
    missile->initState(ship.getPosition(), ship.getRotation(), 25, noseDirection(ship));
    battle.field.add(battle.field.energies, missile, 0);
}

void EquipmentWeapons::ShootMultishot(const View& battle) {
    // An empty list has to be turned away here, because the draw below would otherwise ask for an
    // index between 0 and -1.
    if (battle.run.isOver || battle.field.bullets.empty()) return;
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.playEffect("item6_shoot.wav");
    // Three darts at item level 0 and one more per level, so level 4 throws seven, even when fewer
    // bullets are on the field.
    const int darts = battle.record.itemLevel[ItemKind::kMultishot] + 3;
    for (int i = 0; i < darts; ++i) {
        // The same bullet may be picked twice; it is held where it is until the dart lands.
        Bullet* bullet =
            battle.field.bullets[eng::randomInt(0, static_cast<int>(battle.field.bullets.size()) - 1)].get();
        // The position is copied because the bullet may be gone before the dart lands; the closure
        // keeps the spot and never the bullet.
        const eng::Vec2 target = bullet->getPosition();
        bullet->Stop();
        audio.playEffect("aim.wav");
        flyToMark(battle, "item_13.png", 1, target, [battle, target] {
            eng::AudioEngine::instance().playEffect("threebomb.mp3");
            if (Energy* burst = Energy::create(EnergyKind::kDartBurst, &battle.record, &battle.arsenal)) {
                burst->initState(target);
                battle.field.add(battle.field.energies, burst, kDartBurstZ);
            }
        });
    }
}

// The count starts from zero before the first shot, so a turret gets its full run. After the 0.8 s
// wind-up shootMachinegun keeps itself going.
void EquipmentWeapons::pre_shootMachinegun(const View& battle) {
    if (battle.run.isOver) return;
    battle.arsenal.machineShotCount = 0;
    battle.ship->setMachineGun();
    eng::AudioEngine::instance().playEffect("pre_machine.mp3");
    afterSeconds(battle, 0.8f, [battle] { shootMachinegun(battle); });
}

// One call is one shot. Each call queues the next one 0.05 s later, so returning early, at the
// battle's end or at the shot limit, is what stops the gun. Aim follows the ship's last step
// rather than its nose.
void EquipmentWeapons::shootMachinegun(const View& battle) {
    if (battle.run.isOver) return;
    const Ship& ship = *battle.ship;
    const float a = stepAngle(ship);
    const eng::Vec2 from = ship.getPosition();
    if (Energy* missile = Energy::create(EnergyKind::kTurretMissile, &battle.record, &battle.arsenal)) {
        missile->initState(from, 90 - a * kDegreesPerRadian, 35, {std::cos(a), std::sin(a)});
        // Starts invisible so that the fade-in below has something to do; the missile is already
        // on the field during that tenth of a second.
        missile->setOpacity(0);
        battle.field.add(battle.field.energies, missile, 0);
        missile->runAction(eng::FadeIn::create(0.1f));
    }

    battle.arsenal.machineShotCount += 1;
    // One turret fires 3·L + 81 missiles and then packs away.
    if (battle.arsenal.machineShotCount > 3 * battle.record.itemLevel[ItemKind::kTurret] + 80) {
        breakMachine(battle);
        // Covers the second in which the turret packs away; breakMachine has already queued
        // ChangeImmortalState for the end of it.
        battle.run.isImmortal = true;
        return;
    }
    // Sounds on shots 1, 11, 21 and so on, about every half second, with the first shot included.
    // The last shot has already returned above, so at level 0 shot 81 stays silent.
    if (battle.arsenal.machineShotCount % 10 == 1) eng::AudioEngine::instance().playEffect("machine_fire.mp3");
    if (battle.arsenal.machineShotCount % 2 == 0) {
        // Every other shot throws a spent shell out behind the turret.
        const float turn = static_cast<float>(eng::arc4random() % 360);
        // The remainder is unsigned, so it is cast to int before 30 is taken off; without the cast
        // a value such as 10 - 30 would wrap to a huge number. The scatter runs from -30 to 29.
        const float dx = static_cast<float>(static_cast<int>(eng::arc4random() % 60) - 30);
        const float dy = static_cast<float>(static_cast<int>(eng::arc4random() % 60) - 30);
        if (eng::Sprite* shell = eng::Sprite::create("empty_missile.png")) {
            shell->setPosition(from);
            battle.layer.addChild(shell, kShellZ);
            // 300 px against the firing direction, plus the scatter: with a = 0 the shell moves by
            // (-300 + dx, dy).
            const eng::Vec2 away(-300 * std::cos(a) + dx, -300 * std::sin(a) + dy);
            // Flight and spin share the first 0.7 s, the fade takes 0.3 s, and then the shell
            // removes itself, so none stays on the layer longer than about a second.
            shell->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::Ease::exponentialOut(eng::MoveBy::create(0.7f, away)),
                                   eng::Ease::exponentialOut(eng::RotateBy::create(0.7f, turn))),
                eng::Ease::exponentialOut(eng::FadeOut::create(0.3f)), eng::RemoveSelf::create()));
        }
    }
    afterSeconds(battle, 0.05f, [battle] { shootMachinegun(battle); });
}

// Three rings go off, at 0, 0.5 and 1 s, and ChangeImmortalState is called as the second runs out.
void EquipmentWeapons::breakMachine(const View& battle) {
    battle.ship->unsetMachineGun();
    shootEMP(battle);
    battle.layer.runAction(
        eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([battle] { shootEMP(battle); }),
                              eng::DelayTime::create(0.5f), eng::CallFunc::create([battle] { shootEMP(battle); })));
    afterSeconds(battle, 1.0f, [battle] { battle.actions.ChangeImmortalState(); });
}

// The ship's place is read on each call, so the delayed rings of breakMachine open where the ship
// is by then, not where the turret stopped.
void EquipmentWeapons::shootEMP(const View& battle) {
    eng::AudioEngine::instance().playEffect("threebomb.mp3");
    Energy* ring = Energy::create(EnergyKind::kEmp, &battle.record, &battle.arsenal);
    if (!ring) return;
    ring->initState(battle.ship->getPosition());
    battle.field.add(battle.field.energies, ring, 0);
}

// ---------------------------------------------------------------- the boosts

void EquipmentWeapons::SuperFront(const View& battle) {
    if (battle.ship->front <= 0) return;
    battle.arsenal.frontBoost = true;
    // allBoost chooses whose item level sets the pace, so SuperAll has to raise it before calling
    // here.
    const int level = battle.record.itemLevel[battle.arsenal.allBoost ? ItemKind::kAllBoost : ItemKind::kFrontBoost];
    // Level 0 gives 0.3 s between missiles, level 5 gives 0.255 s.
    scheduleFront(battle, boostedSeconds(level, kFrontBoostBase));
    // Each pick-up has its own end; the first to come puts the normal pace back.
    afterSeconds(battle, kBoostSeconds, [battle] {
        battle.arsenal.frontBoost = false;
        battle.arsenal.allBoost = false;
        // The boosted timer is taken off before the isOver test, so it stops in either case; only
        // a running battle gets a new one.
        battle.layer.unschedule("specialMissile");
        if (battle.run.isOver) return;  // the battle's timers have all stopped
        // The mode and the head level are read when the boost ends, not when it began, so a ship
        // that has become the iron frame meanwhile goes on at 1.1 s.
        const float seconds = battle.arsenal.ironMode ? kIronFrontSeconds : frontSeconds(battle.ship->front);
        if (seconds > 0) scheduleFront(battle, seconds);
    });
}

// Works like SuperFront, on the body's flag, timer and tables: a 0.2 s base that level 5 cuts to
// 0.17 s, then back to 0.5 s for the iron frame or to the level's own interval.
void EquipmentWeapons::SuperMiddle(const View& battle) {
    if (battle.ship->middle <= 0) return;
    battle.arsenal.middleBoost = true;
    const int level = battle.record.itemLevel[battle.arsenal.allBoost ? ItemKind::kAllBoost : ItemKind::kMiddleBoost];
    scheduleMiddle(battle, boostedSeconds(level, kMiddleBoostBase));
    afterSeconds(battle, kBoostSeconds, [battle] {
        battle.arsenal.middleBoost = false;
        battle.arsenal.allBoost = false;
        battle.layer.unschedule("specialGuideMissile");
        if (battle.run.isOver) return;
        const float seconds = battle.arsenal.ironMode ? kIronMiddleSeconds : middleSeconds(battle.ship->middle);
        if (seconds > 0) scheduleMiddle(battle, seconds);
    });
}

// No timer is touched, since Shootback already ticks and reads backBoost each time. The iron frame
// gets no boosted trail.
void EquipmentWeapons::SuperBack(const View& battle) {
    if (battle.arsenal.ironMode || battle.ship->back <= 0) return;
    battle.arsenal.backBoost = true;
    afterSeconds(battle, kBoostSeconds, [battle] {
        battle.arsenal.backBoost = false;
        battle.arsenal.allBoost = false;
    });
}

// Needs all three parts, or nothing happens. allBoost goes up first so that the head and body
// boosts read the level of kAllBoost; the delayed ends of the single boosts lower it again.
void EquipmentWeapons::SuperAll(const View& battle) {
    const Ship& ship = *battle.ship;
    if (ship.front <= 0 || ship.middle <= 0 || ship.back <= 0) return;
    battle.arsenal.allBoost = true;
    SuperFront(battle);
    SuperMiddle(battle);
    SuperBack(battle);
}
