#pragma once

#include <vector>

class GameScene;

// The three assistants that can join a battle, and the bubble dialogue that announces them:
// Alpha's translucent formation drops charged-missile items, Bravo's iron frame flies to the
// ship and docks for the rest of the stage, and Zelbrin sends swarms of small bodies up the
// screen that burst on bullets. An assistant comes when a player keeps dying, when the stage
// clock runs out with no exit, when a boss fight calls one, or (Zelbrin) as an item.
class Assistants {
public:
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
    static void HelpMe(GameScene& battle, int type, bool fromBoss);

    // the assistants
    static void CallAlpha(GameScene& battle);
    static void CallBravo(GameScene& battle);
    static void MoveIron(GameScene& battle);         // the frame's step towards the ship, and the docking
    static void CallZelbrin(GameScene& battle);      // the item: a swarm that grows with its level
    static void CallHelpZelbrin(GameScene& battle);  // a called swarm
    static void ZelbrinSchedule(GameScene& battle);

private:
    static void arrive(GameScene& battle, int type, bool fromBoss);
    static void launchSwarm(GameScene& battle, int bodies);
};
