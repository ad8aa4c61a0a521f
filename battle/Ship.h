#pragma once

#include "engine/Sprite.h"
#include "engine/Vec2.h"

#include <string>

// The player's ship: a sprite dressed in the parts bought in the upgrade scene, that heads for the
// point the finger's drag sets and gets there in three big steps, turning its nose towards its
// motion. It carries the looks that weapons and items switch on and off: the shield, the
// machine-gun turret, the charge glow before a missile salvo, the stealth fade and the iron frame.
class Ship : public eng::Sprite {
public:
    // tags of the ship's children
    static constexpr int kHeadTag = 1;         // head part, or the iron frame
    static constexpr int kBodyTag = 2;         // body part
    static constexpr int kBoosterTag = 3;      // booster part
    static constexpr int kShieldTag = 98;      // the shield bubble
    static constexpr int kChargeGlowTag = 99;  // the glow before a missile salvo
    static constexpr int kTurretBaseTag = 100;    // turret parts 100 … 104
    static constexpr int kTurretBarrelTag = 101;
    static constexpr int kTurretLeftWingTag = 102;
    static constexpr int kTurretRightWingTag = 103;
    static constexpr int kTurretMuzzleTag = 104;

    // the battle shows the ship at this scale; the radii are in screen pixels
    static constexpr float kBattleScale = 0.2f;

    int front = 0;   // head level, 0 = none fitted; the iron frame makes it 6
    int middle = 0;  // body part level; the iron frame makes it 6
    int back = 0;    // booster level; the iron frame makes it 5
    int skill1 = 0;  // 1 = the bomb skill is owned
    int skill2 = 0;  // 1 = the stealth skill is owned
    int skill3 = 0;  // 1 = the shield skill is owned
    int skill4 = 0;  // 1 = the moon skill is owned
    float outerRadius = 0.0f;     // the graze circle: half the smaller side at battle scale
    float hitRadius = 0.0f;       // the deadly core: a third of the smaller side at battle scale
    bool shieldOn = false;        // the shield bubble is up
    bool superShieldOn = false;   // nothing can kill the ship and homing bullets back away
    bool machineGunMode = false;  // the turret is deployed; the ship stands still meanwhile
    int moveCount = 0;            // calls of move() so far; the nose turns on every third
    float moveDivisor = 3.0f;     // steps to a new destination, and the distance that counts as arrived
    eng::Vec2 destination;        // where the ship heads
    eng::Vec2 delta;              // the step it takes per frame until it arrives

    // creation
    static Ship* createAtPosition(const std::string& file, eng::Vec2 position);  // null when the picture is missing
    bool initWithFile(const std::string& file, eng::Vec2 position);
    void GetCharacterFromDB();  // the fitted parts and owned skills from the save file

    // How much the ship carries: a fitted head or body counts 2, a booster 1, the bomb and the
    // stealth skill 2 each, the shield and the moon 1 each. The enemy fires the faster for it.
    int equipmentWeight() const {
        return (front > 0 ? 2 : 0) + (middle > 0 ? 2 : 0) + (back > 0 ? 1 : 0) + (skill1 == 1 ? 2 : 0) +
               (skill2 == 1 ? 2 : 0) + (skill3 == 1 ? 1 : 0) + (skill4 == 1 ? 1 : 0);
    }

    // motion
    void setDestination(eng::Vec2 point);
    void move();  // one frame's step; the battle calls it every frame
    eng::Vec2 GetDelta() const { return delta; }

    // shields
    void setShield();
    void unsetShield();
    void setSuperShield() { superShieldOn = true; }
    void unsetSuperShield() { superShieldOn = false; }

    // the machine-gun turret
    void setMachineGun();
    void unsetMachineGun();
    void changeMachineState();  // the turret is packed away: the ship may move again

    // the charge before a missile salvo
    void chargeEnergy();
    void disableEnergy();

    // looks lent by items
    void SetHide();
    void UnHide();
    void SetIron();

protected:
    ~Ship() override = default;

private:
    static constexpr int kMachineStateActionTag = 7001;  // the pending end of a retraction

    eng::Sprite* addPart(const std::string& file, eng::Vec2 at, int tag, int zOrder);
    void setPartsOpacity(uint8_t opacity);
};
