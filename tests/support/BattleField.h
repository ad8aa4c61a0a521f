#pragma once

#include "battle/GameScene.h"
#include "battle/enemies/Bullet.h"
#include "engine/Vec2.h"
#include "support/Battles.h"
#include "support/TestWorld.h"

namespace test {

// A bullet of `kind` standing at `at` on a battle, fully swollen, with no life clock of its own:
// it flies along `heading` at `speed` when moving, and never expires.
Bullet* bulletOn(GameScene& battle, eng::Vec2 at, float speed = 0, bool moving = true, int kind = Bullet::kStraight,
                 float heading = 0, float turn = 0, float accel = 0);

// A battle built and then held before its start, for the tests of what flies in it: no clock,
// no schedules, no pattern timer, no roaming emitter, and the ship parked where the test puts
// it. Bullets and emitters do only what the test makes them do.
class BattleField : public TestWorld {
protected:
    static constexpr float kW = 1242;
    static constexpr float kH = 2208;
    static constexpr eng::Vec2 kShipHome{kW / 2, kH / 2 - 300};  // where the ship is parked at first

    void SetUp() override;

    // A new battle, held and parked as the first one was; the save file stays as it is.
    void holdNewBattle();
    // The ship stands at `at` and stays there.
    void parkShip(eng::Vec2 at) { test::parkShip(*battle, at); }
    // Frames as the battle runs them for its bullets: the engine's frame (timers and actions),
    // then one step of every bullet that moves.
    void stepBullets(int frames = 1);
    // A still-standing, fully grown bullet on this battle (bulletOn).
    Bullet* bulletAt(eng::Vec2 at, float speed = 0, bool moving = true) { return bulletOn(*battle, at, speed, moving); }

    GameScene* battle = nullptr;  // the running scene's battle
};

}  // namespace test
