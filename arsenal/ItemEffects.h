#pragma once

#include "engine/RefPtr.h"
#include "engine/Size.h"

class BattleActions;
struct BattleParts;
struct SaveRecord;
struct StageRun;
struct ArsenalState;
struct FieldObjects;
struct BattleNodes;
class Ship;

namespace eng {
class Node;
}  // namespace eng

// What the battle does when the ship takes an item that is neither a weapon burst nor an
// assistant — the freeze, the skull bomb, the pac-man, the spread shot, the fire stream, the
// smog, the swiper and the black hole — plus the shield's burst when a bullet meets it and the
// two area attacks sold in the battle shop, the mines and the storm. Each works on the battle it
// is given; the battle's operations of the same names hand over to these.
class ItemEffects {
public:
    // what it reaches of the battle: the parts it changes or reads, the layer its pictures join
    // and whose timers it sets, and the battle operations it sets off
    struct View {
        SaveRecord& record;            // the progress: levels read, coins and records changed
        StageRun& run;                 // the run's counts and flags
        ArsenalState& arsenal;         // the player's side's effects and boosts
        FieldObjects& field;           // the lists of what is on the field
        BattleNodes& nodes;            // the battle's pictures and labels
        eng::RefPtr<Ship>& ship;       // the ship
        const eng::Size& visibleSize;  // the field it lays things out in
        eng::Node& layer;              // the battle's layer: pictures, delays and timers
        BattleActions& actions;        // ChangeImmortalState, CloseShop
        View(BattleParts& battle);     // the battle hands over those parts (and converts to its view)
    };

    // tuning that play depends on
    static constexpr double kStopReach = 570;     // the freeze's reach at level 0
    static constexpr int kFireStreamBase = 60;    // fires in a stream at level 0; 3 more per level
    static constexpr int kFireActiveLimit = 70;   // after this many fires the field counts as clear of fire
    static constexpr float kFireGap = 0.04f;      // seconds between two fires of a stream
    static constexpr float kSlowSeconds = 5;      // how long the smog slows the bullets
    static constexpr int kMineCount = 20;         // mines per purchase or boss drop
    static constexpr int kMinePrice = 3000;
    static constexpr int kStormPrice = 5000;
    static constexpr int kStormShots = 10;        // storm bodies per purchase, one a second

    // the items
    static void DoStop(const View& battle);                        // bullets and bosses near the ship stand still
    static void bombMissile(const View& battle);                   // a blast round the ship and a rising skull
    static void shootPacman(const View& battle);                   // a pac-man that hunts the nearest bullets
    static void spreadMissile(const View& battle);                 // three missiles at 120° to each other
    static void shootFireSchedule(const View& battle);             // a stream of fires dropped on the ship's track
    static void shootFire(const View& battle, bool lastOfStream);  // one fire of the stream
    static void slowBullet(const View& battle);                    // the smog slows every bullet for a while
    static void unslowBullet(const View& battle);
    static void SplitScreen(const View& battle);   // the swiper crosses the screen at mid-height
    static void SetBlackhole(const View& battle);  // a black hole that draws bullets in

    // the shield
    static void bombSheild(const View& battle);  // the shield bursts round the ship; a second's safety

    // the shop's area attacks
    static void DoLandmines(const View& battle);          // bought mines fall over the field
    static void DoLandminesSchedule(const View& battle);  // the same, free, for a boss fight
    static void DoStorm(const View& battle);              // ten storm bodies sweep the field
    static void ShootStorm(const View& battle);           // one storm body

    // sizes by level
    static double stopRadius(int level) { return (1 + 0.05 * level) * kStopReach; }
    static int fireCount(int level) { return 3 * level + kFireStreamBase; }
    static float swiperSpeed(int level) { return static_cast<float>((1 - 0.03 * level) * 9); }

private:
    static void dropMines(const View& battle);  // twenty mines, their places drawn now, one every 0.1 s
};
