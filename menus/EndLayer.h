#pragma once

#include "engine/Layer.h"
#include "engine/MenuItemImage.h"
#include "engine/RefPtr.h"
#include "engine/Size.h"

#include <functional>
#include <string>

namespace eng {
class Touch;
}
struct BattleParts;

// The overlay that ends a run, laid over the frozen battle: "GAME OVER", the best stage (sent to
// the leaderboard), a rewarded video that multiplies the run's coins, and the ways home, to the
// upgrades and into a new battle. Ten taps on the title pay a one-time bonus of 5000 coins;
// once that is taken, the tenth tap shows an interstitial and a thank-you instead.
//
// An ad may be reported long after it was asked for — after the player has left for another
// screen, even. Its work holds the layer alive and does nothing once the layer is off the
// screen, so a late report never touches a destroyed layer nor writes a stale balance.
class EndLayer : public eng::Layer {
public:
    static constexpr int kTitleTag = 111;        // "GAME OVER": the hidden bonus's target
    static constexpr int kBonusTaps = 10;        // the tap on the title that pays
    static constexpr int kBonusCoins = 5000;     // what the hidden bonus pays
    static constexpr int kLowestReward = 400;    // a smaller reward is not worth a video
    static constexpr int kMenuZ = 4;             // the buttons over the labels
    static constexpr int kGainZ = 104;           // "+n" over everything

    eng::Size visibleSize;   // the screen, taken when the layer is built
    int lessCost = 0;        // the balance at which an upgrade becomes affordable
    int rewardCoin = 0;      // what the video pays: the run's coins times the multiplier
    int coin = 0;            // the balance shown and saved by this layer
    int tapCount = 0;        // taps that landed on the title
    int multiplier = 0;      // 2, 3 or 4, drawn when the buttons appear
    int runCoin = 0;         // coins collected in this run
    int bestStage = 0;       // the highest stage reached
    bool bonusTaken = false; // the hidden bonus was paid, in an earlier run or in this one
    bool recordRead = false; // the battle read the player record; the balance here is only saved if it did
    eng::RefPtr<eng::MenuItemImage> homeButton;     // to the title screen
    eng::RefPtr<eng::MenuItemImage> replayButton;   // straight into a new battle
    eng::RefPtr<eng::MenuItemImage> getButton;      // the rewarded video
    eng::RefPtr<eng::MenuItemImage> upgradeButton;  // to the upgrade screen

    // creation: the values of the battle that just ended, read now
    static EndLayer* create(const BattleParts& battle);
    bool init(const BattleParts& battle);

    // what appears
    void ShowScore();    // title, best stage, leaderboard
    void ShowButtons();  // the four buttons, the reward and its multiplier badge

    // coins
    void AddCoin(int amount);  // the balance grows on the battle's label and in the save file
    void UpdateCoinToDB();
    void UpdateToBonus();

    // ads
    void ShowVideoAds();  // the video button: a watched video pays rewardCoin
    void payVideoReward();

    // the buttons' ways out
    void GoHome();
    void GoUpgrade();
    void ResetGame();

    // touches: only a touch's beginning matters, for the hidden bonus
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);

    static std::string IntToString(int value);

private:
    BattleParts* battle() const;  // the battle underneath, while the layer lies on it
    // An ad's work, on the main thread at the next action update, and only while the layer is
    // still on the screen; the returned work keeps the layer alive until it has run.
    std::function<void()> deferred(void (EndLayer::*work)());
    void thankPlayer();
    void markUpgradeAffordable() const;
};
