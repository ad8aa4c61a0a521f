#pragma once

#include "engine/RefPtr.h"
#include "engine/Size.h"

class BattleActions;
struct BattleParts;
struct SaveRecord;
struct StageRun;
struct FrameState;
struct FieldObjects;
struct BattleNodes;
class Ship;

namespace eng {
class Node;
}  // namespace eng

// The shop in the battle, for a player who bought it: 5 s into a stage a shop pickup appears at
// the top right; flying the ship onto it freezes the battle and opens the shop's panel, whose
// four buttons buy a bundle of six items, mines, a storm or a skip to the open door. It closes
// with its close button or a purchase, with an EMP blast where the pickup stood, and the ship
// stays safe a moment longer. One visit per stage. The battle's operations of the same names
// hand over to these.
class ShopLayer {
public:
    // what it reaches of the battle: the parts it changes or reads, the layer its pictures join
    // and whose timers it sets, and the battle operations it sets off
    struct View {
        SaveRecord& record;            // the progress: levels read, coins and records changed
        StageRun& run;                 // the run's counts and flags
        FrameState& frame;             // the ship's places and circles, read
        FieldObjects& field;           // the lists of what is on the field
        BattleNodes& nodes;            // the battle's pictures and labels
        eng::RefPtr<Ship>& ship;       // the ship
        const eng::Size& visibleSize;  // the field it lays things out in
        eng::Node& layer;              // the battle's layer: pictures and delays
        BattleActions& actions;        // ChangeImmortalState, HideShopHelp and the purchases
        View(BattleParts& battle);     // the battle hands over those parts (and converts to its view)
    };

    static constexpr int kPanelTag = 1000;
    static constexpr int kShadeTag = 1001;
    static constexpr int kHelpPageTag = 5000;
    static constexpr int kDoorSkipPrice = 10000;

    // Every picture the shop shows, decoded while a battle that owns the shop loads: opened
    // mid-fight, it would otherwise decode a dozen large pictures in one frame.
    static void preloadPictures();
    static void SetShop(const View& battle);
    static void OpenShop(const View& battle);
    static void CloseShop(const View& battle);
    static void ShowShopHelp(const View& battle);
    static void HideShopHelp(const View& battle);
    static void DoOpendoor(const View& battle);
};
