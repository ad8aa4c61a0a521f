#pragma once

#include "engine/Vec2.h"

class GameScene;
class Item;

// The items of a battle: which kind drops when and where on ordinary stages and in boss fights,
// the first-time info pop-up, the ship taking what it touches (and the effect that follows), the
// coin item, and the shop's bundle of six. The battle's operations of the same names hand over
// to these.
class ItemDrops {
public:
    static constexpr int kItemZ = 103;          // items float over the field, under the HUD
    static constexpr int kMaxDraws = 64;        // a drop gives up after this many rejected kinds
    static constexpr int kBundlePrice = 2000;   // the shop's six items

    // the tables
    static int highestKind(int stage);             // an ordinary stage drops kinds 1 … this
    static bool announced(int stage, int kind);    // the kind's info pop-up belongs to the stage's band
    static bool rejected(const GameScene& battle, int kind, bool bossFight);  // not dropped now
    static int coinValue(int coinLevel);           // what a coin item is worth
    static eng::Vec2 bundleSlot(const GameScene& battle, int slot);  // slot 0 … 5 round the centre

    // drops
    static Item* SetItem(GameScene& battle, int kind, eng::Vec2 at);  // a counted item; null without its picture
    static void StageSetItem(GameScene& battle);
    static void BossSetItem(GameScene& battle);

    // taking them
    static void CheckItem(GameScene& battle);
    static void collect(GameScene& battle, int kind, eng::Vec2 at);  // the kind's effect
    static void getCoin(GameScene& battle, eng::Vec2 at);

    // the shop's bundle
    static void Do6items(GameScene& battle);

private:
    static eng::Vec2 fieldSpot(const GameScene& battle);  // anywhere on the field clear of its edges
};
