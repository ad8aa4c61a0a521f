#pragma once

#include "battle/GameScene.h"
#include "engine/Vec2.h"
#include "support/Battles.h"
#include "support/TestWorld.h"

#include <string>

namespace eng {
class Node;
}

namespace test {

// A battle of a chosen stage with a chosen purse, built from the save file as the game builds
// it, for the tests of the HUD, the pause menu, the shop and the items. `enter` leaves it in its
// intro; `start` runs the intro out so the clock and the timers run.
class BattleStage : public TestWorld {
protected:
    static constexpr float kW = 1242;
    static constexpr float kH = 2208;
    static constexpr int kIntroFrames = 150;  // StartGame comes 2.5 s after the battle is built

    void SetUp() override;
    void TearDown() override;

    // the save file before the battle is built
    static void setStage(int stage);
    static void setCoins(int coin);
    static void ownShop();
    static void setCoinLevel(int level);

    GameScene* enter();  // a new battle as the running scene
    GameScene* start();  // the same, with the intro run out and the enemies silenced

    // The ship stands at `at` and stays there.
    void parkShip(eng::Vec2 at) { test::parkShip(*battle, at); }
    // No enemy fires any more: the emitters go, no new pattern comes, the bullets vanish.
    void silenceEnemies();

    // what is on the field
    static bool pictureIs(const eng::Node* node, const std::string& name);
    static int childrenShowing(const eng::Node* parent, const std::string& picture);
    static eng::Node* labelReading(const eng::Node* parent, const std::string& text);

    GameScene* battle = nullptr;  // the running scene's battle
};

}  // namespace test
