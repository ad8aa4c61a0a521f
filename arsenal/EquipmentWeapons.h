#pragma once

#include "engine/Vec2.h"

#include <functional>
#include <string>

class GameScene;

// The weapons the ship fires by itself with the parts and skills bought in the upgrade scene —
// the head's straight missiles, the body's guided bodies that burst where they land, the
// booster's trail of fire, the mines, the shield, the moon and the stealth start — and the
// weapon bursts and boosts that picked-up items lend for a while: the charged big missile, the
// multishot, the turret machine gun, the knife shield and the four part boosts. Each works on
// the battle it is given; the battle's own operations of the same names hand over to these.
class EquipmentWeapons {
public:
    // the part weapons' timers
    static float frontSeconds(int level);   // between head missiles; 0 for a level that fires none
    static float middleSeconds(int level);  // between guided bodies; 0 for a level that fires none
    static float boostedSeconds(int level, float baseSeconds);  // a boost's interval, 3 % shorter per level
    static void startPartWeapons(GameScene& battle);  // head, body and booster by their levels
    static void startSkills(GameScene& battle, float bombSeconds);  // mines every so often, the shield, the moon

    // the part weapons
    static void specialMissile(GameScene& battle);       // a straight missile along the ship's nose
    static void specialGuideMissile(GameScene& battle);  // a body flies to a random spot and bursts
    static void Shootback(GameScene& battle);            // fire where the moving ship has just been
    static void specialBomb(GameScene& battle);          // a mine under the ship

    // the skills
    static void Shield(GameScene& battle);
    static void SetMoon(GameScene& battle);
    static void SetStealth(GameScene& battle);    // the ship fades and holds its fire at the start
    static void UnSetStealth(GameScene& battle);  // it shows again and its weapons start

    // the items' weapon bursts
    static void SuperShield(GameScene& battle);
    static void pre_shootMissile(GameScene& battle);
    static void shootMissile(GameScene& battle);
    static void ShootMultishot(GameScene& battle);
    static void pre_shootMachinegun(GameScene& battle);
    static void shootMachinegun(GameScene& battle);
    static void breakMachine(GameScene& battle);
    static void shootEMP(GameScene& battle);

    // the boosts
    static void SuperFront(GameScene& battle);
    static void SuperMiddle(GameScene& battle);
    static void SuperBack(GameScene& battle);
    static void SuperAll(GameScene& battle);

private:
    static void scheduleFront(GameScene& battle, float seconds);
    static void scheduleMiddle(GameScene& battle, float seconds);
    static void scheduleBack(GameScene& battle);
    static void scheduleBomb(GameScene& battle, float seconds);
    // A marked target, and a projectile that grows to `scale` at the ship and flies to it; the
    // marker goes when it lands, and `landed` runs unless the battle has ended meanwhile.
    static void flyToMark(GameScene& battle, const std::string& picture, float scale, eng::Vec2 target,
                          std::function<void()> landed);
    static void afterSeconds(GameScene& battle, float seconds, std::function<void()> then);
};
