#pragma once

#include "engine/Layer.h"
#include "engine/Size.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
class Ref;
class Scene;
class Sprite;
}  // namespace eng
class Ship;

// The title screen: the game's name, the ship waiting between two doors, the stage to play with
// arrows through the stages already reached, the start button, the ways to the upgrade and
// collection screens and a row of links. Pressing start opens the top door and sends dots and
// ship up through it; the battle slides in 2.5 s later. The screen counts its own entries to
// ask for a rating once and to take turns between the two link buttons.
class ReadyScene : public eng::Layer {
public:
    // tags of this layer's children
    static constexpr int kHintTag = 111;           // the speech bubble that names the right-hand link
    static constexpr int kRatingLayerTag = 87;     // the rating prompt
    static constexpr int kDotCount = 10;           // the dots over the stage carry tags 0 … 9
    static constexpr int kRatingPromptCount = 15;  // the entry that asks for a rating

    static constexpr float kReadySeconds = 1.5f;      // start stays dead while the screen comes in
    static constexpr float kGameStartSeconds = 2.5f;  // from the press to the battle's slide
    static constexpr float kBattleSlideSeconds = 1.3f;
    static constexpr float kMenuSlideSeconds = 0.3f;  // upgrade and collection slide in from the right
    static constexpr const char* kReadyKey = "Ready";
    static constexpr const char* kGameStartKey = "GameStart";

    eng::Size visibleSize;                       // the screen area everything is laid out in
    eng::Sprite* titleSprite = nullptr;          // the game's name
    bool busy = false;                           // the start sequence runs: every button is dead
    bool startEnabled = false;                   // the screen has settled and start may be pressed
    int count = 0;                               // this entry's number among all title entries
    eng::MenuItem* goButton = nullptr;           // start
    eng::MenuItem* upgradeButton = nullptr;      // to the upgrade screen; wears the badge when one is affordable
    eng::MenuItem* collectionButton = nullptr;   // to the boss collection
    eng::MenuItem* moreGamesButton = nullptr;    // the maker's other games
    eng::MenuItem* rankingButton = nullptr;      // the leaderboard
    eng::MenuItem* linkButton1 = nullptr;        // video channel on odd entries, social page on even
    eng::MenuItem* linkButton2 = nullptr;        // the other one, at the right edge, named by the hint
    eng::Menu* menu = nullptr;                   // every button of the screen
    eng::Label* stageLabel = nullptr;            // "STAGE n"
    Ship* ship = nullptr;                        // the player's ship as fitted
    int now_stage = 1;                           // the stage start plays
    int top_stage = 1;                           // the highest stage reached
    int effect_sound = 0;                        // 1 = sound effects off
    bool recordRead = false;                     // the stages above came from the save file
    eng::Sprite* borderSprite = nullptr;         // the menus' frame
    eng::Sprite* topDoorLeft = nullptr;          // the top door, closed; opens for the ship
    eng::Sprite* topDoorRight = nullptr;
    eng::Sprite* bottomDoorLeft = nullptr;       // the bottom door, open; closes behind the ship
    eng::Sprite* bottomDoorRight = nullptr;
    eng::MenuItem* nextArrow = nullptr;          // shown while a higher stage has been reached
    eng::MenuItem* prevArrow = nullptr;          // shown while the stage is above 1

    // building
    static eng::Scene* createScene();  // a scene holding one title layer
    static ReadyScene* create();
    bool init() override;

    // buttons; the sender is ignored
    void Start(eng::Ref* sender);
    void NextStage(eng::Ref* sender);
    void PreStage(eng::Ref* sender);
    void GoToUpgradeScene(eng::Ref* sender);
    void GoToCollection(eng::Ref* sender);
    void GoToMoreGames(eng::Ref* sender);
    void GoToRanking(eng::Ref* sender);
    void GoToYoutube(eng::Ref* sender);
    void GoToFaceBook(eng::Ref* sender);
    void GoToReview(eng::Ref* sender);

    // the rating prompt: the whole screen waits under it until the player answers
    void ShowRatingus();
    void OKRatingus(eng::Ref* sender);
    void HideRatingus(eng::Ref* sender);

    // doors
    void OpenTopDoor();
    void CloseBottomDoor();

    // the save file
    void GetInfoFromDB();
    void UpdateStageToDB();

    // keys
    void onKeyReleased(int keyCode);

private:
    void buildButtons();
    void buildDots();
    void buildArrows();
    void buildDoors();
    void showStage();  // the label and the arrows follow now_stage
    void leaveFor(eng::Scene* next, const char* what);  // upgrade or collection, sliding in from the right
};
