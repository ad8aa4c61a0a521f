/*
 * Carries out the opening described by a fight's table row. play goes through the parts of the set
 * piece in turn: items and a single fire are laid at once, while the rest waits on the layer as
 * delayed actions or a timer. Those callbacks copy the View, whose members are references, so the
 * battle's parts must outlive whatever is still queued. For fires, layFires picks places and
 * times, fireLater queues them, and fire makes the sound and the flame.
 */
#include "battle/enemies/BossSetPieces.h"

#include "arsenal/Energy.h"
#include "arsenal/EnergyKind.h"
#include "arsenal/ItemKind.h"
#include "battle/BattleParts.h"
#include "battle/enemies/Boss.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Ease.h"
#include "engine/Random.h"
#include "engine/RefPtr.h"
#include "engine/RemoveSelf.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

BossSetPieces::View::View(BattleParts& battle)
    : View(battle.field, battle.record, battle.visibleSize, battle.layer, battle.actions) {}

BossSetPieces::View::View(FieldObjects& field, const SaveRecord& record, const eng::Size& visibleSize,
                          eng::Node& layer, BattleActions& actions)
    : field(field), record(record), visibleSize(visibleSize), layer(layer), actions(actions) {}

void BossSetPieces::play(const View& battle, const BossTable::Row& row, Boss* first) {
    const BossTable::SetPiece& piece = row.setPiece;
    if (piece.items) layItems(battle);
    if (piece.greeting > 0 || piece.assistant != 0) greet(battle, piece.greeting, piece.assistant, first);
    if (piece.mines) {
        battle.layer.schedule([battle](float dt) { battle.actions.DoLandminesSchedule(dt); }, 10.0f,
                              "DoLandminesSchedule");
    }
    layFires(battle, piece.fires);
}

// On a field of 1080 by 1920 the spans are 930 and 1420, so x falls in 75 to 1004 and y in 250 to
// 1669.
eng::Vec2 BossSetPieces::fieldPoint(const View& battle) {
    // A field smaller than its margins would leave nothing to draw from: its margin is the point.
    const auto spanX = static_cast<uint32_t>(std::max(static_cast<int>(battle.visibleSize.width) - 150, 1));
    const auto spanY = static_cast<uint32_t>(std::max(static_cast<int>(battle.visibleSize.height) - 500, 1));
    const float x = static_cast<float>(eng::arc4random() % spanX + 75);
    const float y = static_cast<float>(eng::arc4random() % spanY + 250);
    return {x, y};
}

void BossSetPieces::layItems(const View& battle) {
    const float w = battle.visibleSize.width;
    for (float dx : {-300.0f, 0.0f, 300.0f}) battle.actions.SetItem(ItemKind::kSkullBomb, {w / 2 + dx, 500});
}

void BossSetPieces::greet(const View& battle, int greeting, int assistant, Boss* first) {
    // The reference keeps the boss alive until the bubble's turn comes, 3.3 seconds later; by then
    // it may have been taken off the layer, which the parent check below detects.
    eng::RefPtr<Boss> speaker = first;
    auto bubble = eng::CallFunc::create([battle, speaker, greeting] {
        if (greeting < 1) return;
        eng::AudioEngine::instance().playEffect("pacman_1.wav");
        // A boss that has already left the field says nothing.
        if (!speaker || speaker->getParent() != &battle.layer) return;
        char file[32];
        std::snprintf(file, sizeof file, "boss_emoji_%d.png", greeting);
        eng::Sprite* words = eng::Sprite::create(file);
        if (!words) return;
        words->setAnchorPoint({0, 0});
        words->setPosition(speaker->getPositionX() + 80, speaker->getPositionY() + 80);
        words->setScale(0);
        battle.layer.addChild(words, kBubbleZ);
        // The words start at scale 0, grow to 0.7, hold, shrink and remove themselves, 1.1 seconds
        // in all.
        words->runAction(eng::Sequence::create(eng::Ease::backOut(eng::ScaleTo::create(0.3f, 0.7f)),
                                               eng::DelayTime::create(0.5f),
                                               eng::Ease::backIn(eng::ScaleTo::create(0.3f, 0)),
                                               eng::RemoveSelf::create()));
    });
    auto help = eng::CallFunc::create([battle, assistant] {
        // The last fights send an assistant drawn when it comes.
        const int kind = assistant == BossTable::kDrawnAssistant ? eng::randomInt(1, 3) : assistant;
        if (kind > 0) battle.actions.HelpMe(kind, true);
    });
    // The assistant's turn comes 6.6 seconds after the start. The bubble's early returns end only
    // its own callback, so the help still arrives when the greeting is skipped.
    battle.layer.runAction(eng::Sequence::create(eng::DelayTime::create(kGreetingWait), bubble,
                                                 eng::DelayTime::create(kGreetingWait), help));
}

void BossSetPieces::layFires(const View& battle, BossTable::Fires fires) {
    const float w = battle.visibleSize.width;
    const float h = battle.visibleSize.height;
    switch (fires) {
        case BossTable::Fires::None: break;
        case BossTable::Fires::ThirtyAwayFromCentre: {
            const eng::Vec2 centre(w / 2, h / 2);
            for (int i = 0; i < 30; ++i) {
                const eng::Vec2 at = fieldPoint(battle);
                // Fire 0 comes at 1.0 second and fire 29 at 3.9. A point too near the centre is
                // not drawn again: its turn passes with no flame, so fewer than thirty may be
                // laid, but the crackle keeps its rhythm.
                fireLater(battle, static_cast<float>(1.0 + 0.1 * i), at, i, at.distance(centre) > kFireClearance);
            }
            break;
        }
        case BossTable::Fires::TenAnywhere:
            for (int i = 0; i < 10; ++i)
                fireLater(battle, static_cast<float>(1.0 + 0.1 * i), fieldPoint(battle), i, true);
            break;
        case BossTable::Fires::ThreeInARow: {
            // Right to left along the bottom; only the middle one crackles.
            const float xs[] = {static_cast<float>(static_cast<int>(w / 2 + 300)),
                                static_cast<float>(static_cast<int>(w / 2)),
                                static_cast<float>(static_cast<int>(w / 2 - 300))};
            const float delays[] = {0.9f, 1.0f, 1.1f};
            // The indices are -1, 0 and 1. In C++ -1 % 2 is -1, so only index 0 passes the even
            // test in fire.
            for (int i = 0; i < 3; ++i) fireLater(battle, delays[i], {xs[i], 500}, i - 1, true);
            break;
        }
        case BossTable::Fires::One: fire(battle, {w / 2, 500}, 0, true); break;
    }
}

void BossSetPieces::fireLater(const View& battle, float delay, eng::Vec2 at, int index, bool placed) {
    battle.layer.runAction(
        eng::Sequence::create(eng::DelayTime::create(delay),
                              eng::CallFunc::create([battle, at, index, placed] { fire(battle, at, index, placed); })));
}

// The sound comes before both early returns, so it is heard even when no flame is placed or
// created.
void BossSetPieces::fire(const View& battle, eng::Vec2 at, int index, bool placed) {
    if (index % 2 == 0) eng::AudioEngine::instance().playEffect("fire.wav");
    if (!placed) return;
    Energy* flame = Energy::create(EnergyKind::kBossFire, &battle.record, nullptr);
    if (!flame) return;
    flame->setAnchorPoint({0.5f, 0});  // it stands on its base
    flame->setPosition(at);
    battle.field.add(battle.field.energies, flame, 0);
}
