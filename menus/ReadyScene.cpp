/*
 * Builds the title screen and runs its two timed sequences, the entrance and the departure into
 * battle. init loads the stage and sound settings first, because the label, the arrows and the
 * volume depend on them, then builds the nodes and starts their staggered actions. The arrows
 * change now_stage in memory; it is stored when the player starts a battle or opens the upgrades
 * or the collection. Two flags guard input: startEnabled holds back the go button until the
 * entrance has had its time, and busy makes the button handlers ignore presses once a start is
 * under way. The rating prompt pauses the director, so the whole entrance waits until it is
 * answered.
 */
#include "menus/ReadyScene.h"

#include "app/DeploymentSettings.h"
#include "battle/NewBattle.h"
#include "battle/Ship.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Ease.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/FadeIn.h"
#include "engine/FadeOut.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/MoveBy.h"
#include "engine/MoveTo.h"
#include "engine/RemoveSelf.h"
#include "engine/ScaleTo.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "engine/TransitionSlideInRight.h"
#include "engine/TransitionSlideInTop.h"
#include "menus/CollectScene.h"
#include "menus/UpgradeScene.h"
#include "platform/DeviceCommunicator.h"
#include "platform/GSCommunicator.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "save/StoredRanges.h"

#include <string>

namespace {

constexpr eng::Color4B kBackground{228, 234, 237, 255};
constexpr eng::Color3B kLabelColour{101, 135, 147};
// Alpha 0 makes the veil itself invisible; it is there to carry the prompt and to catch touches.
constexpr eng::Color4B kRatingVeil{206, 216, 221, 0};

// z-orders on the title layer
constexpr int kBackgroundZ = 0;
constexpr int kDotZ = 0;
constexpr int kBorderZ = 1;
constexpr int kHintZ = 2;
constexpr int kShipZ = 3;
constexpr int kDoorZ = 3;
constexpr int kTitleZ = 4;
constexpr int kStageLabelZ = 5;
constexpr int kMenuZ = 10;
constexpr int kRatingZ = 200;
constexpr int kBadgeZ = 2;  // on the upgrade button

// The dots over the stage, left to right: their colours, and how far each slides sideways to
// join one of the two columns the ship flies up between (all at one speed, 80 px per 0.12 s).
struct Dot {
    eng::Color3B tint;
    float dx;       // sideways slide before the climb
    float seconds;  // its length; 0 = straight up
};
// The dots stand 80 px apart from w/2 - 360 to w/2 + 360. Dot 0 slides 320 px right to w/2 - 40,
// and dot 9 slides 320 px left to w/2 + 40. Dots 4 and 5 already stand at those two places, so
// they have no slide. Changing the spacing in buildDots means changing dx here too.
constexpr Dot kDots[ReadyScene::kDotCount] = {
    {{245, 170, 10}, 320, 0.48f},  {{245, 100, 160}, 240, 0.36f}, {{175, 135, 80}, 160, 0.24f},
    {{80, 150, 226}, 80, 0.12f},   {{65, 158, 111}, 0, 0},        {{255, 70, 14}, 0, 0},
    {{228, 8, 119}, -80, 0.12f},   {{191, 12, 71}, -160, 0.24f},  {{86, 114, 67}, -240, 0.36f},
    {{0, 74, 143}, -320, 0.48f},
};

constexpr const char* kThinFont = "fonts/Roboto-Thin.ttf";

void click() { eng::AudioEngine::instance().playEffect("btn.wav"); }

std::string stageText(int stage) { return "STAGE " + std::to_string(stage); }

// Null in gives null out, so a layer that could not be built reaches the caller as a missing
// scene, which leaveFor tests for.
eng::Scene* sceneWith(eng::Layer* layer) {
    if (!layer) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    if (scene) scene->addChild(layer);
    return scene;
}

// A squash on arrival: the button flattens for a tenth of a second and springs back.
eng::ActionInterval* squash(float delay, float sx, float sy, float restX = 1, float restY = 1) {
    // The rest scale is what the button keeps afterwards, so a button that is not shown at full
    // size must pass its own. The go button passes 0.9; with the default it would end up larger
    // than buildButtons set it.
    return eng::Sequence::create(eng::DelayTime::create(delay), eng::ScaleTo::create(0.1f, sx, sy),
                                 eng::ScaleTo::create(0.1f, restX, restY));
}

// Buttons fly in from off screen after a short pause and land with a bounce and a squash.
void flyIn(eng::Node* button, eng::Vec2 to, eng::ActionInterval* squashing, float delay = 0.3f) {
    // The flight and the squash run side by side. With a squash delay of 0.2 seconds the button
    // flattens from 0.2 to 0.3 and recovers by 0.4, inside the flight of 0.5 seconds. The button
    // must already stand at its starting point off screen.
    button->runAction(eng::Sequence::create(
        eng::DelayTime::create(delay),
        eng::Spawn::create(eng::Ease::backOut(eng::MoveTo::create(0.5f, to)), squashing)));
}

// Both properties change together, so an arrow that cannot be seen cannot be pressed either. Null
// is accepted for an arrow whose image failed to load.
void show(eng::MenuItem* arrow, bool shown) {
    if (!arrow) return;
    arrow->setEnabled(shown);
    arrow->setVisible(shown);
}

}  // namespace

// ---------------------------------------------------------------- building

eng::Scene* ReadyScene::createScene() { return sceneWith(ReadyScene::create()); }

ReadyScene* ReadyScene::create() { return eng::createAutoreleased<ReadyScene>(); }

// The order of steps matters: visibleSize comes before anything that lays itself out, count before
// buildButtons, the saved stages before the arrows and the label, and the items before the menu
// that collects them.
bool ReadyScene::init() {
    if (!eng::Layer::init()) return false;
    visibleSize = eng::Director::instance().getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    eng::EventListenerKeyboard* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](int keyCode) { onKeyReleased(keyCode); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);

    // The key is set to 0 at once, so the leaderboard is set up here on one launch and later
    // openings of the title skip it.
    if (StoredKeys::read(StoredKeys::kFirstStart) == 1) {
        StoredKeys::write(StoredKeys::kFirstStart, 0);
        DeviceCommunicator::initLeaderboard();
    }
    // Counts openings of this screen, whatever the key is called: coming back from the upgrades or
    // the collection adds one as well. The value serves twice, as the trigger for the rating
    // prompt, which is compared for equality and so does not come back on the next opening, and as
    // the odd or even choice of link buttons.
    count = StoredRanges::sum(StoredKeys::read(StoredKeys::kGameCount), 1);
    StoredKeys::write(StoredKeys::kGameCount, count);
    // Asked before the rest is built: the entrance then waits under the prompt.
    if (count == kRatingPromptCount) ShowRatingus();

    busy = false;
    startEnabled = false;
    // Has to run before the volume is set and before the arrows and the stage label are built,
    // since they use effect_sound, now_stage and top_stage.
    GetInfoFromDB();
    eng::AudioEngine::instance().setEffectsVolume(effect_sound == 1 ? 0.0f : 1.0f);

    CrossMarketing::getInstance()->loginCrossmarketing();
    // The view made here is taken down by deleteView in Start, GoToUpgradeScene and
    // GoToCollection. A new way off this screen needs the same call.
    CrossMarketing::getInstance()->createView(this);

    if (eng::LayerColor* background = eng::LayerColor::create(kBackground, w, h)) {
        background->setPosition(0, 0);
        addChild(background, kBackgroundZ);
    }
    borderSprite = eng::Sprite::create("background_border.png");
    if (borderSprite) {
        borderSprite->setPosition(w / 2, h / 2);
        addChild(borderSprite, kBorderZ);
    }
    titleSprite = eng::Sprite::create("zelbrin_title.png");
    if (titleSprite) {
        titleSprite->setPosition(w / 2, h + 200);
        addChild(titleSprite, kTitleZ);
    }

    // The ship rises from the bottom door to its place between the two menu buttons.
    ship = Ship::createAtPosition("body.png", {w / 2, 100});
    if (ship) {
        ship->setScale(0.2f);
        addChild(ship, kShipZ);
        // The rise takes 0.8 seconds and the growth 0.4, so the ship is whole after 1.2 seconds.
        // The delays of the two menu buttons below use that same 1.2 and must follow if this
        // changes.
        ship->runAction(eng::Sequence::create(eng::Ease::exponentialOut(eng::MoveTo::create(0.8f, {w / 2, h / 2 - 30})),
                                              eng::ScaleTo::create(0.4f, 1.0f)));
    }

    buildButtons();
    buildDots();
    if (titleSprite) titleSprite->runAction(eng::Ease::backOut(eng::MoveTo::create(0.8f, {w / 2, h / 2 + 650})));

    // The two menu buttons grow out of the ship's flanks once it has arrived.
    auto grow = [] { return eng::Ease::exponentialOut(eng::ScaleTo::create(0.6f, 1.0f)); };
    if (collectionButton) collectionButton->runAction(eng::Sequence::create(eng::DelayTime::create(1.2f), grow()));
    if (upgradeButton) {
        eng::MenuItem* button = upgradeButton;
        upgradeButton->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.2f), grow(), eng::CallFunc::create([button] {
                // The key is read when the button has finished growing. EndLayer writes 1 there
                // once the balance reaches the cheapest upgrade. The badge is a child of the
                // button, so its position counts from the button's corner and it fades and scales
                // along with it.
                if (StoredKeys::read(StoredKeys::kEnableUpgrade) != 1) return;
                eng::Sprite* badge = eng::Sprite::create("upgrade_new.png");
                if (!badge) return;
                badge->setScale(0);
                badge->setPosition(300, 220);
                button->addChild(badge, kBadgeZ);
                badge->runAction(eng::Sequence::create(eng::DelayTime::create(0.05f),
                                                       eng::Ease::backOut(eng::ScaleTo::create(0.4f, 1.0f))));
            })));
    }
    // Waits 0.6 seconds instead of the usual 0.3, so the go button lands at about 1.1 seconds,
    // after the lower row.
    if (goButton) flyIn(goButton, {w / 2, h / 2 - 400}, squash(0.2f, 0.4f, 0.9f, 0.9f, 0.9f), 0.6f);

    buildArrows();

    std::vector<eng::MenuItem*> items;
    // Items whose image failed to load are null and left out. An item missing from this list would
    // be neither shown nor pressable, because the menu is what adds them to the screen.
    for (eng::MenuItem* item : {goButton, collectionButton, upgradeButton, moreGamesButton, rankingButton, linkButton1,
                                linkButton2, prevArrow, nextArrow})
        if (item) items.push_back(item);
    menu = eng::Menu::createWithArray(items);
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    addChild(menu, kMenuZ);

    stageLabel = eng::Label::create(stageText(now_stage), kThinFont, 110);
    if (stageLabel) {
        stageLabel->setAnchorPoint({0.5f, 0.5f});
        stageLabel->setColor(kLabelColour);
        stageLabel->setHorizontalAlignment(eng::TextHAlignment::Center);
        stageLabel->setPosition(w / 2, h / 2 + 330);
        stageLabel->setOpacity(0);
        addChild(stageLabel, kStageLabelZ);
        stageLabel->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeIn::create(0.3f)));
    }

    buildDoors();
    CloseBottomDoor();
    // Start refuses presses until this timer fires, which keeps the departure from running into
    // entrance actions that still move the same nodes. The timer belongs to the layer and stands
    // still while the rating prompt pauses the director.
    scheduleOnce([this](float) { startEnabled = true; }, kReadySeconds, kReadyKey);
    return true;
}

void ReadyScene::buildButtons() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // Binds an image pair to one of the layer's own methods. This is why the handlers share one
    // signature and take a sender they do not use.
    auto button = [this](const char* normal, const char* pressed, void (ReadyScene::*action)(eng::Ref*)) {
        return eng::MenuItemImage::create(normal, pressed,
                                          [this, action](eng::Ref* sender) { (this->*action)(sender); });
    };

    collectionButton = button("btn_collection.png", "btn_collection_prs.png", &ReadyScene::GoToCollection);
    if (collectionButton) {
        // Anchored at its right edge, the button grows leftwards from 100 px beside the centre,
        // away from the ship. The upgrade button mirrors this with its left edge. Both start at
        // scale 0 and are opened in init.
        collectionButton->setAnchorPoint({1, 0.5f});
        collectionButton->setPosition(w / 2 - 100, h / 2 - 30);
        collectionButton->setScale(0);
    }
    upgradeButton = button("btn_upgrade.png", "btn_upgrade_prs.png", &ReadyScene::GoToUpgradeScene);
    if (upgradeButton) {
        upgradeButton->setAnchorPoint({0, 0.5f});
        upgradeButton->setPosition(w / 2 + 100, h / 2 - 30);
        upgradeButton->setScale(0);
    }
    goButton = button("btn_go.png", "btn_go_prs.png", &ReadyScene::Start);
    if (goButton) {
        goButton->setPosition(-360, h / 2 - 400);
        goButton->setScale(0.9f);
    }
    moreGamesButton = button("btn_moregames.png", "btn_moregames_prs.png", &ReadyScene::GoToMoreGames);
    if (moreGamesButton) {
        moreGamesButton->setPosition(-360, 320);
        flyIn(moreGamesButton, {w / 2 - 360, 320}, squash(0.2f, 0.5f, 1));
    }
    rankingButton = button("btn_ranking.png", "btn_ranking_prs.png", &ReadyScene::GoToRanking);
    if (rankingButton) {
        rankingButton->setPosition(w / 2 - 120, -200);
        flyIn(rankingButton, {w / 2 - 120, 320}, squash(0.25f, 1, 0.5f));
    }

    // The two links take turns: each entry puts the other one at the right edge, under the hint.
    const bool odd = count % 2 == 1;
    eng::MenuItem* youtube = button("btn_youtube.png", "btn_youtube_prs.png", &ReadyScene::GoToYoutube);
    eng::MenuItem* facebook = button("btn_fb.png", "btn_fb_prs.png", &ReadyScene::GoToFaceBook);
    // linkButton1 comes up from below beside the ranking button; linkButton2 comes in from the
    // right and gets the hint. With count 7 YouTube is first and Facebook gets how_fb.png; with
    // count 8 they swap and the hint is how_yt.png.
    linkButton1 = odd ? youtube : facebook;
    linkButton2 = odd ? facebook : youtube;
    if (linkButton1) {
        linkButton1->setPosition(w / 2 + 120, -200);
        flyIn(linkButton1, {w / 2 + 120, 320}, squash(0.2f, 1, 0.5f));
    }
    if (linkButton2) {
        linkButton2->setPosition(w + 360, 320);
        const eng::Vec2 to{w / 2 + 360, 320};
        const char* hintFile = odd ? "how_fb.png" : "how_yt.png";
        linkButton2->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.3f),
            eng::Spawn::create(eng::Ease::backOut(eng::MoveTo::create(0.5f, to)), squash(0.2f, 0.5f, 1)),
            eng::CallFunc::create([this, to, hintFile] {
                // Created once the button has landed, 0.8 seconds after its action starts, and
                // opened after another 0.5. The hint belongs to the layer and not to the menu, so
                // the menu's fade does not reach it and Start has to look it up by its tag.
                eng::Sprite* hint = eng::Sprite::create(hintFile);
                if (!hint) return;
                hint->setAnchorPoint({0.8f, 0});
                hint->setPosition(to.x - 10, to.y + 100);
                hint->setScale(0);
                hint->setTag(kHintTag);
                addChild(hint, kHintZ);
                hint->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                                      eng::Ease::backOut(eng::ScaleTo::create(0.4f, 1.0f))));
            })));
    }
}

void ReadyScene::buildDots() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    for (int i = 0; i < kDotCount; ++i) {
        eng::Sprite* dot = eng::Sprite::create("bullet_2.png");
        if (!dot) continue;
        // Dot 0 stands at w/2 - 360 and dot 9 at w/2 + 360, evenly around the centre. The slides
        // in kDots rely on these places.
        const float x = w / 2 - 360 + 80 * i;
        dot->setPosition(x, h / 2 + 430);
        // The tag is the index into kDots, and Start uses it to find each dot and its slide. No
        // other child of the layer may use the tags 0 to kDotCount - 1.
        dot->setTag(i);
        dot->setOpacity(0);
        dot->setColor(kDots[i].tint);
        addChild(dot, kDotZ);
        // The dots appear one after another from the left: dot 0 starts at 0.7 seconds, dot 9 at
        // 1.15, and the last has settled at 1.45. Each rises 100 px while it fades in.
        dot->runAction(
            eng::Sequence::create(eng::DelayTime::create(0.7f + 0.05f * i),
                                  eng::Spawn::create(eng::FadeIn::create(0.3f),
                                                     eng::Ease::backOut(eng::MoveTo::create(0.3f, {x, h / 2 + 530})))));
    }
}

void ReadyScene::buildArrows() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    prevArrow = eng::MenuItemImage::create("stage_arrow.png", "stage_arrow.png", [this](eng::Ref* s) { PreStage(s); });
    nextArrow = eng::MenuItemImage::create("stage_arrow.png", "stage_arrow.png", [this](eng::Ref* s) { NextStage(s); });
    for (eng::MenuItem* arrow : {prevArrow, nextArrow}) {
        if (!arrow) continue;
        // One image serves both arrows; the left one is turned by 180 degrees. Each starts 300 px
        // from the centre and drifts outwards to 350 while it fades in.
        const float side = arrow == prevArrow ? -1.0f : 1.0f;
        arrow->setPosition(w / 2 + 300 * side, h / 2 + 330);
        arrow->setScale(1.2f);
        if (arrow == prevArrow) arrow->setRotation(180);
        arrow->setOpacity(0);
        arrow->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.9f),
            eng::Spawn::create(eng::MoveBy::create(0.7f, {50 * side, 0}), eng::FadeIn::create(0.7f))));
    }
    // With a single stage reached both conditions hold and neither arrow shows. Hiding does not
    // stop the entrance action, so an arrow shown later already stands in its final place.
    if (now_stage == 1) show(prevArrow, false);
    if (now_stage == top_stage) show(nextArrow, false);
}

void ReadyScene::buildDoors() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // The anchor is the door's inner edge, so the position names the line where the two halves
    // meet.
    auto door = [this](const char* file, eng::Vec2 anchor, eng::Vec2 at) {
        eng::Sprite* half = eng::Sprite::create(file);
        if (!half) return half;
        half->setAnchorPoint(anchor);
        half->setPosition(at);
        addChild(half, kDoorZ);
        return half;
    };
    // The top pair starts closed, overlapping by two pixels; the bottom pair starts open.
    topDoorLeft = door("door_left.png", {1, 0}, {w / 2 + 1, h - 200});
    topDoorRight = door("door_right.png", {0, 0}, {w / 2 - 1, h - 200});
    bottomDoorLeft = door("door_left.png", {1, 1}, {w / 2 - 115, 200});
    bottomDoorRight = door("door_right.png", {0, 1}, {w / 2 + 115, 200});
}

// ---------------------------------------------------------------- stage choice

void ReadyScene::showStage() {
    if (stageLabel) stageLabel->setString(stageText(now_stage));
}

void ReadyScene::NextStage(eng::Ref*) {
    if (busy) return;
    // The arrow is hidden at the top, but a press must never reach past the highest stage.
    if (now_stage >= top_stage) return;
    click();
    ++now_stage;
    showStage();
    // The arrows change only at the two ends: reaching 2 means stage 1 was just left, so going
    // back becomes possible. With a top stage of 2, a single step shows the left arrow and hides
    // the right one.
    if (now_stage == 2) show(prevArrow, true);
    if (now_stage == top_stage) show(nextArrow, false);
}

void ReadyScene::PreStage(eng::Ref*) {
    if (busy) return;
    if (now_stage <= 1) return;
    click();
    --now_stage;
    showStage();
    if (now_stage == 1) show(prevArrow, false);
    // One below the top means the highest stage was just left, so the right arrow returns. With a
    // top stage of 5 this happens on the step from 5 to 4 and not on the steps below.
    if (now_stage == top_stage - 1) show(nextArrow, true);
}

// ---------------------------------------------------------------- start

void ReadyScene::Start(eng::Ref*) {
    // A second press must not start the departure twice: the nodes would get their actions again
    // and some of them remove themselves at the end. busy is set right after this check and also
    // silences the other buttons while they fade.
    if (busy || !startEnabled) return;
    click();
    busy = true;
    OpenTopDoor();
    // Stored before the battle is created, because newBattleScene is not handed the chosen stage.
    UpdateStageToDB();

    for (int i = 0; i < kDotCount; ++i) {
        eng::Node* dot = getChildByTag(i);
        if (!dot) continue;
        std::vector<eng::ActionInterval*> steps;
        // The two middle dots have no slide and climb at once. The outermost need 0.48 seconds
        // sideways and 1.2 upwards, so the last dot is gone after 1.68 seconds.
        if (kDots[i].seconds > 0) steps.push_back(eng::MoveBy::create(kDots[i].seconds, {kDots[i].dx, 0}));
        steps.push_back(eng::MoveBy::create(1.2f, {0, 800}));
        steps.push_back(eng::RemoveSelf::create());
        dot->runAction(eng::Sequence::create(steps));
    }

    // Looked up by tag because the hint may not exist: its image may be missing or its button may
    // not have landed yet.
    if (eng::Node* hint = getChildByTag(kHintTag)) hint->runAction(eng::FadeOut::create(0.3f));
    for (eng::Node* node : {static_cast<eng::Node*>(menu), static_cast<eng::Node*>(stageLabel),
                            static_cast<eng::Node*>(titleSprite)})
        if (node) node->runAction(eng::FadeOut::create(0.3f));

    if (ship)
        ship->runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f, 0.2f),
                                              eng::Ease::exponentialIn(eng::MoveBy::create(1.3f, {0, 1300})),
                                              eng::RemoveSelf::create()));
    CrossMarketing::getInstance()->deleteView();

    scheduleOnce(
        [](float) {
            // Built only when the departure has played, so the cost of building the battle does
            // not disturb the animation.
            eng::Scene* battle = newBattleScene();
            if (!battle) {
                ENG_LOG("ReadyScene: the battle could not be built; the title stays");
                return;
            }
            eng::Director::instance().replaceScene(eng::TransitionSlideInTop::create(kBattleSlideSeconds, battle));
        },
        kGameStartSeconds, kGameStartKey);
}

void ReadyScene::OpenTopDoor() {
    eng::AudioEngine::instance().playEffect("pre_machine.mp3");
    auto swing = [](float dx) {
        // Waits 0.3 seconds, opens by 0.6, stays open until 2.0 and is shut again at 2.3. The move
        // back is the exact opposite of the first, so the halves end where buildDoors put them.
        return eng::Sequence::create(eng::DelayTime::create(0.3f), eng::MoveBy::create(0.3f, {dx, 0}),
                                     eng::DelayTime::create(1.4f), eng::MoveBy::create(0.3f, {-dx, 0}));
    };
    if (topDoorLeft) topDoorLeft->runAction(swing(-116));
    if (topDoorRight) topDoorRight->runAction(swing(116));
}

void ReadyScene::CloseBottomDoor() {
    auto close = [](float dx) {
        // The ship has left the doorway during the first 0.4 seconds; the halves then move 116 px
        // each and are shut at 0.7.
        return eng::Sequence::create(eng::DelayTime::create(0.4f), eng::MoveBy::create(0.3f, {dx, 0}));
    };
    if (bottomDoorLeft) bottomDoorLeft->runAction(close(116));
    if (bottomDoorRight) bottomDoorRight->runAction(close(-116));
}

// ---------------------------------------------------------------- leaving

void ReadyScene::leaveFor(eng::Scene* next, const char* what) {
    if (!next) {
        ENG_LOG("ReadyScene: the %s could not be built; the title stays", what);
        return;
    }
    eng::Director::instance().replaceScene(eng::TransitionSlideInRight::create(kMenuSlideSeconds, next));
}

void ReadyScene::GoToUpgradeScene(eng::Ref*) {
    if (busy) return;
    click();
    // The title is built anew on return and reads its stage from the save file, so a choice that
    // was not stored here would be lost.
    UpdateStageToDB();
    CrossMarketing::getInstance()->deleteView();
    leaveFor(UpgradeScene::createScene(), "upgrade scene");
}

void ReadyScene::GoToCollection(eng::Ref*) {
    if (busy) return;
    click();
    UpdateStageToDB();
    CrossMarketing::getInstance()->deleteView();
    leaveFor(CollectScene::createScene(), "boss collection");
}

// ---------------------------------------------------------------- links

void ReadyScene::GoToMoreGames(eng::Ref*) {
    // The link handlers leave this screen in place: they hand over to the platform and neither
    // store the stage nor take down the promotion view.
    if (busy) return;
    click();
    DeviceCommunicator::goMoreGames();
}

void ReadyScene::GoToRanking(eng::Ref*) {
    if (busy) return;
    click();
    GSCommunicator::getInstance()->openLeaderboard();
}

void ReadyScene::GoToYoutube(eng::Ref*) {
    ENG_LOG("startRank");
    if (busy) return;
    click();
    DeviceCommunicator::goUrlLink(DeploymentSettings::kVideoChannelUrl);
}

void ReadyScene::GoToFaceBook(eng::Ref*) {
    if (busy) return;
    click();
    DeviceCommunicator::goUrlLink(DeploymentSettings::kSocialPageUrl);
}

// Reached from the yes answer of the rating prompt, by way of OKRatingus; no item of the title's
// own menu leads here.
void ReadyScene::GoToReview(eng::Ref*) {
    if (busy) return;
    click();
    DeviceCommunicator::goMarket();
}

// ---------------------------------------------------------------- the rating prompt

void ReadyScene::ShowRatingus() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // Stops actions and timers, so the entrance that init sets up after this call does not move
    // until HideRatingus resumes the director. It needs visibleSize, which init sets beforehand.
    eng::Director::instance().pause();
    eng::LayerColor* veil = eng::LayerColor::create(kRatingVeil, w, h);
    if (!veil) return;
    veil->setAnchorPoint({0.5f, 0.5f});
    veil->setPosition(0, 0);
    addChild(veil, kRatingZ, kRatingLayerTag);
    // The screen under the prompt waits with its buttons still unseen; a finger that misses the
    // two answers must not reach them (an unseen arrow would change the stage).
    eng::EventListenerTouchOneByOne* cover = eng::EventListenerTouchOneByOne::create();
    // Returning true claims the touch and swallowing keeps it from listeners further down, so the
    // title's menu does not see it.
    cover->setSwallowTouches(true);
    cover->onTouchBegan = [](eng::Touch*) { return true; };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(cover, veil);

    if (eng::Sprite* box = eng::Sprite::create("rating_box.png")) {
        box->setPosition(w / 2, h / 2);
        veil->addChild(box, 1);
    }
    std::vector<eng::MenuItem*> answers;
    if (eng::MenuItemImage* yes = eng::MenuItemImage::create("rating_btn_yes.png", "rating_btn_yes_prs.png",
                                                             [this](eng::Ref* s) { OKRatingus(s); })) {
        yes->setPosition(w / 2 + 255, h / 2 - 140);
        answers.push_back(yes);
    }
    if (eng::MenuItemImage* no = eng::MenuItemImage::create("rating_btn_no.png", "rating_btn_no_prs.png",
                                                            [this](eng::Ref* s) { HideRatingus(s); })) {
        no->setPosition(w / 2 - 255, h / 2 - 140);
        answers.push_back(no);
    }
    eng::Menu* buttons = eng::Menu::createWithArray(answers);
    buttons->setAnchorPoint({0, 0});
    buttons->setPosition(0, 0);
    // The z-order counts among the veil's children here: the answers at kMenuZ lie over the box at
    // 1.
    veil->addChild(buttons, kMenuZ);
}

// Removing the veil takes its listener's node, the box and the answers with it. Any way of closing
// the prompt has to go through here, since without resume the title would stay frozen.
void ReadyScene::HideRatingus(eng::Ref*) {
    removeChildByTag(kRatingLayerTag);
    eng::Director::instance().resume();
}

void ReadyScene::OKRatingus(eng::Ref* sender) {
    // The prompt is closed and the director resumed before the player is sent to the store, so the
    // title is running again on return.
    HideRatingus(sender);
    GoToReview(sender);
}

// ---------------------------------------------------------------- the save file

void ReadyScene::GetInfoFromDB() {
    // The read fills local copies that start with the current members, so a failed read leaves the
    // defaults untouched and recordRead false. The statement delivers four values; coin is
    // received because it is one of them and is not used on this screen.
    int top = top_stage, now = now_stage, coin = 0, effects = effect_sound;
    if (!SaveDatabase::read(SaveStatements::kSelectTitleInfo, top, now, coin, effects)) return;
    recordRead = true;
    top_stage = top;
    now_stage = now;
    effect_sound = effects;
}

// The stage picked on a title that could not read the save file is the first-launch placeholder,
// never the player's: it is not written over the stored one.
void ReadyScene::UpdateStageToDB() {
    if (recordRead) SaveDatabase::write(SaveStatements::kUpdateNowStage, now_stage);
}

// ---------------------------------------------------------------- keys

void ReadyScene::onKeyReleased(int keyCode) {
    // The back key is acted on when released and handed to the platform; busy is not consulted
    // here.
    if (keyCode == static_cast<int>(eng::KeyCode::Back)) DeviceCommunicator::onBackKey();
}
