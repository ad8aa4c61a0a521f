/*
 * Brings one of three helpers into a running battle. A call plays a timed dialogue on the battle
 * layer, and its last line starts the helper: bodies that drop items, a frame that chases the ship
 * and docks with it, or repeated swarms. Everything after the call runs from the layer's or a
 * sprite's actions and from keyed schedules, so the callbacks hold their own copy of the battle
 * view. The swarm can also be launched directly, with a size that depends on an item level.
 */
#include "arsenal/Assistants.h"

#include "app/GameEvents.h"
#include "arsenal/Energy.h"
#include "arsenal/EnergyKind.h"
#include "arsenal/ItemKind.h"
#include "battle/BattleParts.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Log.h"
#include "engine/MoveBy.h"
#include "engine/Random.h"
#include "engine/RemoveSelf.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

constexpr int kAlpha = 1, kBravo = 2, kZelbrin = 3;

// the dialogue: "help!" (a boss only), Zelbrin's face, then who is coming, and "here!"
constexpr int kBossPrefix = 15;
constexpr int kFirstLines[] = {12, 1000, 900, 1001};
constexpr int kWhoBase = 900;  // + the assistant's number
constexpr int kArrival = 1002;

constexpr int kAlphaBodyTag = 401;  // 400, 401, 402 from left to right
// The chase keeps no pointers between ticks; it finds the frame and its label again by these tags,
// so they must stay unique among the layer's children.
constexpr int kIronFrameTag = 1111;
constexpr int kIronLabelTag = 1112;

constexpr float kIronMissileSeconds = 1.1f;
constexpr float kIronGuideSeconds = 0.9f;
constexpr float kIronBackSeconds = 0.01f;

}  // namespace

// ---------------------------------------------------------------- the call

Assistants::View::View(BattleParts& battle)
    : record(battle.record),
      run(battle.run),
      arsenal(battle.arsenal),
      field(battle.field),
      ship(battle.ship),
      visibleSize(battle.visibleSize),
      layer(battle.layer),
      actions(battle.actions) {}

// Gives the picture numbers in the order shown. Type 1 called by a boss yields 15, 12, 1000, 900,
// 1001, 901, 1002; without the boss the leading 15 is missing. A type outside 1 to 3 yields an
// empty list, which the caller takes as an unknown assistant.
std::vector<int> Assistants::dialogue(int type, bool fromBoss) {
    if (type < kAlpha || type > kZelbrin) return {};
    std::vector<int> ids;
    if (fromBoss) ids.push_back(kBossPrefix);
    ids.insert(ids.end(), std::begin(kFirstLines), std::end(kFirstLines));
    ids.push_back(kWhoBase + type);
    ids.push_back(kArrival);
    return ids;
}

void Assistants::HelpMe(const View& battle, int type, bool fromBoss) {
    battle.arsenal.assistantActive = true;
    const std::vector<int> ids = dialogue(type, fromBoss);
    if (ids.empty()) {
        ENG_LOG("Assistants: there is no assistant %d to call", type);
        return;
    }
    GameEvents::record(GameEvents::kAssistantCalled, type);

    // Each line checks for itself whether the battle is still on: one that has ended shows
    // nothing more and brings no assistant.
    std::vector<eng::ActionInterval*> steps;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The wait goes between lines, not before the first, so six lines take five waits and the
        // first one shows without delay.
        if (i > 0) steps.push_back(eng::DelayTime::create(kStepSeconds));
        const int id = ids[i];
        const bool last = i + 1 == ids.size();
        // Captured by value because these steps run long after the call has returned. The helper
        // arrives in the same step that shows the last line.
        steps.push_back(eng::CallFunc::create([battle, id, last, type, fromBoss] {
            if (battle.run.isOver) return;
            eng::AudioEngine::instance().playEffect("call_zelbrin.mp3");
            battle.actions.showImoticon(id);
            if (last) arrive(battle, type, fromBoss);
        }));
    }
    battle.layer.runAction(eng::Sequence::create(steps));
}

void Assistants::arrive(const View& battle, int type, bool fromBoss) {
    switch (type) {
        case kAlpha: CallAlpha(battle); break;
        case kBravo: CallBravo(battle); break;
        case kZelbrin: {
            // Unlike the other two, this helper keeps coming: the schedule sends another swarm at
            // every interval, and who called only changes the interval's length.
            battle.layer.schedule([battle](float) { ZelbrinSchedule(battle); },
                                  fromBoss ? kBossSwarmSeconds : kSwarmSeconds, "ZelbrinSchedule");
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------- Alpha

void Assistants::CallAlpha(const View& battle) {
    if (battle.run.isOver) return;
    const float w = battle.visibleSize.width, h = battle.visibleSize.height;
    // The three bodies stand 300 apart around the middle of the screen, at w/2 - 300, w/2 and w/2
    // + 300, and get tags 400, 401 and 402. A body whose picture cannot be made is skipped without
    // stopping the others.
    for (int i = -1; i <= 1; ++i) {
        eng::Sprite* body = eng::Sprite::create("body_small.png");
        if (!body) continue;
        body->setPosition(w / 2 + 300.0f * i, -300);
        body->setOpacity(40);
        battle.layer.addChild(body, 1, kAlphaBodyTag + i);
        // The climb runs from 300 below the screen to 300 above it, so a body is removed only
        // after it has passed the top edge.
        body->runAction(eng::Sequence::create(eng::MoveBy::create(9.0f, {0, h + 600}), eng::RemoveSelf::create()));
        // Four charged-missile items fall from each body as it passes up the field.
        auto drop = [battle, body] { battle.actions.SetItem(ItemKind::kBigMissile, body->getPosition()); };
        // Runs beside the climb, with drops at 3, 4, 5 and 6 seconds. On a screen of height h the
        // first item falls at h/3 - 100 and the last at 2h/3 + 100. The body pointer holds because
        // the action belongs to the body and the last drop comes before its removal at 9 seconds.
        body->runAction(eng::Sequence::create(eng::DelayTime::create(3.0f), eng::CallFunc::create(drop),
                                              eng::DelayTime::create(1.0f), eng::CallFunc::create(drop),
                                              eng::DelayTime::create(1.0f), eng::CallFunc::create(drop),
                                              eng::DelayTime::create(1.0f), eng::CallFunc::create(drop)));
    }
}

// ---------------------------------------------------------------- Bravo

void Assistants::CallBravo(const View& battle) {
    eng::Sprite* frame = eng::Sprite::create("pre_ironman.png");
    if (!frame) return;
    frame->setPosition(battle.visibleSize.width / 2, -300);
    frame->setScale(0.5f);
    battle.layer.addChild(frame, 10, kIronFrameTag);
    if (eng::Sprite* label = eng::Sprite::create("help_4_2.png")) {
        label->setAnchorPoint({0, 0});
        label->setScale(0.6f);
        label->setPosition(frame->getPositionX() + 40, frame->getPositionY() + 40);
        battle.layer.addChild(label, 1, kIronLabelTag);
    }
    battle.layer.schedule([battle](float) { MoveIron(battle); }, 0.0f, "MoveIron");
}

// One tick of the chase. The heading is worked out anew from where the ship is now, so the frame
// follows a moving ship, covering kIronSpeed per call whatever the time between calls.
void Assistants::MoveIron(const View& battle) {
    eng::Node* frame = battle.layer.getChildByTag(kIronFrameTag);
    // Without a frame or a ship there is nothing to steer, so the schedule ends itself here.
    if (!frame || !battle.ship) {
        battle.layer.unschedule("MoveIron");
        return;
    }
    const eng::Vec2 f = frame->getPosition();
    const eng::Vec2 s = battle.ship->getPosition();
    const float a = std::atan2(s.y - f.y, s.x - f.x);
    const eng::Vec2 next{f.x + kIronSpeed * std::cos(a), f.y + kIronSpeed * std::sin(a)};
    // Turns the angle, counted from the right, into a rotation counted from straight up: a ship
    // directly above gives 0 and one directly to the right gives 90.
    frame->setRotation(static_cast<float>(90 - a * 180 / M_PI));
    frame->setPosition(next);
    if (eng::Node* label = battle.layer.getChildByTag(kIronLabelTag)) label->setPosition(next.x + 40, next.y + 40);

    // Measured from the position just taken, so docking happens in the same tick that brings the
    // frame within reach.
    if (s.distance(next) >= kDockReach) return;
    // Docked: the ship becomes the iron machine for the rest of the stage.
    eng::AudioEngine::instance().playEffect("pre_machine.mp3");
    battle.actions.shootEMP();
    battle.layer.unschedule("MoveIron");
    battle.layer.removeChildByTag(kIronFrameTag);
    battle.layer.removeChildByTag(kIronLabelTag);
    battle.ship->SetIron();
    battle.arsenal.ironMode = true;
    // The iron machine's three weapons each run on their own key and interval, so one can be
    // stopped or retimed without touching the others.
    battle.layer.schedule([battle](float dt) { battle.actions.specialMissile(dt); }, kIronMissileSeconds,
                          "specialMissile");
    battle.layer.schedule([battle](float dt) { battle.actions.specialGuideMissile(dt); }, kIronGuideSeconds,
                          "specialGuideMissile");
    battle.layer.schedule([battle](float dt) { battle.actions.Shootback(dt); }, kIronBackSeconds, "Shootback");
}

// ---------------------------------------------------------------- Zelbrin

void Assistants::CallZelbrin(const View& battle) {
    // The item's level sets the size: level 0 sends 20 bodies and level 5 sends 30.
    launchSwarm(battle, 2 * (battle.record.itemLevel[ItemKind::kCallZelbrin] + 10));
}

// Help called through the dialogue has a fixed size, whatever the item's level.
void Assistants::CallHelpZelbrin(const View& battle) { launchSwarm(battle, kHelpSwarm); }

void Assistants::ZelbrinSchedule(const View& battle) { CallHelpZelbrin(battle); }

void Assistants::launchSwarm(const View& battle, int bodies) {
    // The repeating schedule may still tick after the battle has ended; this check keeps those
    // ticks from adding bodies.
    if (battle.run.isOver) return;
    for (int i = 0; i < bodies; ++i) {
        // All three numbers are drawn before the body is made, so a body that cannot be created
        // still uses up its draws. They give x from 50 to 1191, y from -100 down to -1099, and a
        // step factor from 1.0 to 1.4.
        const uint32_t r0 = eng::arc4random();
        const uint32_t r1 = eng::arc4random();
        const uint32_t r2 = eng::arc4random();
        // They start below the field, spread over a screen's height, and rise at 7 to 9.8 px a frame.
        const eng::Vec2 at{static_cast<float>(50 + r1 % 1142), -100.0f - static_cast<float>(r2 % 1000)};
        const eng::Vec2 delta{0, static_cast<float>((r0 % 5) * 0.1) + 1.0f};
        Energy* body = Energy::create(EnergyKind::kFlyingBody, &battle.record, &battle.arsenal);
        if (!body) continue;
        body->initState(at, 0, 7, delta);
        battle.field.add(battle.field.energies, body, 0);
    }
}
