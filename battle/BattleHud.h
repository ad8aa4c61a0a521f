#pragma once

class GameScene;

// The battle's head-up display: the stage title in the middle of the field, the stage clock at
// the top, the coin balance at the top right with its badge, and the pause button at the top
// left; and what happens on it when coins come in — the balance changes, a "+n" floats up from
// the badge and the badge bumps.
class BattleHud {
public:
    static void build(GameScene& battle);             // the labels, the badge and the pause button
    static void showBalance(GameScene& battle);       // the balance with its thousands separators
    static void addCoin(GameScene& battle, int amount);  // the balance grows, "+n" floats up, the badge bumps
    static void placeCoinIcon(GameScene& battle);     // the badge stays left of the balance, however wide
};
