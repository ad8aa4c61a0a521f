#pragma once

#include "engine/RefPtr.h"
#include "engine/Size.h"
#include "engine/Vec2.h"

#include <functional>
#include <string>

class BattleActions;
struct BattleParts;
struct SaveRecord;
struct StageRun;
struct ArsenalState;
struct FrameState;
struct FieldObjects;
struct BattleNodes;
class Ship;

namespace eng {
class Node;
}  // namespace eng

// The weapons the ship fires by itself with the parts and skills bought in the upgrade scene —
// the head's straight missiles, the body's guided bodies that burst where they land, the
// booster's trail of fire, the mines, the shield, the moon and the stealth start — and the
// weapon bursts and boosts that picked-up items lend for a while: the charged big missile, the
// multishot, the turret machine gun, the knife shield and the four part boosts. Each works on
// the battle it is given; the battle's own operations of the same names hand over to these.
class EquipmentWeapons {
public:
    // what it reaches of the battle: the parts it changes or reads, the layer its pictures join
    // and whose timers it sets, and the battle operations it sets off
    struct View {
        SaveRecord& record;            // the progress: levels read, coins and records changed
        StageRun& run;                 // the run's counts and flags
        ArsenalState& arsenal;         // the player's side's effects and boosts
        FrameState& frame;             // the ship's places and circles, read
        FieldObjects& field;           // the lists of what is on the field
        BattleNodes& nodes;            // the battle's pictures and labels
        eng::RefPtr<Ship>& ship;       // the ship
        const eng::Size& visibleSize;  // the field it lays things out in
        eng::Node& layer;              // the battle's layer: pictures, delays and timers
        BattleActions& actions;        // ChangeImmortalState, showImoticon
        View(BattleParts& battle);     // the battle hands over those parts (and converts to its view)
    };

    // the part weapons' timers
    static float frontSeconds(int level);   // between head missiles; 0 for a level that fires none
    static float middleSeconds(int level);  // between guided bodies; 0 for a level that fires none
    static float boostedSeconds(int level, float baseSeconds);  // a boost's interval, 3 % shorter per level
    static void startPartWeapons(const View& battle);           // head, body and booster by their levels
    static void startSkills(const View& battle, float bombSeconds);  // mines every so often, the shield, the moon

    // the part weapons
    static void specialMissile(const View& battle);       // a straight missile along the ship's nose
    static void specialGuideMissile(const View& battle);  // a body flies to a random spot and bursts
    static void Shootback(const View& battle);            // fire where the moving ship has just been
    static void specialBomb(const View& battle);          // a mine under the ship

    // the skills
    static void Shield(const View& battle);
    static void SetMoon(const View& battle);
    static void SetStealth(const View& battle);    // the ship fades and holds its fire at the start
    static void UnSetStealth(const View& battle);  // it shows again and its weapons start

    // the items' weapon bursts
    static void SuperShield(const View& battle);
    static void pre_shootMissile(const View& battle);
    static void shootMissile(const View& battle);
    static void ShootMultishot(const View& battle);
    static void pre_shootMachinegun(const View& battle);
    static void shootMachinegun(const View& battle);
    static void breakMachine(const View& battle);
    static void shootEMP(const View& battle);

    // the boosts
    static void SuperFront(const View& battle);
    static void SuperMiddle(const View& battle);
    static void SuperBack(const View& battle);
    static void SuperAll(const View& battle);

private:
    static void scheduleFront(const View& battle, float seconds);
    static void scheduleMiddle(const View& battle, float seconds);
    static void scheduleBack(const View& battle);
    static void scheduleBomb(const View& battle, float seconds);
    // A marked target, and a projectile that grows to `scale` at the ship and flies to it; the
    // marker goes when it lands, and `landed` runs unless the battle has ended meanwhile.
    static void flyToMark(const View& battle, const std::string& picture, float scale, eng::Vec2 target,
                          std::function<void()> landed);
    static void afterSeconds(const View& battle, float seconds, std::function<void()> then);
};
