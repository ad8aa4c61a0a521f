#pragma once

#include "engine/RefPtr.h"
#include "engine/Size.h"

#include <vector>

class BattleActions;
struct BattleParts;
struct SaveRecord;
struct StageRun;
struct ArsenalState;
struct FieldObjects;
class Ship;

namespace eng {
class Node;
}  // namespace eng

// The three assistants that can join a battle, and the bubble dialogue that announces them:
// Alpha's translucent formation drops charged-missile items, Bravo's iron frame flies to the
// ship and docks for the rest of the stage, and Zelbrin sends swarms of small bodies up the
// screen that burst on bullets. An assistant comes when a player keeps dying, when the stage
// clock runs out with no exit, when a boss fight calls one, or (Zelbrin) as an item.
class Assistants {
public:
    // what it reaches of the battle: the parts it changes or reads, the layer its pictures join
    // and whose timers it sets, and the battle operations it sets off
    struct View {
        SaveRecord& record;            // the progress: levels read, coins and records changed
        StageRun& run;                 // the run's counts and flags
        ArsenalState& arsenal;         // the player's side's effects and boosts
        FieldObjects& field;           // the lists of what is on the field
        eng::RefPtr<Ship>& ship;       // the ship
        const eng::Size& visibleSize;  // the field it lays things out in
        eng::Node& layer;              // the battle's layer: pictures, delays and timers
        BattleActions& actions;        // SetItem, showImoticon, shootEMP and the weapons it lends
        View(BattleParts& battle);     // the battle hands over those parts (and converts to its view)
    };

    static constexpr float kStepSeconds = 1.2f;    // between two lines of the dialogue
    static constexpr float kIronSpeed = 7;         // the iron frame's pixels per frame towards the ship
    static constexpr float kDockReach = 10;        // the frame docks once it is closer than this
    static constexpr float kSwarmSeconds = 3.0f;   // between Zelbrin's swarms
    static constexpr float kBossSwarmSeconds = 2.0f;  // between them when a boss called Zelbrin
    static constexpr int kHelpSwarm = 20;          // bodies in a called swarm

    // the call
    // The dialogue's emoticons in order, the last one bringing the assistant; empty for an
    // assistant that does not exist.
    static std::vector<int> dialogue(int type, bool fromBoss);
    static void HelpMe(const View& battle, int type, bool fromBoss);

    // the assistants
    static void CallAlpha(const View& battle);
    static void CallBravo(const View& battle);
    static void MoveIron(const View& battle);         // the frame's step towards the ship, and the docking
    static void CallZelbrin(const View& battle);      // the item: a swarm that grows with its level
    static void CallHelpZelbrin(const View& battle);  // a called swarm
    static void ZelbrinSchedule(const View& battle);

private:
    static void arrive(const View& battle, int type, bool fromBoss);
    static void launchSwarm(const View& battle, int bodies);
};
