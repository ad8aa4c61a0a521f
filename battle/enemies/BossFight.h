#pragma once

#include "engine/RefPtr.h"
#include "engine/Size.h"
#include "engine/Vec2.h"

class BattleActions;
struct BattleParts;
class Boss;
class Energy;
struct SaveRecord;
struct StageSetUp;
struct StageRun;
struct FrameState;
struct FieldObjects;
class Ship;

namespace eng {
class Node;
}  // namespace eng

// The boss fight as the battle scene runs it: the bosses of the stage's row are built, and every
// frame each boss moves, is kept on the field, may ram the ship and takes the player's fire. A
// boss out of health dies, or, in class 1, bursts into two smaller copies of itself; a boss
// number beaten for the first time pays coins for every boss of the fight that falls.
class BossFight {
public:
    // what it reaches of the battle: the parts it changes or reads, the layer its pictures join,
    // and the battle operations it sets off
    struct View {
        SaveRecord& record;            // the progress: levels read, coins and records changed
        StageSetUp& setUp;             // the fight's item kinds and patterns, chosen as it is set up
        StageRun& run;                 // the run's counts and flags
        FrameState& frame;             // the ship's places and circles, read
        FieldObjects& field;           // the lists of what is on the field
        eng::RefPtr<Ship>& ship;       // the ship
        const eng::Size& visibleSize;  // the field it lays things out in
        eng::Node& layer;              // the battle's layer: pictures and delays
        BattleActions& actions;        // shipDies, explode, KillBoss, SetItem, UpdateBossToDB, bombSheild, …
        View(BattleParts& battle);     // the battle hands over those parts (and converts to its view)
    };

    static constexpr int kBossZ = 100;
    static constexpr int kCoinZ = 103;
    static constexpr int kBlastZ = 70;
    static constexpr float kSplitSeconds = 1.0f;     // a splitting boss shrinks this long before its copies appear
    static constexpr float kSmallestSplitting = 0.3f;  // a copy this small or smaller dies instead

    // set-up
    static void setUp(const View& battle);  // GameScene::SetBoss

    // every frame
    static void pass(const View& battle);  // GameScene::moveBoss

    // a boss falls
    static void kill(const View& battle, Boss* boss, eng::Vec2 at);  // GameScene::KillBoss

private:
    // One boss's frame; the boss may leave the field.
    static void step(const View& battle, Boss* boss);
    static void keepOnField(Boss* boss);
    static void ram(const View& battle, Boss* boss);
    static void takeFire(const View& battle, Boss* boss);
    static void fall(const View& battle, Boss* boss);  // out of health: it splits or dies
    static void split(const View& battle, Boss* boss);
    static void bearCopies(const View& battle, Boss* parent, int number, int moveType, int hpClass, float scale);
    static void debris(const View& battle, Boss* boss);
    static void payCoins(const View& battle, int count, bool counted);  // a shower of coins over the field
};
