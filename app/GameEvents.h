#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Scene;
}

// One moment of play worth telling afterwards: what happened, in which frame, and a number that
// says more about it where one helps (the stage that started, the stage that was cleared, ...).
struct GameEvent {
    std::string name;           // one of GameEvents' names
    int64_t frame = 0;          // the frame it happened in, counted from 1
    std::optional<int> detail;  // stage number or the like; empty when the name says it all
    std::string in;             // a scene change: the scene that came in ...
    std::string out;            // ... and the one that left ("" at the first scene)
};

// The record of the run's events, kept for the headless program's report, for replays that must
// tell the same story, and for tests that ask when something happened. One record for the
// process; it only grows until cleared.
//
// The frame of an event is the frame being stepped when it happens (the director's finished
// frames + 1). An event raised between frames (while a scene is being built before the first
// frame, say) is counted to the frame that comes next.
class GameEvents {
public:
    // the names: every event recorded is one of these texts, so that reports and tests can match
    // them exactly
    static constexpr auto kStartGame = "StartGame";                 // a battle began; detail = stage
    static constexpr auto kClockOut = "clock out";                  // the stage clock reached 0; detail = stage
    static constexpr auto kTopDoorOpened = "top door opened";       // the way to the next stage is open; detail = stage
    static constexpr auto kStageCleared = "stage cleared";          // the ship left by the top door; detail = stage
    static constexpr auto kGameOver = "game over";                  // the ship was hit; detail = stage
    static constexpr auto kBossCreated = "boss created";            // a boss joined the fight; detail = its number
    static constexpr auto kBossSplit = "boss split";                // a boss began to burst in two; detail = its number
    static constexpr auto kBossKilled = "boss killed";              // a boss fell; detail = the fight's boss number
    static constexpr auto kBossRewardPaid = "boss reward paid";     // first kill paid; detail = the fight's boss number
    static constexpr auto kPatternStarted = "pattern started";      // a firing pattern began; detail = pattern number
    static constexpr auto kItemDropped = "item dropped";            // a counted item appeared; detail = kind
    static constexpr auto kItemCollected = "item collected";        // the ship took an item; detail = kind
    static constexpr auto kCoinsGained = "coins gained";            // coins earned in battle; detail = amount
    static constexpr auto kShopOpened = "shop opened";              // the ship entered the shop; detail = stage
    static constexpr auto kAssistantCalled = "assistant called";    // an assistant's dialogue began; detail = 1 Alpha,
                                                                    // 2 Bravo, 3 Zelbrin
    static constexpr auto kEndLayerShown = "end layer shown";       // the game-over layer appeared; detail = stage
    static constexpr auto kSceneReplaced = "scene replaced";        // another scene took over; names in `in` and `out`
    static constexpr auto kBootHandedOver = "boot handed over";     // the splash gave way to the title scene
    static constexpr auto kPromotionExposed = "promotion exposed";  // a promotion view was made and its exposure
                                                                    // reported; detail = its rid
    static constexpr auto kPromotionShown = "promotion shown";      // its pictures came and it opened; detail = pages

    // recording
    static void record(const char* name);
    static void record(const char* name, int detail);
    // A scene change, told by the director: each scene by the class of the layer it holds
    // (a sliding transition by the scene it brings in).
    static void recordSceneChange(eng::Scene* in, eng::Scene* out);
    static std::string sceneName(eng::Scene* scene);  // "" for none
    static void clear();

    // reading
    static const std::vector<GameEvent>& events();
    static int count(const std::string& name);                 // how often it happened
    static const GameEvent* first(const std::string& name);    // its first time, or null
    static const GameEvent* last(const std::string& name);     // its latest time, or null

private:
    static std::vector<GameEvent>& list();
    static void add(const char* name, std::optional<int> detail);
};
