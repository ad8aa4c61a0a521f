#pragma once

#include "engine/Size.h"

#include <functional>

struct BattleNodes;
struct SaveRecord;
namespace eng {
class Node;
}

// The battle's head-up display: the stage title in the middle of the field, the stage clock at
// the top, the coin balance at the top right with its badge, and the pause button at the top
// left; and what happens on it when coins come in — the balance changes, a "+n" floats up from
// the badge and the badge bumps. It changes the battle's labels and the coin balance only.
class BattleHud {
public:
    // what the HUD reaches of the battle
    struct View {
        BattleNodes& nodes;     // the labels, the badge and the pause button it builds and changes
        SaveRecord& record;     // the coin balance it adds to and shows, the stage it names
        eng::Node& layer;       // the battle, which its pictures are children of
        eng::Size visibleSize;  // the field it lays them out in
    };

    // The labels, the badge and the pause button; the button calls `pause`.
    static void build(const View& battle, int stageSeconds, std::function<void()> pause);
    static void showBalance(BattleNodes& nodes, const SaveRecord& record);  // with its thousands separators
    static void addCoin(const View& battle, int amount);  // the balance grows, "+n" floats up, the badge bumps
    static void placeCoinIcon(BattleNodes& nodes, eng::Size visibleSize);  // left of the balance, however wide
};
