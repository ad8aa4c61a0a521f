#include "app/SplashScene.h"

#include "app/DeploymentSettings.h"
#include "app/GameEvents.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "menus/CollectScene.h"
#include "menus/ReadyScene.h"
#include "menus/UpgradeScene.h"
#include "platform/GSCommunicator.h"
#include "save/SaveDatabase.h"
#include "save/StoredKeys.h"

#include <string>

namespace {

// The emoticons the assistants show, loaded before the menu layers.
constexpr const char* kEmoticonPictures[] = {
    "emoji_item_1.png",   "emoji_item_2.png",   "emoji_item_3.png",
    "emoji_item_4_1.png", "emoji_item_4_2.png", "emoji_item_4_3.png",
};
constexpr int kFirstNumberedEmoticon = 5;  // "emoji_item_5.png" ...
constexpr int kLastNumberedEmoticon = 19;  // ... "emoji_item_19.png", one per item kind

// What the battle shows of items, weapons and warnings, loaded after the menu layers.
constexpr const char* kBattlePictures[] = {
    "aim.png",           "emoji_gameover.png",  "emoji_woops.png",     "smog.png",
    "swiper_body.png",   "swiper_head.png",     "background_border.png", "item_1.png",
    "item_2_1.png",      "item_3.png",          "item_6_bomb_1.png",   "item_6_bomb_2.png",
    "item_6_bomb_3.png", "item_12_1.png",       "item_12_2.png",       "item_12_3.png",
    "item_13_1.png",     "mine.png",            "mine_bomb.png",       "machinegun_guide.png",
    "packman_1.png",     "packman_2.png",       "skeleton.png",        "store_list_bg.png",
    "storm.png",         "boss_split.png",      "caution.png",         "emp.png",
};

// The battle's four tracks.
constexpr const char* kMusic[] = {
    "zelbrin_bgm_1.mp3",
    "zelbrin_bgm_2.mp3",
    "zelbrin_bgm_3.mp3",
    "zelbrin_bgm_4.mp3",
};

// The promotion view's close button, second corner mark and page dots.
constexpr const char* kPromotionCloseImage = "img_close.png";
constexpr const char* kPromotionSelectImage = "img_check.png";
constexpr const char* kPromotionNavigatorImage = "img_navigater.png";

// A sprite made and let go at once leaves its picture decoded in the texture cache. A missing
// picture is logged by the sprite and costs nothing more.
void preloadPicture(const std::string& file) { eng::Sprite::create(file); }

}  // namespace

// ---------------------------------------------------------------- building

eng::Scene* SplashScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    SplashScene* layer = SplashScene::create();
    if (!layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create() { return eng::createAutoreleased<SplashScene>(); }

bool SplashScene::init() {
    if (!eng::Layer::init()) return false;

    scheduleOnce([](float) { GSCommunicator::reconnect(); }, kReconnectDelay, kReconnectKey);
    CrossMarketing::getInstance()->initialize(DeploymentSettings::kPromotionGameId, kPromotionCloseImage,
                                              kPromotionSelectImage, kPromotionNavigatorImage);
    visibleSize = eng::Director::instance().getVisibleSize();
    preloadPictures();
    preloadMusic();
    CreateDB();
    // The title screen shows its first-entry behaviour once per process start.
    StoredKeys::write(StoredKeys::kFirstStart, 1);

    if (eng::Sprite* splash = eng::Sprite::create(kSplashPicture)) {
        splash->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
        addChild(splash, kSplashZOrder);
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(kSplashSeconds), eng::CallFunc::create([this] { next(); })));
    return true;
}

void SplashScene::preloadPictures() {
    for (const char* file : kEmoticonPictures) preloadPicture(file);
    for (int n = kFirstNumberedEmoticon; n <= kLastNumberedEmoticon; ++n)
        preloadPicture("emoji_item_" + std::to_string(n) + ".png");
    // The menu layers load their own pictures when they are built.
    CollectScene::create();
    UpgradeScene::create();
    for (const char* file : kBattlePictures) preloadPicture(file);
}

void SplashScene::preloadMusic() {
    for (const char* file : kMusic) eng::AudioEngine::instance().preloadBackgroundMusic(file);
}

// ---------------------------------------------------------------- the save file

void SplashScene::CreateDB() { SaveDatabase::createDefaults(); }

// ---------------------------------------------------------------- hand-over

void SplashScene::next() {
    eng::Scene* title = ReadyScene::createScene();
    if (!title) {
        ENG_LOG("SplashScene: the title scene gave nothing to hand over to; the splash stays");
        return;
    }
    eng::Director::instance().replaceScene(title);
    GameEvents::record(GameEvents::kBootHandedOver);
}
