#pragma once

#include "arsenal/Energy.h"
#include "arsenal/Item.h"
#include "arsenal/ItemKind.h"
#include "battle/BattleActions.h"
#include "battle/BattleParts.h"
#include "battle/FieldGeometry.h"
#include "battle/PauseLayer.h"
#include "battle/Ship.h"
#include "battle/enemies/Boss.h"
#include "battle/enemies/Bullet.h"
#include "battle/enemies/BulletLife.h"
#include "battle/enemies/Shooter.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/Size.h"
#include "engine/Sprite.h"
#include "engine/Vec2.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Ref;
class Scene;
class Touch;
}  // namespace eng

// The battle: one layer, built anew for every stage, that owns the ship, the enemy emitters and
// bullets, the player's weapon objects, the pickups and the bosses, and drives them from a few
// timed callbacks: the stage clock every second, then the per-frame work, then the emitters,
// then the stage's pattern, item, boss and weapon timers, in that order. A stage ends through
// the top door into the next one, or with a death and the game-over layer. Its state is its
// parts (BattleParts), which its modules reach through views.
class GameScene final : public eng::Layer, public BattleActions, public BattleParts {
public:
    GameScene();  // its parts' layer and operations are the scene itself

    // creation
    static eng::Scene* createScene();  // a scene holding one new battle
    static GameScene* create();
    bool init() override;
    void onEnter() override;  // the drag listener is registered as the battle enters

    // progress in the save file
    void GetInfoFromDB();
    void GetUpgradeFromDB();
    void UpdateGameOverToDB();
    void UpdateCoinToDB();
    void UpdateStageToDB();
    void UpdateBossToDB() override;
    bool recordWritable() const;  // the record was read, so writing it keeps the player's progress

    // the run of a stage
    void StartGame();
    void moveObject(float dt);
    void shootBullets(float dt);
    void timedown(float dt);
    void AlwaysShoot();

    // doors and the exit
    void CloseBottomDoor();
    void OpenTopDoor();
    void PossibleNext();
    void PreNextStage();
    void NextStage();

    // the end of a run
    void GameOver();
    void ShowEndLayer();
    void removeAllBullet();

    // the drag control
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);

    // geometry and text
    eng::Vec2 getMyShipPosition() const;
    static double GetDegree(eng::Vec2 a, eng::Vec2 b) { return Field::degrees(a, b); }
    static std::string IntToString(int value);

    // stage set-up
    void setPointLabel();  // the stage title, the clock, the coin balance and the pause button
    void SetStage();       // the stage's difficulty, and on a boss stage the boss fight
    void SetBoss();        // the bosses, their items and patterns, and the fight's set piece

    // enemy fire
    void preChangeShoot(float dt);   // picks the next pattern of an ordinary stage
    void BossChangeShoot(float dt);  // picks the next pattern from the boss's list
    // starts a pattern (or its warning signs); nothing once the battle is over
    void ChangeShoot(int pattern, eng::Vec2 place) override;
    void ShooterStop(Shooter* shooter, float seconds) override;  // the emitter leaves `shooters` after that long

    // items
    void StageSetItem(float dt);  // drops an item on an ordinary stage
    void BossSetItem(float dt);   // drops an item in a boss fight
    void CheckItem();             // the ship takes the items it touches
    void SetItem(int kind, eng::Vec2 at) override;  // a counted item appears
    void AddCoin(int amount) override;     // coins earned in the battle
    void getCoin(eng::Vec2 at) override;   // a coin item was taken there
    void Do6items() override;              // the shop's bundle: six items pop up round the centre

    // weapons of the player's side
    void MoveMissiles();                  // weapon objects move; finished ones shrink away
    void specialMissile(float dt) override;        // the head part's missiles
    void specialGuideMissile(float dt) override;   // the body part's guided bodies, bursting where they land
    void Shootback(float dt) override;             // the booster's rear fire
    void specialBomb(float dt);           // the bomb skill: a mine under the ship
    void Shield() override;                        // the shield skill
    void SetMoon();                       // the moon skill
    void SuperShield() override;                   // the knife-shield item: nothing can kill the ship while it spins
    void pre_shootMissile() override;              // the big-missile item charges the ship ...
    void shootMissile();                  // ... and fires the missile
    void ShootMultishot() override;                // the multishot item: darts at bullets picked at random
    void pre_shootMachinegun() override;           // the turret item deploys the turret ...
    void shootMachinegun();               // ... which fires twenty missiles a second until spent
    void breakMachine();                  // the spent turret packs away under EMP rings
    void SuperFront() override;                    // the boost items: six seconds of a part weapon at its fastest
    void SuperMiddle() override;
    void SuperBack() override;
    void SuperAll() override;                      // every part at once, at the all-parts boost's level
    void deleteBomb(Energy* energy) override;      // a weapon object leaves the list and the scene
    void deleteSuperShield(Energy* energy) override;  // the knife shield leaves; the ship turns mortal shortly after
    void bombSheild() override;                    // the shield bursts where a bullet met it

    // collisions
    void CheckCollide();  // bullets against the ship, the moon and the weapons; moves the bullets of that frame
    void bulletMeetsShip(Bullet* bullet) override;       // the shield, the graze or the death
    void splashBullet(Bullet* bullet) override;          // the splash of a bullet a weapon or the moon destroyed
    void slashBullet(Bullet* bullet) override;           // the splash of a bullet that the swiper cut
    void coinReward(eng::Vec2 at, bool shown) override;  // coins for a destroyed bullet; shown: its picture and sound
    // the battle's geometry, as its modules have it from the field's
    static bool isHit(eng::Vec2 a, eng::Vec2 b, float ra, float rb) { return Field::isHit(a, b, ra, rb); }
    void cheerNearMiss() override;              // a whistle and a face, at most once per half second
    void change_avoid_state();         // the next near miss may be cheered again
    void change_coin_state() override;          // the next coin may ring again

    // bosses
    void moveBoss(float dt);   // bosses move, ram the ship and take the player's fire
    void CheckBoss(float dt);  // waits for the last boss to fall, then opens the door
    void KillBoss(Boss* boss, eng::Vec2 at) override;  // records the kill and pays for it

    // item effects and assistants
    void SetStealth();          // the stealth skill at the start of a stage
    void UnSetStealth();        // stealth ends and the weapons start
    void shootEMP() override;            // a ring round the ship that clears the bullets it meets
    void ChangeImmortalState() override; // the ship can die again
    void HelpMe(int kind, bool fromBoss) override;  // an assistant flies in
    void DoLandminesSchedule(float dt) override;    // free mines fall over the field
    void showImoticon(int id) override;  // the bubble beside the ship shows an emoticon

    // the shop
    void SetShop();   // the shop pickup appears
    void OpenShop();  // the ship touched the shop pickup
    void CloseShop() override;     // the battle goes on; an EMP blast clears the shop's surroundings
    void ShowShopHelp() override;
    void HideShopHelp() override;
    void DoOpendoor() override;    // the shop's door skip: the stage's time ends at the next second

    // the pause menu
    void PauseGame();
    void PauseOnReturn();  // back from another app: paused, unless the stage is over or the shop is open
    void ResumeGame();
    void ResetGame();     // the stage is abandoned for the title scene
    void onoffBGSound(eng::Ref* sender);      // the switch's index 0 = on, 1 = off
    void onoffEffectSound(eng::Ref* sender);
    void UpdateChangeSoundToDB();
    void ShowCredit();
    void HideCredit();
    void ShowTutorial();
    void HideTutorial();

    // the items' effects
    void DoStop() override;             // every enemy bullet stands still for a while
    void bombMissile() override;        // the skull bomb
    void shootPacman() override;        // the pac-man hunts bullets
    void spreadMissile() override;      // the spread shot
    void shootFireSchedule() override;  // fire sweeps the field
    void slowBullet() override;         // the smog slows every bullet it catches
    void CallZelbrin() override;        // Zelbrin flies in
    void SplitScreen() override;        // the swiper crosses the screen
    void SetBlackhole() override;       // the black hole pulls every bullet in
    void DoLandmines() override;        // the shop's mines
    void DoStorm() override;            // the shop's storm

    // deaths and blasts, shared by the collision pass and the boss fight
    void shipDies() override;                              // the run ends: counted, saved, the game-over face
    void explode(Energy* weapon, int blastKind) override;  // a mine or a flying body bursts into its blast

    // development: a ship that cannot die, for benchmarks and demos; every other rule holds
    // (bullets still reach it, shields still burst), only the death itself does not happen
    static void setInvincible(bool on);
    static bool isInvincible();

protected:
    // Its bullets, which draw nothing but their picture: a headless walk passes over them.
    bool passesOverUnseen(const eng::Node* child) const override { return Bullet::isBullet(child); }
    ~GameScene() override;

private:
    PauseLayer::View pauseView();  // what the pause menu reaches of the battle

    void rollAssistant();  // a random assistant for a player who keeps dying
    void anchorDrag();     // the drag starts again from here
    void burstBullet(Bullet* bullet);
    void leaveSplash(Bullet* bullet, double (*drawFadeSeconds)());  // the two splashes differ in their fade

    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener;  // the drag's one-finger listener
};
