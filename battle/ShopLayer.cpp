/*
 * Runs the in-battle shop as free steps over one shared set of battle parts: a pickup grows on the
 * field, opening it pauses the director and lays a panel over the battle, and closing it resumes
 * play and clears the pictures away. Nodes are not kept in members; later steps find them again by
 * tag on the battle's layer. Button presses go out through the battle's actions rather than
 * straight to the functions here. The visited flag blocks a second opening, and the help flag
 * blocks closing and the door purchase while the help page is up.
 */
#include "battle/ShopLayer.h"

#include "app/GameEvents.h"
#include "arsenal/Energy.h"
#include "battle/BattleHud.h"
#include "battle/BattleTags.h"
#include "battle/BattleParts.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Ease.h"
#include "engine/FadeIn.h"
#include "engine/FadeOut.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Repeat.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <vector>

namespace {

// Pickup, shade, panel and help page are siblings on the battle's layer, so their values must keep
// rising in that order. The two menu values only order children inside the panel and inside the
// help page.
constexpr int kPickupBgZ = 6;
constexpr int kPickupZ = 7;
constexpr int kShadeZ = 999;
constexpr int kPanelZ = 1000;
constexpr int kPanelMenuZ = 10;
constexpr int kHelpPageZ = 2000;
constexpr int kHelpMenuZ = 11;
constexpr int kEmpKind = 10;               // the blast that clears the shop's surroundings
constexpr float kSafeAfterShop = 0.7f;     // the ship stays safe this long after the shop closes

void click() { eng::AudioEngine::instance().playEffect("btn.wav"); }

}  // namespace

// Binds references and copies no battle data, so writes through any copy of the view reach the
// battle itself. The battle parts must outlive every callback that holds a copy.
ShopLayer::View::View(BattleParts& battle)
    : record(battle.record),
      run(battle.run),
      frame(battle.frame),
      field(battle.field),
      nodes(battle.nodes),
      ship(battle.ship),
      visibleSize(battle.visibleSize),
      layer(battle.layer),
      actions(battle.actions) {}

void ShopLayer::preloadPictures() {
    // A picture newly used by the shop belongs in this list too, or it is first loaded when it is
    // shown.
    eng::TextureCache::instance().addImages(
        {"store_bg.png", "store_icon.png", "in.png", "store_list_bg.png", "store_btn_1.png", "store_btn_1_prs.png",
         "store_btn_2.png", "store_btn_2_prs.png", "store_btn_3.png", "store_btn_3_prs.png", "store_btn_4.png",
         "store_btn_4_prs.png", "store_help.png", "store_btn_close.png", "store_help_1.png"});
}

void ShopLayer::SetShop(const View& battle) {
    // The icon's tag marks a pickup already standing, so a repeated call adds no second one.
    if (battle.run.shopVisited || battle.layer.getChildByTag(BattleTags::kShopPickupTag)) return;
    eng::AudioEngine::instance().playEffect("item_appear.mp3");
    battle.run.shipFrozen = false;

    const eng::Vec2 at(battle.visibleSize.width - 210, battle.visibleSize.height - 360);
    auto grow = [] { return eng::Ease::exponentialOut(eng::ScaleTo::create(0.3f, 1)); };
    if (eng::Sprite* backdrop = eng::Sprite::create("store_bg.png")) {
        backdrop->setPosition(at);
        backdrop->setScale(0);
        battle.layer.addChild(backdrop, kPickupBgZ, BattleTags::kShopPartBgTag);
        backdrop->runAction(grow());
    }
    eng::Sprite* icon = eng::Sprite::create("store_icon.png");
    if (!icon) return;  // without the icon there is nothing to fly onto
    icon->setPosition(at);
    icon->setScale(0);
    battle.layer.addChild(icon, kPickupZ, BattleTags::kShopPickupTag);
    icon->runAction(grow());
    if (eng::Sprite* hint = eng::Sprite::create("in.png")) {
        hint->setPosition(at.x, at.y - 150);
        hint->setOpacity(0);
        battle.layer.addChild(hint, kPickupZ, BattleTags::kShopPartInTag);
        // Each blink takes 1.4 s, so ten of them show the hint for 14 s and leave it faded out.
        hint->runAction(
            eng::Repeat::create(eng::Sequence::create(eng::FadeIn::create(0.7f), eng::FadeOut::create(0.7f)), 10));
    }
    // The content size leaves the scale out, so the radius is already that of the full-grown icon
    // although it starts at scale 0. An icon of 200 by 160 gives 80.
    const eng::Size size = icon->getContentSize();
    battle.frame.shopRadius = std::min(size.width, size.height) / 2;
}

void ShopLayer::OpenShop(const View& battle) {
    if (battle.run.shopVisited) return;
    // Set before anything can fail: a shop whose panel is missing still counts as the visit.
    battle.run.shopVisited = true;
    eng::AudioEngine::instance().playEffect("shop_enter.wav");
    battle.run.shipFrozen = true;
    battle.run.isImmortal = true;
    eng::Director::instance().pause();
    GameEvents::record(GameEvents::kShopOpened, battle.record.nowStage);

    const float w = battle.visibleSize.width;
    const float h = battle.visibleSize.height;
    if (eng::LayerColor* shade = eng::LayerColor::create({255, 255, 255, 150}, w, h)) {
        shade->setPosition(0, 0);
        battle.layer.addChild(shade, kShadeZ, kShadeTag);
    }
    eng::Sprite* panel = eng::Sprite::create("store_list_bg.png");
    if (!panel) {
        // A shop without its panel cannot be left by its own button: the battle goes on.
        CloseShop(battle);
        return;
    }
    panel->setPosition(w / 2, h / 2);
    battle.layer.addChild(panel, kPanelZ, kPanelTag);

    // Button places are in the panel's own coordinates, since the menu sits at its lower left
    // corner. With a panel 1080 wide, c is 540 and the two columns stand at 280 and 800.
    const float c = panel->getContentSize().width / 2;
    std::vector<eng::MenuItem*> buttons;
    auto button = [&](const char* normal, const char* pressed, void (BattleActions::*action)(), eng::Vec2 at,
                      float scale) {
        // The view is captured by value because the handler runs long after this function has
        // returned, when the caller's view may be gone.
        if (eng::MenuItemImage* item = eng::MenuItemImage::create(normal, pressed, [battle, action](eng::Ref*) {
                (battle.actions.*action)();
            })) {
            item->setPosition(at);
            item->setScale(scale);
            buttons.push_back(item);
        }
    };
    button("store_btn_1.png", "store_btn_1_prs.png", &BattleActions::Do6items, {c - 260, 380}, 0.95f);
    button("store_btn_2.png", "store_btn_2_prs.png", &BattleActions::DoLandmines, {c + 260, 380}, 0.95f);
    button("store_btn_3.png", "store_btn_3_prs.png", &BattleActions::DoStorm, {c - 260, 140}, 0.95f);
    button("store_btn_4.png", "store_btn_4_prs.png", &BattleActions::DoOpendoor, {c + 260, 140}, 0.95f);
    button("store_help.png", "store_help.png", &BattleActions::ShowShopHelp, {80, 595}, 1);
    button("store_btn_close.png", "store_btn_close.png", &BattleActions::CloseShop, {990, 595}, 1);
    eng::Menu* menu = eng::Menu::createWithArray(buttons);
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    panel->addChild(menu, kPanelMenuZ);
}

// Ends the visit for the close button, the door purchase and a panel that could not be made. The
// visited flag stays set, so no new pickup follows.
void ShopLayer::CloseShop(const View& battle) {
    // The help page lies above the panel and is not among the tags removed below, so it has to be
    // closed first.
    if (battle.run.isShopHelpOpen) return;
    battle.run.shipFrozen = false;
    eng::Director::instance().resume();
    // Making its own position the destination drops any course set before the shop opened.
    if (battle.ship) battle.ship->setDestination(battle.ship->getPosition());

    // The blast takes its place from the pickup, so this must come before the pickup is removed.
    if (eng::Node* pickup = battle.layer.getChildByTag(BattleTags::kShopPickupTag)) {
        if (Energy* blast = Energy::create(kEmpKind, &battle.record, nullptr)) {
            blast->setPosition(pickup->getPosition());
            battle.field.add(battle.field.energies, blast, 0);
        }
    }
    for (int tag :
         {kShadeTag, kPanelTag, BattleTags::kShopPartBgTag, BattleTags::kShopPickupTag, BattleTags::kShopPartInTag})
        battle.layer.removeChildByTag(tag);

    // Immortality was switched on at opening and is handed back only after this delay, which the
    // layer runs once the director has resumed.
    battle.layer.runAction(
        eng::Sequence::create(eng::DelayTime::create(kSafeAfterShop), eng::CallFunc::create([battle] {
                                  // Checked when the delay ends, not when it is set, because the
                                  // battle can finish in between.
                                  if (!battle.run.isOver) battle.actions.ChangeImmortalState();
                              })));
}

void ShopLayer::ShowShopHelp(const View& battle) {
    if (battle.run.isShopHelpOpen) return;
    // While this is set, CloseShop and DoOpendoor return at once, so buttons under the page cannot
    // end the visit.
    battle.run.isShopHelpOpen = true;
    click();
    const float w = battle.visibleSize.width;
    const float h = battle.visibleSize.height;
    eng::Sprite* page = eng::Sprite::create("store_help_1.png");
    if (!page) {
        battle.run.isShopHelpOpen = false;  // no page, nothing to close: the shop's buttons stay usable
        return;
    }
    page->setPosition(w / 2, h / 2);
    battle.layer.addChild(page, kHelpPageZ, kHelpPageTag);
    if (eng::MenuItemImage* close =
            eng::MenuItemImage::create("store_btn_close.png", "store_btn_close.png",
                                       [battle](eng::Ref*) { battle.actions.HideShopHelp(); })) {
        close->setPosition(w - 100, h - 100);
        eng::Menu* menu = eng::Menu::create(close);
        menu->setAnchorPoint({0, 0});
        menu->setPosition(0, 0);
        page->addChild(menu, kHelpMenuZ);
    }
}

void ShopLayer::HideShopHelp(const View& battle) {
    battle.run.isShopHelpOpen = false;
    click();
    battle.layer.removeChildByTag(kHelpPageTag);
}

void ShopLayer::DoOpendoor(const View& battle) {
    // The help flag is tested before paying: CloseShop would refuse with the page open, and the
    // coins would be gone with the shop still up. Exactly 10000 coins is enough and leaves 0; 9999
    // buys nothing.
    if (battle.run.isShopHelpOpen || battle.record.coin < kDoorSkipPrice) return;
    eng::AudioEngine::instance().playEffect("shop_enter.wav");
    battle.record.coin -= kDoorSkipPrice;
    // Shown after the subtraction so that the label carries the new balance.
    BattleHud::showBalance(battle.nodes, battle.record);
    // The next tick of the clock ends the stage's time.
    battle.run.timeLeft = 1;
    CloseShop(battle);
}
