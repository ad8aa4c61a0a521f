#pragma once

#include "engine/Vec2.h"

class Boss;
class Bullet;
class Energy;
class Shooter;

// The battle's own operations that its modules set off: an item appears, the ship dies, a boss
// falls, the shop closes, an item's effect begins. A module reaches the battle's state through
// the parts named in its view and the battle's reactions only through these, so it cannot touch
// anything else of the scene. The battle implements them; none of them runs once per bullet of
// a frame (the collision pass's run only for a bullet that meets something).
class BattleActions {
public:
    // items and coins
    virtual void SetItem(int kind, eng::Vec2 at) = 0;  // a counted item appears
    virtual void AddCoin(int amount) = 0;              // coins earned in the battle
    virtual void getCoin(eng::Vec2 at) = 0;            // a coin item was taken there
    virtual void change_coin_state() = 0;              // the next coin may ring again

    // the items' effects, as the ship takes them
    virtual void DoStop() = 0;
    virtual void bombMissile() = 0;
    virtual void pre_shootMissile() = 0;
    virtual void Shield() = 0;
    virtual void ShootMultishot() = 0;
    virtual void shootPacman() = 0;
    virtual void spreadMissile() = 0;
    virtual void pre_shootMachinegun() = 0;
    virtual void shootFireSchedule() = 0;
    virtual void slowBullet() = 0;
    virtual void CallZelbrin() = 0;
    virtual void SuperShield() = 0;
    virtual void SplitScreen() = 0;
    virtual void SetBlackhole() = 0;
    virtual void SuperFront() = 0;
    virtual void SuperMiddle() = 0;
    virtual void SuperBack() = 0;
    virtual void SuperAll() = 0;

    // the player's side
    virtual void ChangeImmortalState() = 0;     // the ship can die again
    virtual void showImoticon(int id) = 0;      // the bubble beside the ship shows an emoticon
    virtual void shootEMP() = 0;                // a ring round the ship that clears bullets
    virtual void specialMissile(float dt) = 0;  // the part weapons' timers, as an assistant sets them
    virtual void specialGuideMissile(float dt) = 0;
    virtual void Shootback(float dt) = 0;
    virtual void HelpMe(int kind, bool fromBoss) = 0;  // an assistant flies in
    virtual void DoLandminesSchedule(float dt) = 0;    // free mines fall over the field
    virtual void deleteBomb(Energy* energy) = 0;       // a weapon object leaves the list and the scene
    virtual void deleteSuperShield(Energy* energy) = 0;
    virtual void bombSheild() = 0;  // the shield bursts

    // enemy fire
    virtual void ChangeShoot(int pattern, eng::Vec2 place) = 0;  // a pattern starts (or its warning signs)
    virtual void ShooterStop(Shooter* shooter, float seconds) = 0;  // the emitter leaves the field after that long

    // what the collision pass sets off when a bullet meets something
    virtual void bulletMeetsShip(Bullet* bullet) = 0;        // the shield, the graze or the death
    virtual void splashBullet(Bullet* bullet) = 0;           // a weapon or the moon destroyed it
    virtual void slashBullet(Bullet* bullet) = 0;            // the swiper cut it
    virtual void coinReward(eng::Vec2 at, bool shown) = 0;   // coins for it; the picture and sound when shown

    // deaths and blasts
    virtual void shipDies() = 0;                              // the run ends
    virtual void explode(Energy* weapon, int blastKind) = 0;  // a mine or a flying body bursts
    virtual void KillBoss(Boss* boss, eng::Vec2 at) = 0;      // records the kill and pays for it
    virtual void UpdateBossToDB() = 0;
    virtual void cheerNearMiss() = 0;  // a whistle and a face, at most once per half second

    // the shop
    virtual void CloseShop() = 0;
    virtual void ShowShopHelp() = 0;
    virtual void HideShopHelp() = 0;
    virtual void Do6items() = 0;
    virtual void DoLandmines() = 0;
    virtual void DoStorm() = 0;
    virtual void DoOpendoor() = 0;

protected:
    ~BattleActions() = default;  // never deleted through the interface
};
