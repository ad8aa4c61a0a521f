#include "battle/GameScene.h"

#include "app/GameEvents.h"
#include "arsenal/Assistants.h"
#include "arsenal/Emoticons.h"
#include "arsenal/EquipmentWeapons.h"
#include "arsenal/ItemEffects.h"
#include "arsenal/ItemDrops.h"
#include "arsenal/ItemKind.h"
#include "arsenal/MissileMotion.h"
#include "battle/BattleHud.h"
#include "battle/BattleTags.h"
#include "battle/Field.h"
#include "battle/HitMarker.h"
#include "battle/NewBattle.h"
#include "battle/PauseLayer.h"
#include "battle/ShopLayer.h"
#include "battle/enemies/BulletColors.h"
#include "battle/enemies/PatternSchedule.h"
#include "battle/enemies/BossFight.h"
#include "battle/enemies/Shooter_Guided.h"
#include "battle/enemies/StageTable.h"
#include "menus/EndLayer.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Ease.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/FadeIn.h"
#include "engine/FadeOut.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/MoveBy.h"
#include "engine/MoveTo.h"
#include "engine/Random.h"
#include "engine/RemoveSelf.h"
#include "engine/Repeat.h"
#include "engine/ScaleTo.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/TurnAroundY.h"
#include "engine/TransitionSlideInTop.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "save/StoredRanges.h"

#include <cmath>
#include <cstdio>

namespace {

// z-orders of the battle's own layers
constexpr int kBackgroundZ = 0;
constexpr int kShipZ = 98;
constexpr int kHitMarkerZ = 103;  // over the bullets (99), under the HUD (104)
constexpr int kBorderZ = 104;
constexpr int kDoorZ = 105;
constexpr int kEmoticonZ = 105;
constexpr int kExitSignZ = 5;

constexpr float kDoorSlide = 116;       // how far a door half slides to open or close
constexpr int kMaxStageSeconds = 60;    // no stage lasts longer
constexpr int kStealthSeconds = 7;      // the stealth skill hides the ship this long at the start
constexpr int kMinGuidedInterval = 6;   // the roaming homing stream is never denser than this

// Where the drag may take the ship: the field's limits, and through the open door.
constexpr float kDoorHalfWidth = 100;  // the open door lets the ship up this close to the centre line
constexpr float kExitHeight = 2100;    // a target above this in the open door leaves the stage

// The collision pass.
constexpr int kBlastZ = 70;
constexpr int kCoinPictureZ = 5;
constexpr int kBulletCoins = 2;        // a destroyed bullet is worth this much
constexpr int kNearMissEmoticon = 99;
constexpr float kNearMissQuiet = 0.5f;  // one cheer per this long
constexpr float kCoinSoundQuiet = 0.15f;

// Tags of effect nodes that the field's clean-up takes away, besides the range 6000 … 6139.
constexpr int kClearedEffectTags[] = {1111, 1112, 400, 401, 402, 369, BattleTags::kGoEmoticonTag, 6666, 6667};

std::string formatted(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

void removeEveryChildTagged(eng::Node* parent, int tag) {
    while (eng::Node* child = parent->getChildByTag(tag)) parent->removeChild(child);
}

}  // namespace

// ---------------------------------------------------------------- creation

eng::Scene* GameScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (GameScene* battle = GameScene::create())
        scene->addChild(battle);
    else
        ENG_LOG("GameScene: the battle could not be built; its scene stays empty");
    return scene;
}

eng::Scene* newBattleScene() { return GameScene::createScene(); }

GameScene* GameScene::create() { return eng::createAutoreleased<GameScene>(); }

GameScene::GameScene() : BattleParts(*this, *this) {}

GameScene::~GameScene() = default;

bool GameScene::init() {
    if (!eng::Layer::init()) return false;

    GetInfoFromDB();
    GetUpgradeFromDB();

    drag.dragRatio = 1.4f;
    ENG_LOG("now_stage : %d", record.nowStage);
    ENG_LOG("top_stage : %d", record.topStage);

    frame.frameCount = 0;
    run.itemInfoCount = 0;
    run.notStarted = true;
    run.isOver = run.isPaused = drag.isTouching = run.topDoorOpen = run.isExiting = run.isStealth = false;
    run.bossKilled = run.isImmortal = run.shipFrozen = arsenal.machineGuideShown = false;
    run.avoidCooling = run.coinSoundCooling = arsenal.assistantActive = arsenal.splitScreenOn = false;
    arsenal.slowActive = arsenal.blackholeActive = false;

    setUp.stageDuration = run.timeLeft = std::min(record.nowStage / 2 + 20, kMaxStageSeconds);
    setUp.isBossStage = record.nowStage % 5 == 0;
    run.gameOverCount = StoredKeys::read(StoredKeys::kGameOver);

    visibleSize = eng::Director::instance().getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    if (auto* background = eng::LayerColor::create({228, 234, 237, 255}, w, h)) {
        background->setPosition(0, 0);
        addChild(background, kBackgroundZ);
    }
    run.isOver = false;

    // The largest pictures a fight shows (five to six megabytes each once decoded) first
    // appear in the middle of it: the EMP ring when stealth ends or a shop closes, the stun
    // flash and the swiper when their items are taken. Decoded there, each stalls its frame by
    // tens of milliseconds; here they join the load, once and side by side, as the pictures
    // stay cached.
    eng::TextureCache::instance().addImages({"emp.png", "stun.png", "swiper_body.png", "swiper_head.png"});
    if (record.shopLevel == 1) ShopLayer::preloadPictures();

    nodes.borderSprite = eng::Sprite::create("background_border.png");
    if (nodes.borderSprite) {
        nodes.borderSprite->setPosition(w * 0.5f, h * 0.5f);
        addChild(nodes.borderSprite.get(), kBorderZ);
    }

    // The top halves meet over the centre line (the exit is shut); the bottom halves stand apart
    // for the ship to fly in, and close behind it.
    auto door = [this](const char* file, eng::Vec2 anchor, eng::Vec2 at) {
        eng::RefPtr<eng::Sprite> half = eng::Sprite::create(file);
        if (half) {
            half->setAnchorPoint(anchor);
            half->setPosition(at);
            addChild(half.get(), kDoorZ);
        }
        return half;
    };
    nodes.topDoorLeft = door("door_left.png", {1, 0}, {w / 2 + 1, h - 200});
    nodes.topDoorRight = door("door_right.png", {0, 0}, {w / 2 - 1, h - 200});
    nodes.bottomDoorLeft = door("door_left.png", {1, 1}, {w / 2 - 115, 200});
    nodes.bottomDoorRight = door("door_right.png", {0, 1}, {w / 2 + 115, 200});
    CloseBottomDoor();

    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.setBackgroundMusicVolume(record.bgSoundOff == 1 ? 0.0f : 0.7f);
    audio.setEffectsVolume(record.effectSoundOff == 1 ? 0.0f : 1.0f);

    field.bullets.clear();
    field.energies.clear();
    field.items.clear();
    field.bosses.clear();
    field.bulletLife = BulletLife::create();
    if (field.bulletLife) addChild(field.bulletLife.get(), kBackgroundZ);

    ship = Ship::createAtPosition("body.png", {w / 2, 20});
    if (!ship) {
        ENG_LOG("GameScene: the ship could not be built; no battle");
        return false;
    }
    ship->setScale(Ship::kBattleScale);
    addChild(ship.get(), kShipZ);
    if (HitMarker* marker = HitMarker::create()) addChild(marker, kHitMarkerZ);
    frame.shipOuterRadius = ship->outerRadius;
    frame.shipHitRadius = ship->hitRadius;
    ship->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f), eng::Ease::exponentialOut(eng::MoveTo::create(1.5f, {w / 2, h / 2 - 300}))));

    nodes.imoticon = eng::Sprite::create();
    nodes.imoticon->setAnchorPoint({0, 0});
    nodes.imoticon->setPosition(ship->getPositionX() + 20, ship->getPositionY() + 30);
    nodes.imoticon->setScale(0);
    addChild(nodes.imoticon.get(), kEmoticonZ);

    setPointLabel();
    SetStage();

    runAction(eng::Sequence::create(eng::DelayTime::create(2.5f), eng::CallFunc::create([this] { StartGame(); })));
    return true;
}

void GameScene::onEnter() {
    eng::Layer::onEnter();
    if (touchListener && touchListener->isRegistered()) return;
    touchListener = eng::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](eng::Touch* touch) { return onTouchBegan(touch); };
    touchListener->onTouchMoved = [this](eng::Touch* touch) { onTouchMoved(touch); };
    touchListener->onTouchEnded = [this](eng::Touch* touch) { onTouchEnded(touch); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(touchListener.get(), this);
    // The back key pauses the battle, and in the pause menu plays on.
    eng::EventListenerKeyboard* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](int keyCode) {
        if (keyCode == static_cast<int>(eng::KeyCode::Back)) PauseLayer::onBackKey(pauseView());
    };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
}

// ---------------------------------------------------------------- progress in the save file

// A battle built while the save file could not be read (another program holding it, a damaged
// file) plays the first stage with placeholders for the balance and the stages. None of them is
// ever written back: the file may be readable again before the run ends, and would then lose the
// player's real progress to the placeholders.
void GameScene::GetInfoFromDB() {
    record.recordRead = SaveDatabase::read(SaveStatements::kSelectBattleInfo, record.topStage, record.nowStage,
                                           record.coin, record.gainedCoin, record.bgSoundOff, record.effectSoundOff,
                                           record.bossRecord, record.bonus);
    if (!record.recordRead) ENG_LOG("GameScene: the player record could not be read; this run saves none of it");
    record.nowStage = std::max(record.nowStage, 1);
    record.topStage = std::max(record.topStage, record.nowStage);
}

bool GameScene::recordWritable() const { return record.writable(); }

void GameScene::GetUpgradeFromDB() {
    int id = 0;
    auto& l = record.itemLevel;
    SaveDatabase::read(SaveStatements::kSelectUpgrades, id, record.shopLevel, l[1], l[2], l[3], l[4], l[5], l[6], l[7],
                       l[8], l[9], l[10], l[11], l[12], l[13], l[14], l[15], l[16], l[17], l[18], l[19]);
}

void GameScene::UpdateGameOverToDB() {
    if (recordWritable()) SaveDatabase::write(SaveStatements::kUpdateGameOver, record.coin);
}

void GameScene::UpdateCoinToDB() {
    if (recordWritable()) SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, record.coin, record.gainedCoin);
}

void GameScene::UpdateStageToDB() {
    if (recordWritable()) SaveDatabase::write(SaveStatements::kUpdateStages, record.topStage, record.nowStage);
}

void GameScene::UpdateBossToDB() {
    if (recordWritable()) SaveDatabase::write(SaveStatements::kUpdateBoss, record.bossRecord);
}

// ---------------------------------------------------------------- the run of a stage

void GameScene::StartGame() {
    run.notStarted = false;
    GameEvents::record(GameEvents::kStartGame, record.nowStage);

    // A track that has ended is replaced only when the next stage starts. The track is drawn
    // whether or not one is needed, so what the sound device reports never shifts the random
    // sequence the rest of the stage draws from: a seed plays the same with or without sound.
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    const int track = eng::randomInt(1, 4);
    if (!audio.isBackgroundMusicPlaying()) audio.playBackgroundMusic(formatted("zelbrin_bgm_%d.mp3", track), false);

    run.itemCount = 0;

    schedule([this](float dt) { timedown(dt); }, 1.0f, "timedown");
    schedule([this](float dt) { moveObject(dt); }, 0.0f, "moveObject");
    schedule([this](float dt) { shootBullets(dt); }, 0.0f, "shootBullets");

    // The stage set-up chooses the pattern and item intervals; an interval it has left at 0 is
    // not scheduled, since a timer of 0 s would fire on every frame.
    if (setUp.isBossStage) {
        if (setUp.patternInterval > 0)
            schedule([this](float dt) { BossChangeShoot(dt); }, setUp.patternInterval, "BossChangeShoot");
        if (setUp.itemInterval > 0) schedule([this](float dt) { BossSetItem(dt); }, setUp.itemInterval, "BossSetItem");
        schedule([this](float dt) { moveBoss(dt); }, 0.0f, "moveBoss");
    } else {
        setUp.alwaysShootOn = true;
        if (setUp.patternInterval > 0)
            schedule([this](float dt) { preChangeShoot(dt); }, setUp.patternInterval, "preChangeShoot");
        if (setUp.itemInterval > 0)
            schedule([this](float dt) { StageSetItem(dt); }, setUp.itemInterval, "StageSetItem");
    }

    if (setUp.alwaysShootOn) AlwaysShoot();

    // A stealthy ship holds its fire; its weapons start when the stealth ends.
    if (ship->skill2 == 1) {
        SetStealth();
        return;
    }
    EquipmentWeapons::startPartWeapons(*this);
    EquipmentWeapons::startSkills(*this, 6.0f);
}

void GameScene::moveObject(float) {
    ++frame.frameCount;

    if (ship->machineGunMode && !arsenal.machineGuideShown) {
        if (eng::Sprite* guide = eng::Sprite::create("machinegun_guide.png")) {
            guide->setPosition(ship->getPosition());
            addChild(guide, 0, BattleTags::kMachineGuideTag);
        }
        drag.shipAnchor = drag.touchAnchor = ship->getPosition();
        arsenal.machineGuideShown = true;
    }
    if (eng::Node* moon = getChildByTag(BattleTags::kMoonTag)) moon->setPosition(ship->getPosition());
    if (!ship->machineGunMode && arsenal.machineGuideShown) {
        // The turret is packed away: the drag starts again from where the ship stands.
        removeChildByTag(BattleTags::kMachineGuideTag);
        drag.shipAnchor = ship->getPosition();
        drag.touchAnchor = drag.touchPos;
        ship->setDestination(ship->getPosition());
        arsenal.machineGuideShown = false;
    }

    if (!run.shipFrozen) ship->move();

    float side = nodes.imoticonId > 999 ? -20.0f : 20.0f;
    nodes.imoticon->setPosition(ship->getPositionX() + side, ship->getPositionY() + 30);

    frame.prevShipPos = frame.shipPos;
    frame.shipPos = ship->getPosition();

    if (eng::Node* shop = getChildByTag(BattleTags::kShopPickupTag)) {
        if (isHit(frame.shipPos, shop->getPosition(), frame.shipOuterRadius, frame.shopRadius) && !run.isStealth &&
            !run.shipFrozen)
            OpenShop();
    }

    CheckItem();
    MoveMissiles();

    // Bullets move every frame; the collision pass, which moves them itself, runs on every third.
    if (frame.frameCount % 3 == 0) {
        CheckCollide();
    } else {
        Bullet::stepAll(*this, field.bullets);
    }
}

void GameScene::shootBullets(float) {
    if (run.isOver) return;
    // By index: an emitter's volley may add emitters behind it.
    for (std::size_t i = 0; i < field.shooters.size(); ++i) field.shooters[i]->shootBullet();
}

void GameScene::timedown(float) {
    --run.timeLeft;
    if (nodes.timeLabel) nodes.timeLabel->setString(formatted("%d", run.timeLeft));

    if (setUp.stageDuration - run.timeLeft == 5 && record.shopLevel == 1) SetShop();
    if (run.timeLeft == setUp.stageDuration / 2 && run.gameOverCount > 2 && !arsenal.assistantActive) rollAssistant();
    // Patterns change faster in the last third of an ordinary stage.
    if (run.timeLeft == setUp.stageDuration / 3 && !setUp.isBossStage && setUp.patternInterval - 0.5f > 0)
        schedule([this](float dt) { preChangeShoot(dt); }, setUp.patternInterval - 0.5f, "preChangeShoot");
    if (run.isStealth) {
        if (nodes.stealthLabel)
            nodes.stealthLabel->setString(formatted("%d", run.timeLeft - setUp.stageDuration + kStealthSeconds));
        if (setUp.stageDuration - run.timeLeft == kStealthSeconds) UnSetStealth();
    }

    if (run.timeLeft > 0) return;

    unschedule("timedown");
    GameEvents::record(GameEvents::kClockOut, record.nowStage);
    runAction(eng::Sequence::create(eng::DelayTime::create(10.0f), eng::CallFunc::create([this] {
                                        if (!run.isOver && !arsenal.assistantActive) rollAssistant();
                                    })));
    if (!setUp.isBossStage || run.bossKilled) {
        PossibleNext();
    } else {
        if (nodes.centerLabel) nodes.centerLabel->setString("KILL BOSS");
        schedule([this](float dt) { CheckBoss(dt); }, 0.0f, "CheckBoss");
    }
}

void GameScene::rollAssistant() {
    int r = eng::randomInt(1, 10);
    if (r <= 5)
        HelpMe(1, false);
    else if (r <= 8)
        HelpMe(2, false);
    else
        HelpMe(3, false);
}

void GameScene::AlwaysShoot() {
    if (run.isOver) return;
    int a = eng::randomInt(-400, 400);
    int b = eng::randomInt(-400, 400);

    // Every part and skill the ship carries thickens the stream aimed at it.
    int n = (15 - setUp.stageTier) * 2 - ship->equipmentWeight();
    if (record.shopLevel == 1) n -= 2;
    n = std::max(n, kMinGuidedInterval);

    auto guided = std::make_unique<Shooter_Guided>();
    guided->scene = this;
    guided->position = {static_cast<float>(static_cast<int>(ship->getPositionX() + static_cast<float>(a))),
                        static_cast<float>(static_cast<int>(ship->getPositionY() + static_cast<float>(b)))};
    guided->mode = 1;  // its bullets appear near the ship
    guided->speed = 2.0f;
    guided->counter = 0;
    guided->interval = n;
    // It is never retired: it fires for the rest of the stage.
    field.shooters.push_back(std::move(guided));
}

void GameScene::ShooterStop(Shooter* shooter, float seconds) {
    auto listed = std::find_if(field.shooters.begin(), field.shooters.end(),
                               [shooter](const auto& s) { return s.get() == shooter; });
    if (!shooter || listed == field.shooters.end()) return;
    // The stop is for this emitter only: if it has left already and a newer one took over its
    // memory, the newer one keeps firing.
    const std::uint64_t serial = shooter->serial();
    runAction(eng::Sequence::create(
        eng::DelayTime::create(seconds), eng::CallFunc::create([this, shooter, serial] {
            if (run.isOver) return;  // the battle is over: nothing fires any more, the list goes with the scene
            auto it = std::find_if(field.shooters.begin(), field.shooters.end(),
                                   [&](const auto& s) { return s.get() == shooter && s->serial() == serial; });
            if (it != field.shooters.end()) field.shooters.erase(it);
        })));
}

// ---------------------------------------------------------------- doors and the exit

void GameScene::CloseBottomDoor() {
    if (nodes.bottomDoorLeft)
        nodes.bottomDoorLeft->runAction(
            eng::Sequence::create(eng::DelayTime::create(0.8f), eng::MoveBy::create(0.3f, {kDoorSlide, 0})));
    if (nodes.bottomDoorRight)
        nodes.bottomDoorRight->runAction(
            eng::Sequence::create(eng::DelayTime::create(0.8f), eng::MoveBy::create(0.3f, {-kDoorSlide, 0})));
}

void GameScene::OpenTopDoor() {
    eng::AudioEngine::instance().playEffect("pre_machine.mp3");
    if (nodes.topDoorLeft) nodes.topDoorLeft->runAction(eng::MoveBy::create(0.2f, {-kDoorSlide, 0}));
    if (nodes.topDoorRight) nodes.topDoorRight->runAction(eng::MoveBy::create(0.2f, {kDoorSlide, 0}));
    GameEvents::record(GameEvents::kTopDoorOpened, record.nowStage);
}

void GameScene::PossibleNext() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    run.topDoorOpen = true;
    if (nodes.timeLabel) nodes.timeLabel->setVisible(false);
    OpenTopDoor();

    if (eng::Sprite* sign = eng::Sprite::create("next.png")) {
        sign->setPosition(w / 2, h - 100);
        sign->setScale(0.7f);
        addChild(sign, kExitSignZ, BattleTags::kExitSignTag);
        sign->runAction(eng::Repeat::create(
            eng::Sequence::create(eng::FadeIn::create(0.7f), eng::FadeOut::create(0.5f)), 500));
    }
    if (record.nowStage == 1) {
        if (eng::Sprite* go = eng::Sprite::create("emoji_go.png")) {
            go->setAnchorPoint({1, 1});
            go->setPosition(w / 2, h - 200);
            go->setScale(0);
            addChild(go, 0, BattleTags::kGoEmoticonTag);
            go->runAction(eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1)));
        }
    }
    // The arrow rises from just above the centre label, so without the label it has no place.
    if (!nodes.centerLabel) return;
    nodes.centerLabel->setString("GO");
    eng::Vec2 arrowStart(nodes.centerLabel->getPositionX(), nodes.centerLabel->getPositionY() + 200);
    if (eng::Sprite* arrow = eng::Sprite::create("go_arrow_big.png")) {
        arrow->setOpacity(50);
        arrow->setPosition(arrowStart);
        addChild(arrow, 0, BattleTags::kExitArrowTag);
        auto rise = eng::Spawn::create(eng::MoveBy::create(0.7f, {0, 100}), eng::FadeOut::create(0.7f));
        auto back = eng::CallFunc::create([arrow, arrowStart] {
            arrow->setPosition(arrowStart);
            arrow->setOpacity(50);
        });
        arrow->runAction(eng::Repeat::create(eng::Sequence::create(rise, back), 500));
    }
}

void GameScene::PreNextStage() {
    run.isExiting = run.isOver = run.isImmortal = true;
    unscheduleAllCallbacks();
    runAction(
        eng::Sequence::create(eng::DelayTime::create(0.05f), eng::CallFunc::create([this] { removeAllBullet(); })));
    GameEvents::record(GameEvents::kStageCleared, record.nowStage);
    // The last stage the game can hold is played again and again.
    record.nowStage = std::min(record.nowStage + 1, StoredRanges::kMaxStage);
    record.topStage = std::max(record.topStage, record.nowStage);
    UpdateCoinToDB();
    UpdateStageToDB();
    NextStage();
}

void GameScene::NextStage() {
    StoredKeys::write(StoredKeys::kGameOver, 0);
    // The new battle reads the advanced stage from the save file as it is built.
    eng::Director::instance().replaceScene(eng::TransitionSlideInTop::create(1.3f, createScene()));
}

// ---------------------------------------------------------------- the end of a run

void GameScene::GameOver() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.playEffect("beep_pop.mp3");
    audio.stopBackgroundMusic();
    unscheduleAllCallbacks();
    UpdateGameOverToDB();
    GameEvents::record(GameEvents::kGameOver, record.nowStage);
    runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { removeAllBullet(); }),
                                    eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { ShowEndLayer(); })));
}

void GameScene::ShowEndLayer() {
    // The game-over layer lies over the frozen field.
    if (EndLayer* end = EndLayer::create(*this)) {
        end->setPosition(0, 0);
        addChild(end, 100);
    }
    GameEvents::record(GameEvents::kEndLayerShown, record.nowStage);
}

void GameScene::removeAllBullet() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    if (nodes.timeLabel) nodes.timeLabel->setVisible(false);

    if (run.topDoorOpen) {
        // The door closes behind the ship.
        removeEveryChildTagged(this, BattleTags::kExitSignTag);
        removeEveryChildTagged(this, BattleTags::kExitArrowTag);
        if (nodes.topDoorLeft) nodes.topDoorLeft->runAction(eng::MoveBy::create(0.3f, {kDoorSlide, 0}));
        if (nodes.topDoorRight) nodes.topDoorRight->runAction(eng::MoveBy::create(0.3f, {-kDoorSlide, 0}));
    }

    for (int tag : kClearedEffectTags) removeEveryChildTagged(this, tag);
    for (int tag = BattleTags::kEffectTagsBegin; tag < BattleTags::kEffectTagsEnd; ++tag)
        removeEveryChildTagged(this, tag);
    removeEveryChildTagged(this, BattleTags::kMoonTag);
    if (getChildByTag(BattleTags::kShopPickupTag)) {
        for (int tag : {BattleTags::kShopPartInTag, BattleTags::kShopPartBgTag, BattleTags::kShopPickupTag})
            removeEveryChildTagged(this, tag);
    }

    if (nodes.pauseMenu)
        nodes.pauseMenu->runAction(eng::Sequence::create(eng::FadeOut::create(0.5f), eng::RemoveSelf::create()));

    if (!run.isExiting && nodes.centerLabel) {
        nodes.centerLabel->setString(formatted("STAGE %d", record.nowStage));
        nodes.centerLabel->runAction(
            eng::Spawn::create(eng::FadeIn::create(0.5f), eng::MoveTo::create(0.5f, {w / 2, h / 2 + 400})));
    }

    if (ship && ship->getParent() == this) removeChild(ship.get());

    for (auto& boss : field.bosses)
        if (boss->getParent() == this) removeChild(boss.get());
    field.bosses.clear();
    for (auto& energy : field.energies)
        if (energy->getParent() == this) removeChild(energy.get());
    field.energies.clear();
    if (arsenal.splitScreenOn) removeEveryChildTagged(this, BattleTags::kSwiperBodyTag);
    for (auto& item : field.items)
        if (item->getParent() == this) removeChild(item.get());
    field.items.clear();
    if (arsenal.machineGuideShown) removeEveryChildTagged(this, BattleTags::kMachineGuideTag);

    std::vector<eng::RefPtr<Bullet>> doomed = field.bullets.takeAll();
    std::vector<eng::Node*> leaving;
    leaving.reserve(doomed.size());
    for (auto& bullet : doomed) {
        burstBullet(bullet.get());
        if (bullet->getParent() == this) leaving.push_back(bullet.get());
    }
    removeChildren(leaving);  // together: among thousands of bullets, not one search and shift each
}

void GameScene::burstBullet(Bullet* bullet) {
    // Each bullet leaves a splash of its own colour that swells, lingers and fades.
    leaveSplash(bullet, [] { return 0.1 + 0.1 * (eng::arc4random() & 3); });
}

// ---------------------------------------------------------------- the drag control

void GameScene::anchorDrag() {
    drag.shipAnchor = ship->getPosition();
    drag.isTouching = true;
}

bool GameScene::onTouchBegan(eng::Touch* touch) {
    if (run.notStarted || run.isOver || run.isPaused) return true;
    if (!ship->machineGunMode) {
        anchorDrag();
        drag.touchAnchor = touch->getLocation();
    }
    return true;
}

void GameScene::onTouchMoved(eng::Touch* touch) {
    drag.touchPos = touch->getLocation();
    if (run.notStarted || run.isOver || run.isPaused) return;
    if (!drag.isTouching && !ship->machineGunMode) {
        anchorDrag();
        drag.touchAnchor = drag.touchPos;
    }

    eng::Vec2 target = drag.shipAnchor + (drag.touchPos - drag.touchAnchor) * drag.dragRatio;
    const float centre = visibleSize.width / 2;
    auto inDoor = [&] {
        return run.topDoorOpen && target.x >= centre - kDoorHalfWidth && target.x <= centre + kDoorHalfWidth;
    };
    bool limited = false;
    if (target.x < Field::kLeft) target.x = Field::kLeft, limited = true;
    if (target.x > Field::kRight) target.x = Field::kRight, limited = true;
    if (target.y < Field::kBottom) target.y = Field::kBottom, limited = true;
    if (target.y > Field::kTop && !inDoor()) target.y = Field::kTop, limited = true;
    if (limited) {
        // Re-anchored at the wall: the finger turning back moves the ship back at once, without
        // first undoing the overshoot.
        drag.shipAnchor = target;
        drag.touchAnchor = drag.touchPos;
    }

    if (inDoor() && target.y > kExitHeight && !ship->machineGunMode && !run.isExiting) PreNextStage();

    // During machine-gun mode the destination still follows the finger; the ship stays put.
    ship->setDestination(target);
}

void GameScene::onTouchEnded(eng::Touch*) { drag.isTouching = false; }

// ---------------------------------------------------------------- geometry and text

eng::Vec2 GameScene::getMyShipPosition() const { return ship ? ship->getPosition() : frame.shipPos; }

std::string GameScene::IntToString(int value) { return std::to_string(value); }

// ---------------------------------------------------------------- collisions

void GameScene::change_avoid_state() { run.avoidCooling = false; }

void GameScene::change_coin_state() { run.coinSoundCooling = false; }

void GameScene::CheckCollide() { field.collisionPass.run(*this); }

void GameScene::bulletMeetsShip(Bullet* bullet) {
    if (!ship) return;
    const eng::Vec2 at = bullet->getPosition();
    const float reach = bullet->state().hitRadius;

    // The shield takes the bullet and bursts; the ship is immortal before its own core is tested,
    // so the same bullet cannot kill it.
    if (ship->shieldOn && !ship->machineGunMode && !ship->superShieldOn) {
        if (const eng::Node* shield = ship->getChildByTag(Ship::kShieldTag)) {
            if (isHit(frame.shipPos, at, shield->getContentSize().width / 2, reach) && bullet->getMovingState()) {
                run.isImmortal = true;
                bombSheild();
            }
        }
    }

    if (isHit(frame.shipPos, at, frame.shipHitRadius, reach) && bullet->getMovingState()) {
        if (!ship->machineGunMode && !run.isOver && !run.isImmortal && !ship->superShieldOn) shipDies();
        return;
    }

    cheerNearMiss();
}

// A near miss is cheered, once in a while.
void GameScene::cheerNearMiss() {
    if (run.avoidCooling) return;
    run.avoidCooling = true;
    runAction(eng::Sequence::create(eng::DelayTime::create(kNearMissQuiet),
                                    eng::CallFunc::create([this] { change_avoid_state(); })));
    eng::AudioEngine::instance().playEffect("whistle.wav");
    showImoticon(kNearMissEmoticon);
}

namespace {
bool developmentInvincible = false;
}

void GameScene::setInvincible(bool on) { developmentInvincible = on; }
bool GameScene::isInvincible() { return developmentInvincible; }

void GameScene::shipDies() {
    if (developmentInvincible) return;
    run.isOver = true;
    run.gameOverCount = StoredRanges::sum(run.gameOverCount, 1);
    if (!StoredKeys::write(StoredKeys::kGameOver, run.gameOverCount))
        ENG_LOG("GameScene: the death count %d is held until the store can write it", run.gameOverCount);
    GameOver();
    if (!nodes.imoticon) return;
    nodes.imoticon->setTexture("emoji_gameover.png");
    nodes.imoticon->stopAllActions();
    nodes.imoticon->runAction(eng::Sequence::create(eng::Ease::backOut(eng::ScaleTo::create(0.2f, 0.6f)),
                                                    eng::DelayTime::create(1.0f),
                                                    eng::Ease::backIn(eng::ScaleTo::create(0.2f, 0))));
}

void GameScene::explode(Energy* weapon, int blastKind) {
    eng::RefPtr<Energy> spent = weapon;  // alive until it has left the list and the scene
    eng::AudioEngine::instance().playEffect("landmine_fire.wav");
    if (Energy* blast = Energy::create(blastKind, this)) {
        blast->setPosition(spent->getPosition());
        field.add(field.energies, blast, kBlastZ);
    }
    field.remove(field.energies, spent.get());
}

void GameScene::coinReward(eng::Vec2 at, bool shown) {
    // Helpers' kills and boss fights pay nothing.
    if (arsenal.assistantActive || record.nowStage % 5 == 0) return;
    if (shown) {
        if (eng::Sprite* coinPicture = eng::Sprite::create("icon_coin.png")) {
            coinPicture->setPosition(at);
            coinPicture->setScale(0.7f);
            addChild(coinPicture, kCoinPictureZ);
            coinPicture->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::MoveBy::create(1.0f, {0, 100}), eng::TurnAroundY::create(1.0f, 360),
                                   eng::FadeOut::create(1.0f)),
                eng::RemoveSelf::create()));
        }
        if (!run.coinSoundCooling) {
            run.coinSoundCooling = true;
            eng::AudioEngine::instance().playEffect("coin.wav");
            runAction(eng::Sequence::create(eng::DelayTime::create(kCoinSoundQuiet),
                                            eng::CallFunc::create([this] { change_coin_state(); })));
        }
    }
    AddCoin(kBulletCoins);
}

void GameScene::splashBullet(Bullet* bullet) {
    leaveSplash(bullet, [] { return 0.5 + 0.1 * (eng::arc4random() % 5); });
}

void GameScene::leaveSplash(Bullet* bullet, double (*drawFadeSeconds)()) {
    // The draws come in this order: picture, turn, size, then the fade.
    eng::Sprite* splash = eng::Sprite::create(formatted("spilt_%d.png", static_cast<int>(eng::arc4random() % 3 + 1)));
    if (!splash) return;
    splash->setPosition(bullet->getPosition());
    splash->setScale(0);
    splash->setOpacity(250);
    splash->setRotation(static_cast<float>(eng::arc4random() % 360));
    if (auto tint = BulletColors::of(bullet->getColor())) splash->setColor(*tint);
    addChild(splash, 0);
    float grown = static_cast<float>(0.9 + 0.1 * (eng::arc4random() % 3));
    float fade = static_cast<float>(drawFadeSeconds());
    splash->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, grown), eng::DelayTime::create(0.1f),
                                            eng::FadeOut::create(fade), eng::RemoveSelf::create()));
}

void GameScene::slashBullet(Bullet* bullet) {
    eng::Sprite* slash =
        eng::Sprite::create(formatted("split_swipe_%d.png", static_cast<int>((eng::arc4random() & 1) + 1)));
    if (!slash) return;
    slash->setPosition(bullet->getPosition());
    slash->setAnchorPoint({0, 0.5f});
    slash->setScale(0);
    slash->setOpacity(250);
    if (auto tint = BulletColors::of(bullet->getColor())) slash->setColor(*tint);
    addChild(slash, 0);
    // A stronger swiper leaves its cuts hanging a little longer.
    const int level = record.itemLevel[ItemKind::kSwiper];
    const float before = static_cast<float>(level * 0.02 * 0.4 + 0.3);
    const float grown = static_cast<float>(1.4 + 0.1 * (eng::arc4random() % 3));
    const float hold = static_cast<float>(level * 0.02 * 0.8 + 0.2);
    const float fade = static_cast<float>(0.5 + 0.1 * (eng::arc4random() % 5));
    slash->runAction(eng::Sequence::create(eng::DelayTime::create(before), eng::ScaleTo::create(0.2f, grown),
                                           eng::DelayTime::create(hold), eng::FadeOut::create(fade),
                                           eng::RemoveSelf::create()));
}

// ---------------------------------------------------------------- operations of the rest of the battle

void GameScene::setPointLabel() {
    BattleHud::build({nodes, record, *this, visibleSize}, setUp.stageDuration, [this] { PauseGame(); });
}

void GameScene::SetStage() {
    const StageTable::SetUp stage = StageTable::forStage(record.nowStage);
    setUp.stageTier = stage.tier;
    setUp.stageInRound = stage.inRound;
    setUp.itemInterval = stage.itemInterval;
    setUp.patternInterval = stage.patternInterval;
    setUp.maxBossItems = stage.maxBossItems;
    if (stage.bossStage)
        SetBoss();
    else
        setUp.patternSet = stage.patternSet;
}

void GameScene::SetBoss() { BossFight::setUp(*this); }

void GameScene::preChangeShoot(float) { PatternSchedule::pickOrdinary(*this); }

void GameScene::BossChangeShoot(float) { PatternSchedule::pickBoss(*this); }

void GameScene::ChangeShoot(int pattern, eng::Vec2 place) { PatternSchedule::start(*this, pattern, place); }

void GameScene::StageSetItem(float) { ItemDrops::StageSetItem(*this); }
void GameScene::BossSetItem(float) { ItemDrops::BossSetItem(*this); }
void GameScene::CheckItem() { ItemDrops::CheckItem(*this); }
void GameScene::SetItem(int kind, eng::Vec2 at) { ItemDrops::SetItem(*this, kind, at); }
void GameScene::getCoin(eng::Vec2 at) { ItemDrops::getCoin(*this, at); }
void GameScene::Do6items() { ItemDrops::Do6items(*this); }
void GameScene::AddCoin(int amount) { BattleHud::addCoin({nodes, record, *this, visibleSize}, amount); }

void GameScene::MoveMissiles() { MissileMotion::pass(*this); }

void GameScene::deleteBomb(Energy* energy) { field.remove(field.energies, energy); }

void GameScene::deleteSuperShield(Energy* energy) {
    if (ship) ship->unsetSuperShield();
    field.remove(field.energies, energy);
    runAction(
        eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { ChangeImmortalState(); })));
}

void GameScene::specialMissile(float) { EquipmentWeapons::specialMissile(*this); }
void GameScene::specialGuideMissile(float) { EquipmentWeapons::specialGuideMissile(*this); }
void GameScene::Shootback(float) { EquipmentWeapons::Shootback(*this); }
void GameScene::specialBomb(float) { EquipmentWeapons::specialBomb(*this); }
void GameScene::Shield() { EquipmentWeapons::Shield(*this); }
void GameScene::SetMoon() { EquipmentWeapons::SetMoon(*this); }
void GameScene::SuperShield() { EquipmentWeapons::SuperShield(*this); }
void GameScene::pre_shootMissile() { EquipmentWeapons::pre_shootMissile(*this); }
void GameScene::shootMissile() { EquipmentWeapons::shootMissile(*this); }
void GameScene::ShootMultishot() { EquipmentWeapons::ShootMultishot(*this); }
void GameScene::pre_shootMachinegun() { EquipmentWeapons::pre_shootMachinegun(*this); }
void GameScene::shootMachinegun() { EquipmentWeapons::shootMachinegun(*this); }
void GameScene::breakMachine() { EquipmentWeapons::breakMachine(*this); }
void GameScene::SuperFront() { EquipmentWeapons::SuperFront(*this); }
void GameScene::SuperMiddle() { EquipmentWeapons::SuperMiddle(*this); }
void GameScene::SuperBack() { EquipmentWeapons::SuperBack(*this); }
void GameScene::SuperAll() { EquipmentWeapons::SuperAll(*this); }

void GameScene::bombSheild() { ItemEffects::bombSheild(*this); }

void GameScene::moveBoss(float) { BossFight::pass(*this); }

void GameScene::CheckBoss(float) {
    if (!run.bossKilled) return;
    PossibleNext();
    unschedule("CheckBoss");
}

void GameScene::KillBoss(Boss* boss, eng::Vec2 at) { BossFight::kill(*this, boss, at); }

void GameScene::SetStealth() { EquipmentWeapons::SetStealth(*this); }
void GameScene::UnSetStealth() { EquipmentWeapons::UnSetStealth(*this); }
void GameScene::shootEMP() { EquipmentWeapons::shootEMP(*this); }
void GameScene::ChangeImmortalState() { run.isImmortal = false; }

void GameScene::HelpMe(int kind, bool fromBoss) { Assistants::HelpMe(*this, kind, fromBoss); }

void GameScene::DoLandminesSchedule(float) { ItemEffects::DoLandminesSchedule(*this); }

void GameScene::showImoticon(int id) { Emoticons::showImoticon(nodes, id); }

void GameScene::SetShop() { ShopLayer::SetShop(*this); }
void GameScene::OpenShop() { ShopLayer::OpenShop(*this); }
void GameScene::CloseShop() { ShopLayer::CloseShop(*this); }
void GameScene::ShowShopHelp() { ShopLayer::ShowShopHelp(*this); }
void GameScene::HideShopHelp() { ShopLayer::HideShopHelp(*this); }
void GameScene::DoOpendoor() { ShopLayer::DoOpendoor(*this); }

// ---------------------------------------------------------------- the pause menu

PauseLayer::View GameScene::pauseView() { return {run, record, *this, visibleSize}; }
void GameScene::PauseGame() { PauseLayer::PauseGame(pauseView()); }
void GameScene::PauseOnReturn() { PauseLayer::PauseOnReturn(pauseView()); }
void GameScene::ResumeGame() { PauseLayer::ResumeGame(pauseView()); }
void GameScene::ResetGame() { PauseLayer::ResetGame(pauseView()); }
void GameScene::onoffBGSound(eng::Ref* sender) { PauseLayer::onoffBGSound(pauseView(), sender); }
void GameScene::onoffEffectSound(eng::Ref* sender) { PauseLayer::onoffEffectSound(pauseView(), sender); }
void GameScene::UpdateChangeSoundToDB() { PauseLayer::saveSound(record); }
void GameScene::ShowCredit() { PauseLayer::ShowCredit(pauseView()); }
void GameScene::HideCredit() { PauseLayer::HideCredit(pauseView()); }
void GameScene::ShowTutorial() { PauseLayer::ShowTutorial(pauseView()); }
void GameScene::HideTutorial() { PauseLayer::HideTutorial(pauseView()); }

// ---------------------------------------------------------------- item effects

void GameScene::DoStop() { ItemEffects::DoStop(*this); }
void GameScene::bombMissile() { ItemEffects::bombMissile(*this); }
void GameScene::shootPacman() { ItemEffects::shootPacman(*this); }
void GameScene::spreadMissile() { ItemEffects::spreadMissile(*this); }
void GameScene::shootFireSchedule() { ItemEffects::shootFireSchedule(*this); }
void GameScene::slowBullet() { ItemEffects::slowBullet(*this); }
void GameScene::CallZelbrin() { Assistants::CallZelbrin(*this); }
void GameScene::SplitScreen() { ItemEffects::SplitScreen(*this); }
void GameScene::SetBlackhole() { ItemEffects::SetBlackhole(*this); }
void GameScene::DoLandmines() { ItemEffects::DoLandmines(*this); }
void GameScene::DoStorm() { ItemEffects::DoStorm(*this); }
