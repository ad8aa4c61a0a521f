#pragma once

#include "engine/RefPtr.h"
#include "engine/Size.h"
#include "engine/Vec2.h"

class BattleActions;
struct BattleParts;
struct SaveRecord;
struct StageSetUp;
struct StageRun;
struct ArsenalState;
struct FrameState;
struct FieldObjects;
struct BattleNodes;
class Ship;
class Item;

namespace eng {
class Node;
}  // namespace eng

// The items of a battle: which kind drops when and where on ordinary stages and in boss fights,
// the first-time info pop-up, the ship taking what it touches (and the effect that follows), the
// coin item, and the shop's bundle of six. The battle's operations of the same names hand over
// to these.
class ItemDrops {
public:
    // what it reaches of the battle: the parts it changes or reads, the layer its pictures join
    // and whose timers it sets, and the battle operations it sets off
    struct View {
        SaveRecord& record;            // the progress: levels read, coins and records changed
        const StageSetUp& setUp;       // the stage's set-up, read
        StageRun& run;                 // the run's counts and flags
        ArsenalState& arsenal;         // the player's side's effects and boosts
        FrameState& frame;             // the ship's places and circles, read
        FieldObjects& field;           // the lists of what is on the field
        BattleNodes& nodes;            // the battle's pictures and labels
        eng::RefPtr<Ship>& ship;       // the ship
        const eng::Size& visibleSize;  // the field it lays things out in
        eng::Node& layer;              // the battle's layer: pictures and delays
        BattleActions& actions;        // AddCoin, getCoin, CloseShop and the items' effects
        View(BattleParts& battle);     // the battle hands over those parts (and converts to its view)
    };

    static constexpr int kItemZ = 103;          // items float over the field, under the HUD
    static constexpr int kMaxDraws = 64;        // a drop gives up after this many rejected kinds
    static constexpr int kBundlePrice = 2000;   // the shop's six items

    // the tables
    static int highestKind(int stage);             // an ordinary stage drops kinds 1 … this
    static bool announced(int stage, int kind);    // the kind's info pop-up belongs to the stage's band
    static bool rejected(const View& battle, int kind, bool bossFight);  // not dropped now
    static int coinValue(int coinLevel);           // what a coin item is worth
    static eng::Vec2 bundleSlot(const View& battle, int slot);  // slot 0 … 5 round the centre

    // drops
    static Item* SetItem(const View& battle, int kind, eng::Vec2 at);  // a counted item; null without its picture
    static void StageSetItem(const View& battle);
    static void BossSetItem(const View& battle);

    // taking them
    static void CheckItem(const View& battle);
    static void collect(const View& battle, int kind, eng::Vec2 at);  // the kind's effect
    static void getCoin(const View& battle, eng::Vec2 at);

    // the shop's bundle
    static void Do6items(const View& battle);

private:
    static eng::Vec2 fieldSpot(const View& battle);  // anywhere on the field clear of its edges
};
