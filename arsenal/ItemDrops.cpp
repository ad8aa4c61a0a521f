/*
 * Decides which pickups appear, where they appear and what happens when the ship touches one.
 * StageSetItem and BossSetItem draw a random kind, pass it through rejected and hand an accepted
 * one to SetItem, which places it and raises run.itemCount, the number that holds back further
 * drops. CheckItem tests the ship's circle against the items on the field and sends a taken kind
 * through collect to the battle's actions. Do6items sells a bundle that goes onto the field
 * without SetItem. Delayed callbacks copy the View, which is only references, so the battle's
 * parts must outlive the layer's actions.
 */
#include "arsenal/ItemDrops.h"

#include "app/GameEvents.h"
#include "arsenal/Item.h"
#include "arsenal/ItemKind.h"
#include "battle/BattleHud.h"
#include "battle/BattleParts.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Ease.h"
#include "engine/FadeOut.h"
#include "engine/MoveBy.h"
#include "engine/Random.h"
#include "engine/RemoveSelf.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "engine/TurnAroundY.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace ItemKind;

// An ordinary stage drops kinds 1 … highest; later stages bring stronger items.
struct KindsByStage {
    // The lowest stage at which the row applies, and the highest kind it lets drop.
    int fromStage;
    int highest;
};
// Must stay sorted from late stages to early ones, because highestKind takes the first row that
// fits. Stage 45 fails 50, passes 40 and gets kBlackhole.
constexpr KindsByStage kKindsByStage[] = {{50, kAllBoost}, {40, kBlackhole}, {30, kCallZelbrin},
                                          {20, kFire},     {10, kSpread},    {5, kMultishot}};
// Used below stage 5, where no row fits.
constexpr int kFirstStagesHighest = kBigMissile;

// The info pop-ups: each band of stages introduces its own kinds.
struct InfoBand {
    // Both pairs are inclusive at both ends.
    int firstStage, lastStage;
    int firstKind, lastKind;
};
// The bands do not overlap and leave no gap from stage 1 to 59, so a stage in that range has
// exactly one band.
constexpr InfoBand kInfoBands[] = {
    {1, 4, kCoin, kBigMissile},         {5, 9, kShield, kMultishot},   {10, 19, kPacman, kSpread},
    {20, 29, kTurret, kFire},           {30, 39, kSlow, kCallZelbrin}, {40, 49, kKnifeShield, kBlackhole},
    {50, 59, kFrontBoost, kAllBoost},
};
constexpr int kMaxInfoPopups = 3;  // per battle

// Kinds that never drop while one of their kind is on the field; the shield only on ordinary stages.
constexpr int kUniqueKinds[] = {kPacman,  kTurret,    kFire,      kSlow,       kKnifeShield, kSwiper,
                                kBlackhole, kFrontBoost, kMiddleBoost, kBackBoost, kAllBoost};

// The shop's bundle: eight kinds, drawn evenly, and six slots round the centre.
constexpr int kBundleKinds[] = {kCoin, kStop, kSkullBomb, kBigMissile, kMultishot, kShield, kTurret, kCallZelbrin};
constexpr int kBundleSize = 6;
constexpr float kBundleSpacing = 0.5f;  // seconds between the bundle's items
// Offsets from the centre, clockwise from the top on a circle of about 400 px, 60 degrees apart:
// 400 * sin 60° is about 346 and 400 * cos 60° is 200.
const eng::Vec2 kBundleSlots[kBundleSize] = {{0, 400}, {346, 200}, {346, -200}, {0, -400}, {-346, -200}, {-346, 200}};

constexpr int kCoinZ = 5;
constexpr float kCoinSoundQuiet = 0.15f;  // one ring for coins taken close together
constexpr int kBaseCoinValue = 100;
constexpr int kCoinValuePerLevel = 10;

// Items still popping in count too, since only the kind is compared. That keeps a second one from
// being drawn while the first is growing.
bool onField(const ItemDrops::View& battle, int kind) {
    return std::any_of(battle.field.items.begin(), battle.field.items.end(),
                       [kind](const auto& item) { return item->type == kind; });
}

// The picture is a child of the item, so its place is relative to the item and it is removed along
// with it. It is open for about 2.1 s: 0.3 growing, 1.5 waiting, 0.3 shrinking.
void infoPopup(Item& item, int kind) {
    char file[32];
    std::snprintf(file, sizeof file, "item_%d_info.png", kind);
    eng::Sprite* info = eng::Sprite::create(file);
    if (!info) return;
    info->setAnchorPoint({0, 0});
    info->setPosition(45, 100);
    info->setScale(0);
    item.addChild(info, 3);
    // It stays on the item, shrunk away, until the item goes.
    info->runAction(eng::Sequence::create(eng::Ease::backOut(eng::ScaleTo::create(0.3f, 1)),
                                          eng::DelayTime::create(1.5f),
                                          eng::Ease::backIn(eng::ScaleTo::create(0.3f, 0))));
}

}  // namespace

// ---------------------------------------------------------------- the tables

ItemDrops::View::View(BattleParts& battle)
    : record(battle.record),
      setUp(battle.setUp),
      run(battle.run),
      arsenal(battle.arsenal),
      frame(battle.frame),
      field(battle.field),
      nodes(battle.nodes),
      ship(battle.ship),
      visibleSize(battle.visibleSize),
      layer(battle.layer),
      actions(battle.actions) {}

// Stage 12 passes the row for 10 and gets kSpread; stage 3 passes none and gets kBigMissile.
int ItemDrops::highestKind(int stage) {
    for (const KindsByStage& band : kKindsByStage)
        if (stage >= band.fromStage) return band.highest;
    return kFirstStagesHighest;
}

// True only for kinds that are new in the stage's own band: at stage 7 kShield qualifies but kCoin
// does not, as it belongs to stages 1 to 4. Stages past the last band announce nothing.
bool ItemDrops::announced(int stage, int kind) {
    for (const InfoBand& band : kInfoBands)
        if (stage >= band.firstStage && stage <= band.lastStage) return kind >= band.firstKind && kind <= band.lastKind;
    return false;
}

// Turns a kind down for one of two reasons: a unique kind already lies on the field, or its effect
// is running or could do nothing for this ship. Boss fights are looser with the shield, which may
// then drop beside another one and while the ship's shield is on.
bool ItemDrops::rejected(const View& battle, int kind, bool bossFight) {
    const bool unique = std::find(std::begin(kUniqueKinds), std::end(kUniqueKinds), kind) != std::end(kUniqueKinds) ||
                        (kind == kShield && !bossFight);
    if (unique && onField(battle, kind)) return true;
    // The ship may be null. The shield, turret and knife tests then let the kind through, while
    // the part boosts are refused, as there is no part to boost.
    const Ship* ship = battle.ship.get();
    switch (kind) {
        case kShield: return !bossFight && ship && ship->shieldOn;
        case kPacman: return battle.arsenal.pacmanActive;
        // Boss fights go by the arsenal's machineGuideShown flag, ordinary stages by whether the
        // ship is in machine gun mode.
        case kTurret: return bossFight ? battle.arsenal.machineGuideShown : ship && ship->machineGunMode;
        case kFire: return battle.arsenal.fireActive;
        case kSlow: return battle.arsenal.slowActive;
        case kKnifeShield: return ship && ship->superShieldOn;
        case kSwiper: return battle.arsenal.splitScreenOn;
        case kBlackhole: return battle.arsenal.blackholeActive;
        // A part at level 0 cannot be boosted, so its boost is not offered; SuperFront would
        // ignore it anyway.
        case kFrontBoost: return battle.arsenal.frontBoost || !ship || ship->front == 0;
        case kMiddleBoost: return battle.arsenal.middleBoost || !ship || ship->middle == 0;
        case kBackBoost: return battle.arsenal.backBoost || !ship || ship->back == 0;
        case kAllBoost:
            return battle.arsenal.frontBoost || !ship || ship->front == 0 || ship->middle == 0 || ship->back == 0;
        // Reached by coins, kStop, kSkullBomb, kBigMissile, kMultishot, kSpread and kCallZelbrin.
        // None of them is a unique kind either, so they are accepted at any time.
        default: return false;
    }
}

// Level 0 is worth 100 and level 5 is worth 150.
int ItemDrops::coinValue(int coinLevel) { return kCoinValuePerLevel * coinLevel + kBaseCoinValue; }

// Slot 1 lies at the centre plus (346, 200). The clamp keeps an index outside 0 to 5 within the
// table by using the nearest end.
eng::Vec2 ItemDrops::bundleSlot(const View& battle, int slot) {
    const eng::Vec2 centre(battle.visibleSize.width / 2, battle.visibleSize.height / 2);
    return centre + kBundleSlots[std::clamp(slot, 0, kBundleSize - 1)];
}

// Keeps 75 px free at the sides and 250 px at the top and bottom: a field 1000 by 2000 gives x
// from 75 to 924 and y from 250 to 1749. The field must be wider than 150 and taller than 500, or
// the remainders have no valid divisor.
eng::Vec2 ItemDrops::fieldSpot(const View& battle) {
    const auto w = static_cast<uint32_t>(static_cast<int>(battle.visibleSize.width) - 150);
    const auto h = static_cast<uint32_t>(static_cast<int>(battle.visibleSize.height) - 500);
    const uint32_t x = eng::arc4random() % w + 75;
    const uint32_t y = eng::arc4random() % h + 250;
    return {static_cast<float>(x), static_cast<float>(y)};
}

// ---------------------------------------------------------------- drops

Item* ItemDrops::SetItem(const View& battle, int kind, eng::Vec2 at) {
    // Without a picture there is no item, and then nothing is counted or recorded.
    Item* item = Item::create(kind);
    if (!item) return nullptr;
    item->initState(at);
    battle.field.add(battle.field.items, item, kItemZ);
    battle.run.itemCount += 1;
    GameEvents::record(GameEvents::kItemDropped, kind);

    // The first few kinds new to a stage's band say what they do; boss fights and the late
    // stages keep quiet.
    const int stage = battle.record.nowStage;
    // Stage 7 passes, as 7 % 5 is 2, while stages 5 and 10 stay quiet. The count goes up only when
    // a pop-up is due, so kinds that are not new do not use up the three.
    if (battle.run.itemInfoCount < kMaxInfoPopups && stage % 5 != 0 && stage <= 59 && announced(stage, kind)) {
        battle.run.itemInfoCount += 1;
        infoPopup(*item, kind);
    }
    return item;
}

// Ordinary stages drop one item at a time: nothing new comes while a counted one is still waiting.
void ItemDrops::StageSetItem(const View& battle) {
    if (battle.run.itemCount > 0) return;
    const int highest = highestKind(battle.record.nowStage);
    // Kinds 1 … 4 are never turned down, so a drop almost always comes within a few draws; the
    // bound keeps a strange field from holding up the frame.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        // Both ends are included, so each kind up to the stage's highest is equally likely in a
        // draw; a rejected kind is simply drawn again.
        const int kind = eng::randomInt(kFirst, highest);
        if (rejected(battle, kind, false)) continue;
        SetItem(battle, kind, fieldSpot(battle));
        return;
    }
}

void ItemDrops::BossSetItem(const View& battle) {
    const std::vector<int>& kinds = battle.setUp.bossItemKinds;
    // The emptiness test also protects the draw below, which would otherwise ask for an index up
    // to -1.
    if (battle.run.itemCount >= battle.setUp.maxBossItems || kinds.empty()) return;
    // A fight whose every kind is turned down just now drops nothing on this tick.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        // The draw is even over the list's entries, so a kind listed twice comes up twice as
        // often.
        const int kind = kinds[static_cast<std::size_t>(eng::randomInt(0, static_cast<int>(kinds.size()) - 1))];
        if (rejected(battle, kind, true)) continue;
        eng::Vec2 at;
        // Two fights have their own places: number 15 uses one fixed spot at mid-width and y =
        // 500, number 21 a strip with x from 100 to 1142 and y from 200 to 450. The rest use the
        // general field spot.
        if (battle.setUp.bossNumber == 15) {
            at = {static_cast<float>(static_cast<int>(battle.visibleSize.width * 0.5f)), 500};
        } else if (battle.setUp.bossNumber == 21) {
            const int x = eng::randomInt(100, 1142);
            const int y = eng::randomInt(200, 450);
            at = {static_cast<float>(x), static_cast<float>(y)};
        } else {
            at = fieldSpot(battle);
        }
        SetItem(battle, kind, at);
        return;
    }
}

// ---------------------------------------------------------------- taking them

void ItemDrops::CheckItem(const View& battle) {
    if (battle.field.items.empty()) return;
    // A copy: an effect may put items on the field or take them away.
    const std::vector<eng::RefPtr<Item>> field = battle.field.items;
    for (const eng::RefPtr<Item>& item : field) {
        // Tested for each item instead of once, because the effect of an item taken earlier in
        // this loop may change the state. A hidden ship takes nothing, and an item still growing
        // is passed over.
        if (battle.run.isStealth || !item->gettable) continue;
        const float reach = battle.frame.shipOuterRadius + item->radius;
        // Two circles overlap when their centres are nearer than the sum of the radii; squares
        // avoid a root. With radii 40 and 30 the reach squared is 4900: a distance of 60 (3600) is
        // a pick-up, exactly 70 is not.
        if (!(reach * reach > battle.frame.shipPos.distanceSquared(item->getPosition()))) continue;
        // An earlier effect in this loop may have cleared this item from the live list. The copy
        // still holds it, so without this check it would be collected although it is gone.
        if (std::find(battle.field.items.begin(), battle.field.items.end(), item) == battle.field.items.end()) continue;
        const int kind = item->type;
        GameEvents::record(GameEvents::kItemCollected, kind);
        // The effect runs while the item is still listed; it is taken off the field only
        // afterwards. The copied RefPtr keeps it valid throughout, even if the effect removes it
        // itself.
        collect(battle, kind, item->getPosition());
        battle.actions.showImoticon(kind);
        battle.run.itemCount -= 1;
        battle.field.remove(battle.field.items, item.get());
    }
}

void ItemDrops::collect(const View& battle, int kind, eng::Vec2 at) {
    switch (kind) {
        case kCoin: battle.actions.getCoin(at); break;
        case kStop: battle.actions.DoStop(); break;
        case kSkullBomb: battle.actions.bombMissile(); break;
        case kBigMissile: battle.actions.pre_shootMissile(); break;
        case kShield: battle.actions.Shield(); break;
        case kMultishot: battle.actions.ShootMultishot(); break;
        case kPacman: battle.actions.shootPacman(); break;
        case kSpread: battle.actions.spreadMissile(); break;
        case kTurret: battle.actions.pre_shootMachinegun(); break;
        case kFire: battle.actions.shootFireSchedule(); break;
        case kSlow: battle.actions.slowBullet(); break;
        // The call arrives half a second after its announcement, and the battle may end in that
        // time, so isOver is tested inside the callback.
        case kCallZelbrin: {
            eng::AudioEngine::instance().playEffect("call_zelbrin.mp3");
            battle.layer.runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([battle] {
                                                             if (battle.run.isOver) return;
                                                             eng::AudioEngine::instance().playEffect("flying.wav");
                                                             battle.actions.CallZelbrin();
                                                         })));
            break;
        }
        case kKnifeShield: battle.actions.SuperShield(); break;
        case kSwiper: battle.actions.SplitScreen(); break;
        case kBlackhole: battle.actions.SetBlackhole(); break;
        case kFrontBoost: battle.actions.SuperFront(); break;
        case kMiddleBoost: battle.actions.SuperMiddle(); break;
        case kBackBoost: battle.actions.SuperBack(); break;
        case kAllBoost: battle.actions.SuperAll(); break;
        // An unknown kind has no effect, but CheckItem still takes the item off the field.
        default: break;
    }
}

void ItemDrops::getCoin(const View& battle, eng::Vec2 at) {
    // The coins are paid first, so a missing picture or a muted ring never costs the player
    // anything.
    battle.actions.AddCoin(coinValue(battle.record.itemLevel[kCoin]));

    if (eng::Sprite* picture = eng::Sprite::create("icon_coin.png")) {
        picture->setPosition(at);
        picture->setScale(1.3f);
        battle.layer.addChild(picture, kCoinZ);
        // The rise of 100 px and the full turn take 1.3 s but the fade only 1.1 s, so the coin is
        // already invisible when it is removed.
        picture->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveBy::create(1.3f, {0, 100}), eng::TurnAroundY::create(1.3f, 360),
                               eng::FadeOut::create(1.1f)),
            eng::RemoveSelf::create()));
    }

    // Only the sound is held back: a coin taken within 0.15 s of the last ring is still paid and
    // still shown.
    if (battle.run.coinSoundCooling) return;
    battle.run.coinSoundCooling = true;
    eng::AudioEngine::instance().playEffect("coin.wav");
    battle.layer.runAction(
        eng::Sequence::create(eng::DelayTime::create(kCoinSoundQuiet),
                              eng::CallFunc::create([battle] { battle.actions.change_coin_state(); })));
}

// ---------------------------------------------------------------- the shop's bundle

void ItemDrops::Do6items(const View& battle) {
    // Having exactly the price is enough. Otherwise the request is dropped without a sound, and
    // nothing is charged.
    if (battle.run.isShopHelpOpen || battle.record.coin < kBundlePrice) return;
    eng::AudioEngine::instance().playEffect("shop_enter.wav");
    battle.record.coin -= kBundlePrice;
    // Comes after the price is taken off, so that the display shows what is left.
    BattleHud::showBalance(battle.nodes, battle.record);
    battle.actions.CloseShop();

    // Not counted: the bundle does not hold up the stage's own drops.
    for (int i = 0; i < kBundleSize; ++i) {
        // The items come at 0, 0.5, 1, 1.5, 2 and 2.5 s, one per slot. The battle may end during
        // that time, so each callback tests isOver.
        battle.layer.runAction(eng::Sequence::create(eng::DelayTime::create(static_cast<float>(i) * kBundleSpacing),
                                                     eng::CallFunc::create([battle, i] {
                                                         if (battle.run.isOver) return;
                                                         eng::AudioEngine::instance().playEffect("item_appear.mp3");
                                                         // The 8 is the length of kBundleKinds and must
                                                         // change with it. Each slot draws on its own, so a
                                                         // bundle may hold the same kind more than once, and
                                                         // rejected is not consulted.
                                                         const int kind = kBundleKinds[eng::randomInt(1, 8) - 1];
                                                         if (Item* item = Item::create(kind)) {
                                                             item->initState(bundleSlot(battle, i));
                                                             // Added directly instead of through SetItem, so
                                                             // besides the count there is also no kItemDropped
                                                             // event and no info pop-up for bundle items.
                                                             battle.field.add(battle.field.items, item, kItemZ);
                                                         }
                                                     })));
    }
}
