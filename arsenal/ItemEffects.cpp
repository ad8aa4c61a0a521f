/*
 * Turns the taking of an item, the bursting of a shield or a purchase in the battle shop into what
 * happens on the field. An effect typically pairs a sound with passing sprites on the battle's
 * layer, weapon objects added to the field's list of energies, and a flag or count in the arsenal
 * state. Whatever comes later runs as a timed callback on that layer. Such a callback holds a copy
 * of the View, which is a bundle of references, so the battle's parts must outlive every pending
 * callback. Several effects do nothing once the run is over, and delayed ones may test that again
 * when they fire.
 */
#include "arsenal/ItemEffects.h"

#include "arsenal/Energy.h"
#include "arsenal/EnergyKind.h"
#include "arsenal/ItemKind.h"
#include "battle/BattleHud.h"
#include "battle/BattleTags.h"
#include "battle/Field.h"
#include "battle/BattleParts.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Ease.h"
#include "engine/FadeOut.h"
#include "engine/MoveBy.h"
#include "engine/MoveTo.h"
#include "engine/Random.h"
#include "engine/RefPtr.h"
#include "engine/RemoveSelf.h"
#include "engine/RotateBy.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace {

// tags and z-orders
constexpr int kSmogTag = 369;
constexpr int kBlackholeTag = 6666;      // the hole itself: bullets are pulled towards it
constexpr int kBlackholeSwirlTag = 6667;
constexpr int kStunZ = 2;
constexpr int kBombBlastZ = 70;
constexpr int kSkullZ = 200;
constexpr int kSwiperZ = 100;
// One below the head, so that the head covers the stretch where the two pictures overlap.
constexpr int kSwiperBodyZ = 99;
constexpr int kMineZ = 70;

constexpr double kPacmanDegreesPerRadian = 180 / 3.1415926535;
constexpr float kSwiperBodyReach = 38;  // the body's right edge lies this far right of the head's centre
constexpr float kStormSeconds = 1.0f;
// down-left across the field, close to 210°
constexpr eng::Vec2 kStormDelta{-0.86536103f, -0.50114894f};

// Adds 5% per upgrade level, so level 4 gives 1.2. The level table is indexed by the kind's own
// number, with no shift down by one.
float levelScale(const ItemEffects::View& battle, int kind) {
    return static_cast<float>(1 + 0.05 * battle.record.itemLevel[kind]);
}

// Runs `then` on the battle after `seconds`.
void afterSeconds(const ItemEffects::View& battle, float seconds, std::function<void()> then) {
    // Each call starts a sequence of its own, so waits set in the same moment run side by side.
    // That is why the fire stream and the mines give every step its full delay from the start, not
    // the gap to the step before.
    battle.layer.runAction(
        eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(then))));
}

// A weapon object at a place, added to the field; null when its picture is missing.
Energy* placeEnergy(const ItemEffects::View& battle, int kind, eng::Vec2 at, int zOrder) {
    Energy* energy = Energy::create(kind, &battle.record, &battle.arsenal);
    if (!energy) return nullptr;
    energy->initState(at);
    battle.field.add(battle.field.energies, energy, zOrder);
    return energy;
}

// Like placeEnergy, but for a weapon that travels. Angle and delta are separate arguments and
// nothing here checks that they agree. The pac-man, the spread shot and the storm pass degrees
// clockwise from straight up to match delta; the swiper passes 0 although it moves right.
Energy* launchEnergy(const ItemEffects::View& battle, int kind, eng::Vec2 at, float angle, float speed, eng::Vec2 delta,
                     int zOrder) {
    Energy* energy = Energy::create(kind, &battle.record, &battle.arsenal);
    if (!energy) return nullptr;
    energy->initState(at, angle, speed, delta);
    battle.field.add(battle.field.energies, energy, zOrder);
    return energy;
}

double distance(eng::Vec2 a, eng::Vec2 b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// a uniform fraction in [0, 1)
float fraction() { return static_cast<float>(eng::lrand48() / 2147483648.0); }

}  // namespace

// ---------------------------------------------------------------- the items

ItemEffects::View::View(BattleParts& battle)
    : record(battle.record),
      run(battle.run),
      arsenal(battle.arsenal),
      field(battle.field),
      nodes(battle.nodes),
      ship(battle.ship),
      visibleSize(battle.visibleSize),
      layer(battle.layer),
      actions(battle.actions) {}

void ItemEffects::DoStop(const View& battle) {
    eng::AudioEngine::instance().playEffect("stop_sound.mp3");
    const eng::Vec2 at = battle.ship->getPosition();
    // The picture grows by the same factor as the reach, so the two must be changed together: at
    // level 4 the scale is 1.2 and stopRadius gives 684.
    const float grown = levelScale(battle, ItemKind::kStop);
    if (eng::Sprite* stun = eng::Sprite::create("stun.png")) {
        stun->setPosition(at);
        stun->setScale(0);
        battle.layer.addChild(stun, kStunZ);
        stun->runAction(eng::Sequence::create(eng::ScaleTo::create(0.7f, grown), eng::RemoveSelf::create()));
    }
    // Only what lies inside the reach stops: a bullet exactly on its edge keeps moving.
    const double reach = stopRadius(battle.record.itemLevel[ItemKind::kStop]);
    // Bullets get the Stop call alone; the timed ChangeState further down is for bosses.
    for (const auto& bullet : battle.field.bullets)
        if (distance(bullet->getPosition(), at) < reach) bullet->Stop();
    for (const auto& boss : battle.field.bosses) {
        if (distance(boss->getPosition(), at) >= reach) continue;
        boss->Stop();
        eng::RefPtr<Boss> held = boss;  // a boss that falls meanwhile is still there to be told
        afterSeconds(battle, 3.0f, [held] { held->ChangeState(); });
    }
}

void ItemEffects::bombMissile(const View& battle) {
    if (battle.run.isOver) return;
    eng::AudioEngine::instance().playEffect("item_Bomb.mp3");
    const eng::Vec2 at = battle.ship->getPosition();
    // The result is ignored on purpose of independence: blast and skull each appear even if the
    // other's picture cannot be loaded.
    placeEnergy(battle, EnergyKind::kBombBlast, at, kBombBlastZ);
    eng::Sprite* skull = eng::Sprite::create("skeleton.png");
    if (!skull) return;
    skull->setPosition(at);
    skull->setScale(0);
    battle.layer.addChild(skull, kSkullZ);
    // The skull waits 0.3 s, pops up for 0.5 s, then rises and fades together. A spawn lasts as
    // long as its longest part, here the 3 s fade, so the sprite is removed after 3.8 s.
    skull->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.3f),
                              eng::Ease::backOut(eng::ScaleTo::create(0.5f, levelScale(battle, ItemKind::kSkullBomb))),
                              eng::Spawn::create(eng::MoveBy::create(2.5f, {0, 200}), eng::FadeOut::create(3.0f)),
                              eng::RemoveSelf::create()));
}

void ItemEffects::shootPacman(const View& battle) {
    if (battle.run.isOver) return;
    battle.arsenal.pacmanActive = true;
    // It sets off the way the ship is heading; the collision pass aims it at bullets from then on.
    const eng::Vec2 step = battle.ship->GetDelta();
    // Going through the angle gives a step of length one whatever the ship's own step was, leaving
    // the pace to the speed argument. A step of (0, 3) gives (0, 1) and picture angle 0; a ship at
    // rest gives atan2(0, 0) = 0, so the pac-man sets off to the right.
    const double a = std::atan2(step.y, step.x);
    battle.arsenal.nearestBulletStep = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    launchEnergy(battle, EnergyKind::kPacman, battle.ship->getPosition(),
                 static_cast<float>(90 - a * kPacmanDegreesPerRadian), 5, battle.arsenal.nearestBulletStep, 0);
}

void ItemEffects::spreadMissile(const View& battle) {
    if (battle.run.isOver) return;
    eng::AudioEngine::instance().playEffect("threebomb.mp3");
    // Three headings, 0, 120 and 240 degrees clockwise from up. Taking off 90 and negating the
    // sine turns them into steps with y upwards: 0 gives about (0, 1), straight up, and 120 gives
    // about (0.87, -0.5), down to the right.
    for (int i = 0; i <= 240; i += 120) {
        const double b = (i - 90) * 3.14 / 180;
        launchEnergy(battle, EnergyKind::kSpreadMissile, battle.ship->getPosition(), static_cast<float>(i), 20,
                     {static_cast<float>(std::cos(b)), static_cast<float>(std::sin(-b))}, 0);
    }
}

void ItemEffects::shootFireSchedule(const View& battle) {
    if (battle.run.isOver) return;
    battle.arsenal.fireActive = true;
    battle.arsenal.fireCount = 0;
    const int fires = fireCount(battle.record.itemLevel[ItemKind::kFire]);
    // The whole stream is queued at once. At level 0 that is 60 fires, the last 2.36 s after the
    // start. The final one carries its own mark because a stream shorter than kFireActiveLimit
    // never reaches that count.
    for (int i = 0; i < fires; ++i) {
        const bool last = i == fires - 1;
        afterSeconds(battle, static_cast<float>(i) * kFireGap, [battle, last] { shootFire(battle, last); });
    }
}

void ItemEffects::shootFire(const View& battle, bool lastOfStream) {
    if (battle.run.isOver) return;
    // Counted before the picture is created, so the stream still reaches its end when a fire
    // cannot be made.
    battle.arsenal.fireCount += 1;
    // With the count already raised, the sound comes on fires 6, 12, 18 and so on, not on the
    // first.
    if (battle.arsenal.fireCount % 6 == 0) eng::AudioEngine::instance().playEffect("fire.wav");
    if (Energy* fire = Energy::create(EnergyKind::kFire, &battle.record, &battle.arsenal)) {
        // The ship's place is read as each fire is dropped, not when the stream was queued, which
        // is what lays the fires along its track.
        fire->initState(battle.ship->getPosition());
        fire->setAnchorPoint({0.5f, 0});
        battle.field.add(battle.field.energies, fire, 0);
    }
    // Whichever comes first clears the flag. Level 3 has 69 fires, so the last one does it; level
    // 4 has 72, so the 70th does it and two more still follow.
    if (battle.arsenal.fireCount == kFireActiveLimit || lastOfStream) battle.arsenal.fireActive = false;
}

void ItemEffects::slowBullet(const View& battle) {
    if (battle.run.isOver) return;
    battle.arsenal.slowActive = true;
    eng::AudioEngine::instance().playEffect("spider.wav");
    if (eng::Sprite* smog = eng::Sprite::create("smog.png")) {
        smog->setPosition(battle.ship->getPosition());
        smog->setScale(0);
        battle.layer.addChild(smog, 0, kSmogTag);
        // The smog takes 0.7 s to grow, holds for 5 s and fades for 0.5 s, 6.2 s in all. The
        // slowing is timed from the moment of taking, so it ends 0.7 s before the fade begins.
        smog->runAction(eng::Sequence::create(eng::ScaleTo::create(0.7f, 3), eng::DelayTime::create(kSlowSeconds),
                                              eng::FadeOut::create(0.5f), eng::RemoveSelf::create()));
    }
    afterSeconds(battle, kSlowSeconds, [battle] { unslowBullet(battle); });
}

void ItemEffects::unslowBullet(const View& battle) { battle.arsenal.slowActive = false; }

void ItemEffects::SplitScreen(const View& battle) {
    if (battle.run.isOver) return;
    auto& audio = eng::AudioEngine::instance();
    audio.playEffect("swipe.wav");
    audio.pauseBackgroundMusic();
    battle.arsenal.splitScreenOn = true;
    const eng::Vec2 start{0, battle.visibleSize.height * 0.5f};
    // The speed falls as the level rises, from 9 at level 0 to 6.3 at level 10, so an upgraded
    // swiper moves more slowly.
    Energy* head = launchEnergy(battle, EnergyKind::kSwiper, start, 0,
                                swiperSpeed(battle.record.itemLevel[ItemKind::kSwiper]), {1, 0}, kSwiperZ);
    if (head) head->setAnchorPoint({0.5f, 0.5f});
    // The weapon pass keeps the body trailing the head and clears both off the far side.
    if (eng::Sprite* body = eng::Sprite::create("swiper_body.png")) {
        // Anchored at the middle of its right edge, the body stretches to the left of the head, so
        // at the start all but its front 38 units lie off the screen.
        body->setAnchorPoint({1, 0.5f});
        body->setPosition(start.x + kSwiperBodyReach, start.y);
        battle.layer.addChild(body, kSwiperBodyZ, BattleTags::kSwiperBodyTag);
    }
}

void ItemEffects::SetBlackhole(const View& battle) {
    battle.arsenal.blackholeActive = true;
    const int level = battle.record.itemLevel[ItemKind::kBlackhole];
    // Keeps the hole's centre 75 from the sides and 250 from top and bottom: a width of 640 gives
    // a span of 490 and x from 75 to 564. The visible size must exceed 150 by 500, because a span
    // of zero would divide by zero and a negative one would wrap to a huge unsigned number.
    const auto spanX = static_cast<uint32_t>(static_cast<int>(battle.visibleSize.width) - 150);
    const auto spanY = static_cast<uint32_t>(static_cast<int>(battle.visibleSize.height) - 500);
    const uint32_t rx = eng::arc4random();
    const uint32_t ry = eng::arc4random();
    const eng::Vec2 p{static_cast<float>(rx % spanX + 75), static_cast<float>(ry % spanY + 250)};

    if (eng::Sprite* hole = eng::Sprite::create("item_12_1.png")) {
        hole->setPosition(p);
        hole->setScale(0);
        battle.layer.addChild(hole, 2, kBlackholeTag);
        hole->runAction(eng::ScaleTo::create(0.3f, 0.7f));
    }
    if (eng::Sprite* swirl = eng::Sprite::create("item_12_2.png")) {
        swirl->setPosition(p);
        swirl->setScale(0);
        battle.layer.addChild(swirl, 3, kBlackholeSwirlTag);
        // The turn is given 15 s so that it is still running when the hole closes, which at level
        // 10 is after 12 s.
        swirl->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                               eng::Spawn::create(eng::ScaleTo::create(0.3f, 1.1f),
                                                                  eng::RotateBy::create(15.0f, -1500))));
    }
    // Specks of the field swirl in one after another until just before the hole closes.
    const int specks = 5 * level + 70;
    // One speck starts every 0.1 s, so five more per level fill the extra half second the hole
    // stays open. At level 4 there are 90, the last starting at 8.9 s, and the hole closes at 9 s.
    // Change the count, the gap and the closing time together.
    for (int i = 0; i < specks; ++i) {
        const uint32_t r1 = eng::arc4random();
        const uint32_t r2 = eng::arc4random();
        // The remainder is cast to int before the subtraction; left unsigned, anything above 200
        // would wrap round instead of giving a negative offset. The offsets run from -199 to 200.
        const eng::Vec2 at{p.x + (200 - static_cast<int>(r1 % 400)), p.y + (200 - static_cast<int>(r2 % 400))};
        eng::Sprite* speck = eng::Sprite::create("item_12_3.png");
        if (!speck) continue;
        speck->setPosition(at);
        speck->setScale(0);
        // Every speck has its own tag, so one hole takes up 5 * level + 70 consecutive tags from
        // kEffectTagsBegin.
        battle.layer.addChild(speck, 3, BattleTags::kEffectTagsBegin + i);
        speck->runAction(
            eng::Sequence::create(eng::DelayTime::create(static_cast<float>(i * 0.1)),
                                  eng::ScaleTo::create(0.3f, 0.7f + 0.3f * fraction()),
                                  eng::Spawn::create(eng::ScaleTo::create(0.3f, 0), eng::MoveTo::create(0.5f, p)),
                                  eng::RemoveSelf::create()));
    }
    auto& audio = eng::AudioEngine::instance();
    audio.pauseBackgroundMusic();
    audio.playEffect("blackhole.wav");

    afterSeconds(battle, static_cast<float>(7 + 0.5 * level), [battle] {
        // A battle that has ended keeps its hole: the end layer covers it.
        if (battle.run.isOver) return;
        eng::AudioEngine::instance().resumeBackgroundMusic();
        battle.arsenal.blackholeActive = false;
        // Found by tag when the time comes, so a picture that was never created or has already
        // gone is simply passed over.
        if (eng::Node* hole = battle.layer.getChildByTag(kBlackholeTag))
            hole->runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f, 0), eng::RemoveSelf::create()));
        if (eng::Node* swirl = battle.layer.getChildByTag(kBlackholeSwirlTag))
            swirl->runAction(eng::Sequence::create(eng::ScaleTo::create(0.4f, 0), eng::RemoveSelf::create()));
    });
}

// ---------------------------------------------------------------- the shield

void ItemEffects::bombSheild(const View& battle) {
    eng::AudioEngine::instance().playEffect("shield_bomb.mp3");
    battle.ship->unsetShield();
    placeEnergy(battle, EnergyKind::kShieldBurst, battle.ship->getPosition(), 0);
    // The shield is already off by now; the delay before this call is what makes up the second's
    // safety.
    afterSeconds(battle, 1.0f, [battle] { battle.actions.ChangeImmortalState(); });
}

// ---------------------------------------------------------------- the shop's area attacks

void ItemEffects::DoLandmines(const View& battle) {
    // Refuses without a sound or a charge. Exactly kMinePrice coins is enough and leaves a balance
    // of 0.
    if (battle.run.isShopHelpOpen || battle.record.coin < kMinePrice) return;
    eng::AudioEngine::instance().playEffect("shop_enter.wav");
    battle.record.coin -= kMinePrice;
    // Must follow the deduction, since it shows the balance from the record as it stands.
    BattleHud::showBalance(battle.nodes, battle.record);
    battle.actions.CloseShop();
    dropMines(battle);
}

void ItemEffects::DoLandminesSchedule(const View& battle) { dropMines(battle); }

void ItemEffects::dropMines(const View& battle) {
    for (int i = 0; i < kMineCount; ++i) {
        // Places are drawn up front and captured by value, so each callback only sets down a mine
        // already decided. The remainders keep x and y from 0 to one less than the field's width
        // and height.
        const uint32_t r1 = eng::arc4random();
        const uint32_t r2 = eng::arc4random();
        const eng::Vec2 at{static_cast<float>(r1 % Field::kWidth), static_cast<float>(r2 % Field::kHeight)};
        afterSeconds(battle, static_cast<float>(i * 0.1), [battle, i, at] {
            // Twenty mines land between 0 and 1.9 s, and every third one sounds, from index 0 to
            // 18: seven sounds in all.
            if (i % 3 == 0) eng::AudioEngine::instance().playEffect("landmine_setup.wav");
            placeEnergy(battle, EnergyKind::kMine, at, kMineZ);
        });
    }
}

void ItemEffects::DoStorm(const View& battle) {
    if (battle.run.isShopHelpOpen || battle.record.coin < kStormPrice) return;
    eng::AudioEngine::instance().playEffect("shop_enter.wav");
    battle.record.coin -= kStormPrice;
    BattleHud::showBalance(battle.nodes, battle.record);
    // Must be zero before the timer starts: ShootStorm stops only when the count equals
    // kStormShots, so a leftover 10 would step to 11 and pass the stop.
    battle.arsenal.stormCount = 0;
    // The timer's name is the key ShootStorm uses to stop it, so the two strings must stay the
    // same.
    battle.layer.schedule([battle](float) { ShootStorm(battle); }, kStormSeconds, "ShootStorm");
    battle.actions.CloseShop();
}

void ItemEffects::ShootStorm(const View& battle) {
    // Tested before the count goes up, so shots 1, 4, 7 and 10 sound.
    if (battle.arsenal.stormCount % 3 == 0) eng::AudioEngine::instance().playEffect("store_storm.wav");
    battle.arsenal.stormCount += 1;
    // The tenth tick still fires; there is no eleventh.
    if (battle.arsenal.stormCount == kStormShots) battle.layer.unschedule("ShootStorm");
    const uint32_t r1 = eng::arc4random();
    const uint32_t r2 = eng::arc4random();
    // Bodies start beyond the top right corner. The wide spread in x becomes a spread in height:
    // one starting 1000 further right has dropped about 579 more by the time it reaches the
    // field's right edge.
    const eng::Vec2 at{static_cast<float>(Field::kWidth + r1 % 3000), static_cast<float>(Field::kHeight + r2 % 400)};
    // 240 degrees clockwise from up is the same heading as kStormDelta, so the two have to change
    // together.
    launchEnergy(battle, EnergyKind::kStorm, at, 240, 30, kStormDelta, 0);
}
