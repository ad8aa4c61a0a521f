/*
 * Folds the game's state, value by value, into one running 64-bit number. The public functions
 * each start a fresh digest and feed it through the add overloads, which widen numbers to eight
 * bytes and end in bytes(). The result depends on the order and width of what is added, so moving,
 * adding or dropping a single value changes the digests and they no longer match those stored
 * earlier.
 */
#include "desktop/BattleStateHash.h"

#include "battle/GameScene.h"
#include "crossmarketing/CrossMarketing.h"
#include "desktop/RunRecorder.h"
#include "engine/Random.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"

#include <bit>
#include <typeinfo>

// Each byte is mixed in before the multiplication, which makes the order count. The product wraps
// at 64 bits by design. Numbers arrive as they lie in memory, so the digest also depends on the
// machine's byte order.
void BattleStateHash::bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        value_ ^= p[i];
        value_ *= kPrime;
    }
}

// The cast to 64 bits picks the overload; a plain uint32_t would fit several of them equally well
// and not compile.
void BattleStateHash::add(float value) { add(static_cast<uint64_t>(std::bit_cast<uint32_t>(value))); }

// The length goes first so that neighbouring texts keep their border: "ab", "c" and "a", "bc" give
// different digests.
void BattleStateHash::add(const std::string& text) {
    add(static_cast<uint64_t>(text.size()));
    bytes(text.data(), text.size());
}

uint64_t BattleStateHash::ofRunningGame(bool outside) {
    BattleStateHash h;
    h.add(eng::Random::stateDigest());
    if (const GameScene* battle = RunRecorder::runningBattle()) {
        h.addBattle(*battle);
    } else {
        h.add(RunRecorder::sceneName());
    }
    if (outside) h.addOutside();
    return h.value_;
}

void BattleStateHash::addOutside() {
    const CrossMarketing& client = *CrossMarketing::getInstance();
    add(client.uuid), add(client.interstitialInterval), add(client.extraData);
    // Only whether a view exists is added, since its address may differ between two runs that
    // played alike.
    add(static_cast<uint64_t>(client.lastIntervalTime)), add(client.viewShown), add(client.view != nullptr);
    add(static_cast<uint64_t>(client.badges.size()));
    for (const CMBadge& badge : client.badges) add(badge.gameId), add(badge.iconUrl), add(badge.storeUrl);
    const CMViewData& cp = client.viewData;
    add(cp.gameId), add(cp.type), add(cp.storeUrl), add(cp.rid), add(static_cast<uint64_t>(cp.resourceUrls.size()));
    for (const std::string& url : cp.resourceUrls) add(url);
    // What the rewards and the purchases left in the save.
    int topStage = 0, nowStage = 0, coin = 0, effectSound = 0;
    bool read = SaveDatabase::read(SaveStatements::kSelectTitleInfo, topStage, nowStage, coin, effectSound);
    // The outcome of the read counts too, so a failed read differs from a save holding the same
    // numbers. The sound setting is left out and cannot make a replay differ.
    add(read), add(topStage), add(nowStage), add(coin);
}

// Covers the battle alone, without the random state, so its value is not comparable with that of
// ofRunningGame.
uint64_t BattleStateHash::ofBattle(const GameScene& battle) {
    BattleStateHash h;
    h.addBattle(battle);
    return h.value_;
}

void BattleStateHash::addBattle(const GameScene& b) {
    // progress and the clock
    add(b.record.nowStage), add(b.record.topStage), add(b.record.coin), add(b.record.gainedCoin);
    add(b.record.bossRecord);
    add(b.run.timeLeft), add(b.frame.frameCount), add(b.run.itemCount), add(b.run.gameOverCount);
    add(b.run.notStarted), add(b.run.isOver), add(b.run.isPaused), add(b.drag.isTouching), add(b.run.topDoorOpen);
    add(b.run.isExiting), add(b.run.isStealth), add(b.run.bossKilled), add(b.run.isImmortal), add(b.run.shipFrozen);
    add(b.arsenal.assistantActive), add(b.arsenal.splitScreenOn), add(b.arsenal.slowActive);
    add(b.arsenal.blackholeActive), add(b.arsenal.pacmanActive), add(b.arsenal.fireActive), add(b.run.shopVisited);
    add(b.arsenal.frontBoost), add(b.arsenal.middleBoost), add(b.arsenal.backBoost), add(b.arsenal.allBoost);
    add(b.arsenal.ironMode), add(b.arsenal.machineShotCount), add(b.arsenal.fireCount), add(b.arsenal.stormCount);

    // the ship and the drag
    add(b.frame.shipPos), add(b.frame.prevShipPos), add(b.drag.shipAnchor), add(b.drag.touchAnchor),
        add(b.drag.touchPos);
    if (const Ship* ship = b.ship.get()) {
        add(ship->getPosition()), add(ship->getRotation()), add(ship->getScaleX());
        add(ship->shieldOn), add(ship->superShieldOn), add(ship->machineGunMode), add(ship->moveCount);
    }

    // what is on the field, in the lists' order (which the game's own removals decide)
    add(static_cast<uint64_t>(b.field.bullets.size()));
    for (const auto& bullet : b.field.bullets) {
        const BulletState& s = bullet->state();
        add(s.type), add(s.position), add(s.angle), add(s.angleSpeed);
        add(s.speed), add(s.accel), add(bullet->color), add(bullet->getScaleX());
        add(s.dieState), add(s.movingState), add(s.slowed), add(s.absorbing);
    }
    // As with the bullets, the count comes before the entries, which marks where one list ends and
    // the next begins.
    add(static_cast<uint64_t>(b.field.energies.size()));
    for (const auto& energy : b.field.energies) {
        add(energy->type), add(energy->power), add(energy->getPosition()), add(energy->delta);
        add(energy->angle), add(energy->speed), add(energy->radius), add(energy->getScaleX());
        add(energy->deleteState), add(energy->leaving);
    }
    add(static_cast<uint64_t>(b.field.items.size()));
    for (const auto& item : b.field.items) add(item->type), add(item->getPosition()), add(item->gettable);
    add(static_cast<uint64_t>(b.field.bosses.size()));
    for (const auto& boss : b.field.bosses) {
        add(boss->number), add(boss->moveType), add(boss->moveCount), add(boss->hp), add(boss->getPosition());
        add(boss->speed), add(boss->heading), add(boss->movingState), add(boss->splitState);
    }
    add(static_cast<uint64_t>(b.field.shooters.size()));
    for (const auto& shooter : b.field.shooters) {
        // The class name tells emitters of different kinds apart. Without the std::string around
        // it, the char pointer would convert to bool and add the same 1 for every class. The
        // name's spelling is up to the compiler, so digests may differ between builds by different
        // compilers.
        add(std::string(typeid(*shooter).name())), add(shooter->position), add(shooter->mode);
    }
}
