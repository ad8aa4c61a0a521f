#pragma once

#include "battle/enemies/BossTable.h"
#include "engine/Vec2.h"

class Boss;
class GameScene;

// The openings of a few boss fights: boost items laid out at once, a greeting from the boss
// followed by an assistant for the player, free mines all through the fight, and fires laid on
// the field that burn the bullets round them.
class BossSetPieces {
public:
    static constexpr int kBubbleZ = 105;
    static constexpr float kGreetingWait = 3.3f;  // before the greeting, and again before the assistant
    static constexpr float kFireClearance = 300.0f;  // boss 4's fires keep this far from the centre

    // The row's set piece; `first` is the fight's first boss, who greets.
    static void play(GameScene& battle, const BossTable::Row& row, Boss* first);

    // A random point well inside the field (x drawn first), where coins and fires land.
    static eng::Vec2 fieldPoint(const GameScene& battle);

private:
    static void layItems(GameScene& battle);
    static void greet(GameScene& battle, int greeting, int assistant, Boss* first);
    static void layFires(GameScene& battle, BossTable::Fires fires);
    // A fire after `delay` seconds at `at`; even indices crackle. An unplaced fire still crackles.
    static void fireLater(GameScene& battle, float delay, eng::Vec2 at, int index, bool placed);
    static void fire(GameScene& battle, eng::Vec2 at, int index, bool placed);
};
