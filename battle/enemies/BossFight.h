#pragma once

#include "engine/Vec2.h"

class Boss;
class Energy;
class GameScene;

// The boss fight as the battle scene runs it: the bosses of the stage's row are built, and every
// frame each boss moves, is kept on the field, may ram the ship and takes the player's fire. A
// boss out of health dies, or, in class 1, bursts into two smaller copies of itself; a boss
// number beaten for the first time pays coins for every boss of the fight that falls.
class BossFight {
public:
    static constexpr int kBossZ = 100;
    static constexpr int kCoinZ = 103;
    static constexpr int kBlastZ = 70;
    static constexpr float kSplitSeconds = 1.0f;     // a splitting boss shrinks this long before its copies appear
    static constexpr float kSmallestSplitting = 0.3f;  // a copy this small or smaller dies instead

    // set-up
    static void setUp(GameScene& battle);  // GameScene::SetBoss

    // every frame
    static void pass(GameScene& battle);   // GameScene::moveBoss

    // a boss falls
    static void kill(GameScene& battle, Boss* boss, eng::Vec2 at);  // GameScene::KillBoss

private:
    // One boss's frame; the boss may leave the field.
    static void step(GameScene& battle, Boss* boss);
    static void keepOnField(Boss* boss);
    static void ram(GameScene& battle, Boss* boss);
    static void takeFire(GameScene& battle, Boss* boss);
    static void fall(GameScene& battle, Boss* boss);  // out of health: it splits or dies
    static void split(Boss* boss);
    static void bearCopies(Boss* parent, int number, int moveType, int hpClass, float scale);
    static void debris(GameScene& battle, Boss* boss);
    static void payCoins(GameScene& battle, int count, bool counted);  // a shower of coins over the field
};
