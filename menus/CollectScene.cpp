/*
 * Builds the boss collection screen: a scrolling grid with a picture for each beaten boss and an
 * outline with its stage number for the others. init reads the save first, because the effects
 * volume and the look of each slot depend on it, then lays out the fixed scenery and fills the
 * scroll container slot by slot. The grid is built once, so progress made later shows only in a
 * new scene. The back button builds the title scene and hands it to the director.
 */
#include "menus/CollectScene.h"

#include "engine/AudioEngine.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "menus/ReadyScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr eng::Color4B kBackground{228, 234, 237, 255};
constexpr eng::Color3B kLabelColour{101, 135, 147};
constexpr const char* kRegularFont = "fonts/Roboto-Regular.ttf";

// z-orders on the collection layer
constexpr int kScrollZ = 0;
constexpr int kBackgroundZ = 0;
constexpr int kBorderZ = 1;
// Higher than the scroll view, so rows that scroll past the ends of the view disappear behind the
// doors.
constexpr int kDoorZ = 3;
constexpr int kMenuZ = 4;
constexpr int kTitleZ = 5;
// and inside the grid
constexpr int kPictureZ = 0;
constexpr int kSilhouetteZ = 2;
constexpr int kStageLabelZ = 5;

constexpr float kStencilAlpha = 0.1f;  // the outline is wherever the boss picture is not see-through

// the grid: three columns 350 px apart, rows 300 px apart from the top
constexpr int kColumns = 3;
// Gives column centres at x = 271, 621 and 971.
constexpr float kFirstColumnX = 271;
constexpr float kColumnStep = 350;
constexpr float kTopMargin = 180;
constexpr float kRowStep = 300;

// The buffer is ample: even the longest int makes a name of 20 characters plus the terminator.
std::string bossPicture(int number) {
    char file[32];
    std::snprintf(file, sizeof file, "boss_%d.png", number);
    return file;
}

}  // namespace

// ---------------------------------------------------------------- building

eng::Scene* CollectScene::createScene() {
    CollectScene* layer = CollectScene::create();
    if (!layer) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    if (scene) scene->addChild(layer);
    return scene;
}

CollectScene* CollectScene::create() { return eng::createAutoreleased<CollectScene>(); }

// Slots count from 0, left to right and then downwards. Slot 4 is in column 1 of row 1: x = 271 +
// 350 = 621 and y = kContainerHeight - 180 - 300. Rows are subtracted from the height because y
// points up.
eng::Vec2 CollectScene::slotCentre(int slot) {
    return {kFirstColumnX + kColumnStep * static_cast<float>(slot % kColumns),
            kContainerHeight - kTopMargin - kRowStep * static_cast<float>(slot / kColumns)};
}

bool CollectScene::init() {
    if (!eng::Layer::init()) return false;
    visibleSize = eng::Director::instance().getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // Has to come before the volume and the grid, which use effect_sound and boss.
    GetInfoFromDB();
    // A stored value of 1 means the effects are off; any other value gives full volume.
    eng::AudioEngine::instance().setEffectsVolume(effect_sound == 1 ? 0.0f : 1.0f);

    if (eng::LayerColor* background = eng::LayerColor::create(kBackground, w, h)) {
        background->setPosition(0, 0);
        addChild(background, kBackgroundZ);
    }
    // Both doors stay shut: the collection is a room of its own.
    auto door = [this](const char* file, eng::Vec2 anchor, eng::Vec2 at) {
        // A picture that cannot be made is simply left out; the screen still opens without it.
        if (eng::Sprite* half = eng::Sprite::create(file)) {
            half->setAnchorPoint(anchor);
            half->setPosition(at);
            addChild(half, kDoorZ);
        }
    };
    // The left half ends one pixel past the middle and the right half begins one pixel before it,
    // so they overlap by two pixels and leave no seam. The anchors put the upper pair's bottom
    // edge at h - 200 and the lower pair's top edge at 200, which leaves the space between for the
    // grid.
    door("door_left.png", {1, 0}, {w / 2 + 1, h - 200});
    door("door_right.png", {0, 0}, {w / 2 - 1, h - 200});
    door("door_left.png", {1, 1}, {w / 2 + 1, 200});
    door("door_right.png", {0, 1}, {w / 2 - 1, 200});
    if (eng::Sprite* border = eng::Sprite::create("background_border.png")) {
        border->setPosition(w / 2, h / 2);
        addChild(border, kBorderZ);
    }

    backButton =
        eng::MenuItemImage::create("btn_back.png", "btn_back_prs.png", [this](eng::Ref*) { backToReadyScene(); });
    // Without its button the menu is still made, only empty.
    menu = backButton ? eng::Menu::create(backButton) : eng::Menu::create();
    if (backButton) backButton->setPosition(150, h - 100);
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    addChild(menu, kMenuZ);

    if (eng::Label* title = eng::Label::create("Boss Collection", kRegularFont, 105)) {
        title->setColor(kLabelColour);
        title->setAnchorPoint({0.5f, 0.5f});
        title->setHorizontalAlignment(eng::TextHAlignment::Center);
        title->setPosition(w / 2, h - 350);
        addChild(title, kTitleZ);
    }

    const float width = std::floor(w);
    // Alpha 0 keeps the container itself invisible, so the screen's background shows between the
    // pictures.
    container = eng::LayerColor::create({255, 255, 255, 0}, width, kContainerHeight);
    scrollView = eng::ScrollView::create({width, kViewHeight}, container);
    // Unlike the scenery, these two are required: addSlot puts its nodes into the container
    // without checking it.
    if (!container || !scrollView) return false;
    scrollView->setBounceable(false);
    scrollView->setDirection(eng::ScrollView::Direction::Vertical);
    scrollView->setPosition(0, 205);
    // Held within range, this shows the top of the grid: the first bosses.
    scrollView->setContentOffset({0, -kContainerHeight}, false);
    addChild(scrollView, kScrollZ);

    for (int slot = 0; slot < kSlotCount; ++slot) addSlot(slot);
    return true;
}

// Fills one place of the grid. With boss at 2, slots 0 and 1 show their pictures, while slot 2
// shows the outline of boss_3.png under a label with the stage number 3 * kStagesPerBoss.
void CollectScene::addSlot(int slot) {
    const int number = slot + 1;
    const eng::Vec2 at = slotCentre(slot);
    // Only the last slot has a scale of its own. It is used for the picture and for the outline
    // alike, so the boss keeps its size once beaten.
    const float scale = slot == kSlotCount - 1 ? kLastBossScale : 1.0f;

    if (slot < boss) {
        if (eng::Sprite* picture = eng::Sprite::create(bossPicture(number))) {
            picture->setPosition(at);
            picture->setScale(scale);
            container->addChild(picture, kPictureZ);
        }
        return;
    }

    if (eng::Label* stage = eng::Label::create("STAGE\n" + std::to_string(kStagesPerBoss * number), kRegularFont, 60)) {
        stage->setColor({255, 255, 255});
        stage->setAnchorPoint({0.5f, 0.5f});
        stage->setHorizontalAlignment(eng::TextHAlignment::Center);
        stage->setPosition(at);
        // The label's z-order is above the outline's, so the text stays readable on the pattern.
        container->addChild(stage, kStageLabelZ);
    }
    // The outline: the plain pattern shows only where the boss picture is opaque.
    eng::Node* stencil = eng::Node::create();
    eng::Sprite* shape = eng::Sprite::create(bossPicture(number));
    eng::ClippingNode* silhouette = eng::ClippingNode::create(stencil);
    // The label has been added by now, so a slot whose outline cannot be built still names its
    // stage.
    if (!stencil || !silhouette) return;
    if (shape) {
        // The shape keeps its default position inside the stencil; placing the clipping node at
        // the slot's centre moves stencil and pattern together. Only the shape is scaled, not the
        // pattern behind it.
        shape->setScale(scale);
        stencil->addChild(shape);
    }
    silhouette->setAlphaThreshold(kStencilAlpha);
    silhouette->setPosition(at);
    if (eng::Sprite* pattern = eng::Sprite::create("boss_bg.png")) silhouette->addChild(pattern, kSilhouetteZ);
    container->addChild(silhouette, kSilhouetteZ);
}

// ---------------------------------------------------------------- the save file

void CollectScene::GetInfoFromDB() {
    ENG_LOG("%s", SaveDatabase::path().c_str());
    // Reads into copies that start with the current values, so a failed read leaves both members
    // as they were and neither is changed without the other.
    int beaten = boss, effects = effect_sound;
    if (!SaveDatabase::read(SaveStatements::kSelectCollectInfo, beaten, effects)) return;
    boss = beaten;
    effect_sound = effects;
}

// ---------------------------------------------------------------- leaving

void CollectScene::backToReadyScene() {
    eng::AudioEngine::instance().playEffect("btn.wav");
    // The new scene is built before the old one is given up, so a failure leaves the player on a
    // working screen with the button still there to try again.
    eng::Scene* title = ReadyScene::createScene();
    if (!title) {
        ENG_LOG("CollectScene: the title scene could not be built; the collection stays");
        return;
    }
    eng::Director::instance().replaceScene(title);
}
