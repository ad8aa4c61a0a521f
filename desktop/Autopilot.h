#pragma once

#include "desktop/DodgePlanner.h"
#include "desktop/FrameDriver.h"
#include "engine/Vec2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameScene;

namespace eng {
class MenuItem;
class Node;
}  // namespace eng

// The game playing itself, as a player's one finger would: in a battle it drags the ship out of
// the way of what the planner sees coming, towards items, and up through the door once it opens;
// on the title it presses start, on the game-over layer replay, on a message box OK, and after every few game overs it
// goes by the upgrade screen to buy what the coins allow. It touches the screen only through the
// engine's input queue, exactly where the buttons are drawn, and never moves anything itself. A
// screen it does not know gets a while to go away, then the back key.
class Autopilot : public FrameDriver {
public:
    static constexpr int kFinger = 0;                  // the one finger the game sees
    static constexpr int64_t kPatienceFrames = 8 * 60; // an unknown screen is waited on this long before back
    static constexpr int64_t kSettleFrames = 90;       // a screen's buttons have landed this long after it shows
    static constexpr int64_t kTapGapFrames = 20;       // between two presses on a menu
    static constexpr int kUpgradeEvery = 3;            // every third game over visits the upgrade screen

    struct Death {
        int stage = 0;         // the stage it happened on
        double seconds = 0;    // game time from the stage's start to the hit
    };

    // the frame loop
    void beforeFrame(int64_t frame) override;
    void afterFrame(int64_t frame) override;
    void addToReport(RunReport& report) const override;

    // the run so far
    int stagesEntered() const { return entered_; }
    int stagesCleared() const { return cleared_; }
    const std::vector<Death>& deaths() const { return deaths_; }
    std::string reportJson() const;  // the "autopilot" section of the report

private:
    // playing
    void fly(GameScene& battle, int64_t frame);
    void onMenus(int64_t frame);
    void onEndLayer(GameScene& battle, eng::Node& endLayer, int64_t frame);
    void onUpgrade(eng::Node& layer, int64_t frame);
    void onShop(GameScene& battle, eng::Node& panel, int64_t frame);  // the battle's shop is open
    bool settled(const eng::Node* screen, int64_t frame);  // shown long enough for its buttons to land

    // the finger
    void press(const eng::MenuItem* button, int64_t frame);  // a tap on the button's centre; released next frame
    void touchDown(eng::Vec2 at);
    void touchMove(eng::Vec2 at);
    void lift();

    std::unique_ptr<DodgePlanner> planner_;  // anew for every battle
    const GameScene* plannedBattle_ = nullptr;  // the battle the planner was made for (compared only)
    bool fingerDown_ = false;                // dragging in a battle
    eng::Vec2 fingerAt_;                     // where the finger is, design pixels
    bool tapHeld_ = false;                   // a menu tap is down; it lifts on the next frame
    int64_t lastTapFrame_ = -1000;           // the frame of the latest press
    const eng::Node* screen_ = nullptr;      // the screen being looked at (compared only)
    int64_t screenSince_ = 0;                // the frame it was first seen
    int64_t patienceFrom_ = 0;               // an unknown screen: frame the wait started
    bool upgradeDue_ = false;                // the next menu visit goes by the upgrade screen
    const GameScene* shopBattle_ = nullptr;  // the battle whose shop was last visited (compared only)
    int shopPresses_ = 0;                    // presses in that shop so far
    const eng::Node* upgradeScreen_ = nullptr;  // the upgrade screen last seen (compared only)
    bool itemTabVisited_ = false;            // its item tab was opened

    // the story, read back from the game's events
    std::size_t eventsSeen_ = 0;
    int entered_ = 0;
    int cleared_ = 0;
    int stageNow_ = 0;
    int64_t stageStartFrame_ = 0;
    std::vector<Death> deaths_;
};
