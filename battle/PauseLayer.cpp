/*
 * Static functions that freeze and thaw a battle and keep no state of their own: the run's flags
 * tell whether it is paused or a page is up, and the layer and its pages are found again by tag.
 * PauseGame, PauseOnReturn and the back key go through open, which halts the director and the
 * music and builds the menu, whose callbacks lead back into the functions here. ResumeGame undoes
 * open, while ResetGame leaves for the title scene. A flipped switch changes the record and the
 * volume at once and is handed to saveSound without waiting for the battle's end.
 */
#include "battle/PauseLayer.h"

#include "battle/BattleTags.h"
#include "battle/SaveRecord.h"
#include "battle/StageRun.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/MenuItemToggle.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "menus/ReadyScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"

namespace {

constexpr int kPauseLayerZ = 200;    // over everything of the battle
constexpr int kPauseContentZ = 10;   // the title and the buttons in the layer
constexpr int kPageZ = 11;           // a page over the buttons
// Switching sound back on sets these fixed volumes, not whatever volume held before it was
// switched off.
constexpr float kMusicOn = 0.7f;
constexpr float kEffectsOn = 1.0f;

void click() { eng::AudioEngine::instance().playEffect("btn.wav"); }

// A switch pressed while a page is open has already turned to its other picture: it is turned
// back, so that it keeps showing the setting that holds.
void keepShowing(eng::Ref* sender, int isOff) {
    // With bgSoundOff 0 a press has turned the switch to index 1, and this puts it back to 0. The
    // record is only read, and a sender that is no switch is ignored.
    if (auto* toggle = dynamic_cast<eng::MenuItemToggle*>(sender)) toggle->setSelectedIndex(isOff == 1 ? 1 : 0);
}

// A switch's state: 0 = on, anything else off.
int offFrom(eng::Ref* sender) {
    auto* toggle = dynamic_cast<eng::MenuItemToggle*>(sender);
    if (!toggle) {
        ENG_LOG("PauseLayer: a sound switch without its switch; left as it was");
        // Neither state: both callers test for a negative value and return before the record, the
        // volume or the save file is touched.
        return -1;
    }
    return toggle->getSelectedIndex() != 0 ? 1 : 0;
}

eng::MenuItemToggle* soundSwitch(const char* on, const char* onPressed, const char* off, const char* offPressed,
                                 int isOff, eng::MenuItem::Callback callback) {
    eng::MenuItemImage* onItem = eng::MenuItemImage::create(on, onPressed);
    eng::MenuItemImage* offItem = eng::MenuItemImage::create(off, offPressed);
    if (!onItem || !offItem) return nullptr;
    // The order of the items fixes the meaning of the index: the on picture comes first and is 0,
    // the off picture is 1. offFrom and keepShowing rely on it.
    eng::MenuItemToggle* toggle = eng::MenuItemToggle::createWithCallback(std::move(callback), onItem, offItem);
    if (toggle) toggle->setSelectedIndex(isOff == 1 ? 1 : 0);
    return toggle;
}

}  // namespace

// The flags decide, not the page sprites. Callers ask before they click, so a blocked button stays
// silent and changes nothing.
bool PauseLayer::pageOpen(const View& battle) { return battle.run.isTutorialOpen || battle.run.isCreditOpen; }

void PauseLayer::PauseGame(const View& battle) { open(battle, true); }

void PauseLayer::PauseOnReturn(const View& battle) {
    if (battle.run.isOver) return;
    open(battle, false);
}

// Each press takes one step back: with the how-to page up, the first press hides it and the
// second, finding no page, resumes the battle. When the stage is over and not paused, the key does
// nothing.
void PauseLayer::onBackKey(const View& battle) {
    if (!battle.run.isPaused) {
        if (!battle.run.isOver) open(battle, true);
    } else if (battle.run.isCreditOpen) {
        HideCredit(battle);
    } else if (battle.run.isTutorialOpen) {
        HideTutorial(battle);
    } else {
        ResumeGame(battle);
    }
}

void PauseLayer::open(const View& battle, bool pressed) {
    // The shop freezes the battle itself and keeps the pause button out of play.
    if (battle.run.isPaused || battle.run.shipFrozen) return;
    if (pressed) click();
    // Set before the menu is built, because the guard above reads it: a second request cannot
    // stack another layer under the same tag, of which ResumeGame would remove just one.
    battle.run.isPaused = true;
    eng::Director::instance().pause();
    eng::AudioEngine::instance().pauseBackgroundMusic();

    const float w = battle.visibleSize.width;
    const float h = battle.visibleSize.height;
    eng::LayerColor* layer = eng::LayerColor::create({206, 216, 221, 225}, w, h);
    if (!layer) return;
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setPosition(0, 0);
    battle.layer.addChild(layer, kPauseLayerZ, BattleTags::kPauseLayerTag);

    if (eng::Label* title = eng::Label::create("PAUSE", "fonts/Roboto-Regular.ttf", 160)) {
        title->setTextColor({137, 159, 163, 255});
        title->setPosition(w / 2, h / 2 + 400);
        layer->addChild(title, kPauseContentZ);
    }

    // The menu is a child of the battle and goes with it: the parts it reaches outlive it.
    const View scene = battle;
    std::vector<eng::MenuItem*> buttons;
    // A button whose picture is missing is left out and the others still go into the menu.
    auto button = [&](const char* normal, const char* pressed, void (*action)(const View&), eng::Vec2 at) {
        if (eng::MenuItemImage* item =
                eng::MenuItemImage::create(normal, pressed, [scene, action](eng::Ref*) { action(scene); })) {
            item->setPosition(at);
            buttons.push_back(item);
        }
    };
    button("btn_credit.png", "btn_credit_prs.png", &ShowCredit, {w - 100, h - 100});
    button("btn_play.png", "btn_play_prs.png", &ResumeGame, {w / 2, h / 2 - 550});
    // Home, music, sound and help form one row, 240 apart: -360, -120, 120 and 360 from the
    // middle.
    button("btn_pause_home.png", "btn_pause_home_prs.png", &ResetGame, {w / 2 - 360, h / 2 - 100});
    button("btn_help.png", "btn_help_prs.png", &ShowTutorial, {w / 2 + 360, h / 2 - 100});
    if (eng::MenuItemToggle* music =
            soundSwitch("btn_music_on.png", "btn_music_on_prs.png", "btn_music_off.png", "btn_music_off_prs.png",
                        battle.record.bgSoundOff, [scene](eng::Ref* sender) { onoffBGSound(scene, sender); })) {
        music->setPosition(w / 2 - 120, h / 2 - 100);
        buttons.push_back(music);
    }
    if (eng::MenuItemToggle* sound =
            soundSwitch("btn_sound_on.png", "btn_sound_on_prs.png", "btn_sound_off.png", "btn_sound_off_prs.png",
                        battle.record.effectSoundOff, [scene](eng::Ref* sender) { onoffEffectSound(scene, sender); })) {
        sound->setPosition(w / 2 + 120, h / 2 - 100);
        buttons.push_back(sound);
    }
    eng::Menu* menu = eng::Menu::createWithArray(buttons);
    // Anchored and placed at the layer's origin, so that the button positions above, worked out
    // from w and h, count from the layer's corner.
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    layer->addChild(menu, kPauseContentZ);
}

void PauseLayer::ResumeGame(const View& battle) {
    if (pageOpen(battle)) return;
    click();
    battle.run.isPaused = false;
    eng::Director::instance().resume();
    eng::AudioEngine::instance().resumeBackgroundMusic();
    // Comes last because the pressed button, with the View held in its callback, belongs to this
    // layer. Nothing after the removal may use battle.
    battle.layer.removeChildByTag(BattleTags::kPauseLayerTag);
}

void PauseLayer::ResetGame(const View& battle) {
    if (pageOpen(battle)) return;
    click();
    // Nothing is saved: the stage is abandoned with the coins gained in it.
    eng::Scene* title = ReadyScene::createScene();
    if (!title) {
        ENG_LOG("GameScene: there is no title scene to go home to; the battle stays paused");
        return;
    }
    // The title scene must run, so the engine runs again first.
    eng::Director::instance().resume();
    eng::Director::instance().replaceScene(title);
}

void PauseLayer::onoffBGSound(const View& battle, eng::Ref* sender) {
    if (pageOpen(battle)) {
        keepShowing(sender, battle.record.bgSoundOff);
        return;
    }
    click();
    const int off = offFrom(sender);
    if (off < 0) return;
    battle.record.bgSoundOff = off;
    // Off is volume 0, not a stop: the music is already paused under the menu, and ResumeGame lets
    // it go on at the volume set here.
    eng::AudioEngine::instance().setBackgroundMusicVolume(off == 1 ? 0.0f : kMusicOn);
    saveSound(battle.record);
}

void PauseLayer::onoffEffectSound(const View& battle, eng::Ref* sender) {
    if (pageOpen(battle)) {
        keepShowing(sender, battle.record.effectSoundOff);
        return;
    }
    click();
    const int off = offFrom(sender);
    if (off < 0) return;
    battle.record.effectSoundOff = off;
    eng::AudioEngine::instance().setEffectsVolume(off == 1 ? 0.0f : kEffectsOn);
    saveSound(battle.record);
}

void PauseLayer::saveSound(const SaveRecord& record) {
    // Both settings are written together, whichever switch was pressed. When the record was never
    // read, the change still holds for this battle but does not reach the save file.
    if (record.writable()) SaveDatabase::write(SaveStatements::kUpdateSound, record.bgSoundOff, record.effectSoundOff);
}

void PauseLayer::showPage(const View& battle, const char* picture, int tag, void (*hide)(const View&)) {
    eng::Node* layer = battle.layer.getChildByTag(BattleTags::kPauseLayerTag);
    if (!layer) return;
    const float w = battle.visibleSize.width;
    const float h = battle.visibleSize.height;
    eng::Sprite* page = eng::Sprite::create(picture);
    if (!page) return;
    page->setPosition(w / 2, h / 2);
    // The page hangs under the pause layer and goes with it. The tag must be the one that the
    // function passed as hide removes.
    layer->addChild(page, kPageZ, tag);

    const View scene = battle;
    if (eng::MenuItemImage* close = eng::MenuItemImage::create("store_btn_close.png", "store_btn_close.png",
                                                               [scene, hide](eng::Ref*) { hide(scene); })) {
        close->setPosition(w - 100, h - 100);
        eng::Menu* menu = eng::Menu::create(close);
        menu->setAnchorPoint({0, 0});
        menu->setPosition(0, 0);
        // The close button is a child of the page, so removing the page takes the button along.
        page->addChild(menu, kPageZ);
    }
}

void PauseLayer::ShowCredit(const View& battle) {
    if (battle.run.isCreditOpen) return;
    battle.run.isCreditOpen = true;
    click();
    showPage(battle, "credit.png", kCreditPageTag, &HideCredit);
}

void PauseLayer::HideCredit(const View& battle) {
    // Cleared first, so that the buttons that ask pageOpen are no longer held back by this page.
    battle.run.isCreditOpen = false;
    click();
    if (eng::Node* layer = battle.layer.getChildByTag(BattleTags::kPauseLayerTag))
        layer->removeChildByTag(kCreditPageTag);
}

void PauseLayer::ShowTutorial(const View& battle) {
    if (pageOpen(battle)) return;
    battle.run.isTutorialOpen = true;
    click();
    showPage(battle, "page_howto.png", kHowToPageTag, &HideTutorial);
}

void PauseLayer::HideTutorial(const View& battle) {
    battle.run.isTutorialOpen = false;
    click();
    if (eng::Node* layer = battle.layer.getChildByTag(BattleTags::kPauseLayerTag))
        layer->removeChildByTag(kHowToPageTag);
}
