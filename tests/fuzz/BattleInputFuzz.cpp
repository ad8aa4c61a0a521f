// A battle entered as `zelbrin --stage N` enters it, then fed whatever a player's fingers and a
// phone can do to it: touches that begin, move, end and are cancelled anywhere on the screen with
// up to four fingers, the back key, the pause button, and trips to the background, interleaved
// with frames. The battle may be lost, won, paused or left; it must never crash.
//
// With bit 6 of the opening byte the save and the stored keys first hold what a hand-edited file
// may hold (stages, coins, levels and counts anywhere in the integers): the title is built on
// them, then the battle of whatever stage the save names.
//
// Input: a byte picking the stage, the stored values when bit 6 asks for them, then one command
// byte each (its low three bits the command, the rest its argument), touches followed by the
// point in design coordinates. At most kMaxFrames frames run per input, however long it is.

#include "FuzzWorld.h"

#include "app/AppDelegate.h"
#include "app/DirectStart.h"
#include "battle/GameScene.h"
#include "engine/Director.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "menus/ReadyScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"

#include <climits>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kStages = 40;       // stages the input picks from: ordinary ones and boss fights
constexpr int kMaxFrames = 600;   // ten seconds of play, enough for the intro and a fight
constexpr int kIntroFrames = 150;  // the battle starts 2.5 s after it is built

enum Command : uint8_t { kBegan, kMoved, kEnded, kCancelled, kBack, kFrames, kPause, kBackground };

class Battle {
public:
    void step(int frames) {
        for (int i = 0; i < frames && frames_ < kMaxFrames; ++i, ++frames_) eng::Director::instance().stepFrame();
    }
    bool spent() const { return frames_ >= kMaxFrames; }

    // the pause button where the HUD put it, or the screen's corner once it is gone
    eng::Vec2 pauseButton() const {
        GameScene* battle = find();
        if (!battle || !battle->nodes.pauseMenu || battle->nodes.pauseMenu->getChildren().empty()) return {90, 2100};
        return battle->nodes.pauseMenu->getChildren().front()->getPosition();
    }

private:
    static GameScene* find() {
        eng::Scene* scene = eng::Director::instance().getRunningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* battle = dynamic_cast<GameScene*>(child)) return battle;
        return nullptr;
    }

    int frames_ = 0;  // run for this input
};

// A stored value: the edges a hand-edited save reaches for, or any 32-bit integer.
int storedValue(fuzz::FuzzBytes& in) {
    static const int kEdges[] = {0, -1, 1, INT_MAX, INT_MIN, INT_MAX - 1, 100000, 100001, 20, 21, 6, 7, 5000};
    const uint8_t pick = in.byte();
    if (pick < std::size(kEdges)) return kEdges[pick];
    return static_cast<int>(static_cast<uint32_t>(in.u16()) | (static_cast<uint32_t>(in.u16()) << 16));
}

void storeHandEditedValues(fuzz::FuzzBytes& in) {
    if (!SaveDatabase::createDefaults()) std::abort();
    const int top = storedValue(in), now = storedValue(in), coin = storedValue(in), gained = storedValue(in);
    const int boss = storedValue(in), part = storedValue(in), skill = storedValue(in), item = storedValue(in);
    SaveDatabase::write(SaveStatements::kUpdateStages, top, now);
    SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, coin, gained);
    SaveDatabase::write(SaveStatements::kUpdateBoss, boss);
    SaveDatabase::write(SaveStatements::kUpdateCharacter, part, part, part, skill, skill, skill, skill);
    SaveDatabase::write(SaveStatements::kUpdateUpgrade, skill, item, item, item, item, item, item, item, item, item,
                        item, item, item, item, item, item, item, item, item, item);
    for (const char* key : {StoredKeys::kGameCount, StoredKeys::kGameOver, StoredKeys::kLessCost,
                            StoredKeys::kEnableUpgrade})
        StoredKeys::write(key, storedValue(in));
}

eng::Vec2 point(fuzz::FuzzBytes& in) {
    float x = static_cast<float>(in.u16() % 1400) - 79.0f;  // a little beyond the edges too
    float y = static_cast<float>(in.u16() % 2400) - 96.0f;
    return {x, y};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzWorld::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzWorld::reset();
    fuzz::FuzzBytes in(data, size);
    const uint8_t opening = in.byte();
    Battle battle;
    if (opening & 0x40) {
        storeHandEditedValues(in);
        eng::Scene* title = ReadyScene::createScene();
        if (!title) std::abort();
        eng::Director::instance().runWithScene(title);
        battle.step(2);
        eng::Scene* fight = GameScene::createScene();
        if (!fight) std::abort();
        eng::Director::instance().replaceScene(fight);
        battle.step(1);
    } else if (!DirectStart::launch(1 + opening % kStages)) {
        std::fprintf(stderr, "BattleInputFuzz: the battle of stage %d did not start\n", 1 + opening % kStages);
        std::abort();
    }
    AppDelegate app;
    eng::EventDispatcher& input = eng::Director::instance().eventDispatcher();
    if (opening & 0x80) battle.step(kIntroFrames);  // straight into the fight

    while (!in.empty() && !battle.spent()) {
        const uint8_t command = in.byte();
        const int argument = command >> 3;
        const int finger = argument & 3;
        switch (static_cast<Command>(command & 7)) {
        case kBegan: input.queueTouchBegan(finger, point(in)); break;
        case kMoved: input.queueTouchMoved(finger, point(in)); break;
        case kEnded: input.queueTouchEnded(finger, point(in)); break;
        case kCancelled: input.queueTouchCancelled(finger, point(in)); break;
        case kBack: input.queueKeyReleased(static_cast<int>(eng::KeyCode::Back)); break;
        case kFrames: battle.step(1 + argument); break;
        case kPause: {
            eng::Vec2 at = battle.pauseButton();
            input.queueTouchBegan(finger, at);
            battle.step(1);
            input.queueTouchEnded(finger, at);
            break;
        }
        case kBackground:
            app.applicationDidEnterBackground();
            battle.step(1 + argument);  // frames the phone does not run while away
            app.applicationWillEnterForeground();
            break;
        }
    }
    battle.step(1);

    fuzz::FuzzWorld::tearDown();
    return 0;
}
