#include "battle/BattleHud.h"

#include "app/CoinText.h"
#include "app/GameEvents.h"
#include "battle/GameScene.h"
#include "engine/FadeOut.h"
#include "engine/FadeTo.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/MoveBy.h"
#include "engine/RemoveSelf.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "save/StoredRanges.h"

#include <string>

namespace {

constexpr int kHudZ = 104;             // over the field, under the doors
constexpr float kTopRow = 100;         // the clock, the balance and the pause button sit this far below the top
constexpr float kBalanceRight = 50;    // the balance ends this far from the right edge
constexpr float kBadgeGap = 30;        // between the badge and the balance
const eng::Color4B kTitleColour{179, 195, 201, 255};
const eng::Color4B kClockColour{137, 159, 163, 255};
const eng::Color4B kBalanceColour{101, 135, 147, 255};
const eng::Color4B kGainColour{255, 174, 0, 255};

}  // namespace

void BattleHud::build(GameScene& battle) {
    const float w = battle.visibleSize.width;
    const float h = battle.visibleSize.height;

    // The stage title stays behind the fight, faded, until the door or the end needs it again.
    battle.centerLabel = eng::Label::create("STAGE " + std::to_string(battle.record.nowStage), "fonts/Roboto-Regular.ttf", 214);
    if (battle.centerLabel) {
        battle.centerLabel->setAnchorPoint({0.5f, 0.5f});
        battle.centerLabel->setTextColor(kTitleColour);
        battle.centerLabel->setHorizontalAlignment(eng::TextHAlignment::Center);
        battle.centerLabel->setPosition(w / 2, h / 2);
        battle.addChild(battle.centerLabel.get(), 0);
        battle.centerLabel->runAction(eng::FadeTo::create(3.0f, 50));
    }

    battle.timeLabel = eng::Label::create(std::to_string(battle.setUp.stageDuration), "fonts/Roboto-Regular.ttf", 124);
    if (battle.timeLabel) {
        battle.timeLabel->setAnchorPoint({0.5f, 0.5f});
        battle.timeLabel->setTextColor(kClockColour);
        battle.timeLabel->setHorizontalAlignment(eng::TextHAlignment::Right);
        battle.timeLabel->setPosition(w / 2, h - kTopRow);
        battle.addChild(battle.timeLabel.get(), kHudZ);
    }

    battle.coinLabel = eng::Label::create(CoinText::format(battle.record.coin), "fonts/Roboto-Thin.ttf", 90);
    if (battle.coinLabel) {
        battle.coinLabel->setAnchorPoint({1, 0.5f});
        battle.coinLabel->setTextColor(kBalanceColour);
        battle.coinLabel->setHorizontalAlignment(eng::TextHAlignment::Left);
        battle.coinLabel->setPosition(w - kBalanceRight, h - kTopRow);
        battle.addChild(battle.coinLabel.get(), kHudZ);
    }

    // The doubled coin rewards of the battle go with this badge.
    battle.coinIcon = eng::Sprite::create("coin_x2.png");
    if (battle.coinIcon) {
        battle.coinIcon->setAnchorPoint({0.9f, 0.5f});
        battle.addChild(battle.coinIcon.get(), kHudZ);
        placeCoinIcon(battle);
    }

    GameScene* scene = &battle;
    eng::MenuItemImage* pause =
        eng::MenuItemImage::create("btn_pause.png", "btn_pause_prs.png", [scene](eng::Ref*) { scene->PauseGame(); });
    if (!pause) return;
    pause->setPosition(90, h - kTopRow);
    battle.pauseMenu = eng::Menu::create(pause);
    battle.pauseMenu->setAnchorPoint({0, 0});
    battle.pauseMenu->setPosition(0, 0);
    battle.addChild(battle.pauseMenu.get(), kHudZ);
}

void BattleHud::showBalance(GameScene& battle) {
    if (battle.coinLabel) battle.coinLabel->setString(CoinText::format(battle.record.coin));
}

void BattleHud::placeCoinIcon(GameScene& battle) {
    if (!battle.coinIcon) return;
    const float h = battle.visibleSize.height;
    if (battle.coinLabel)
        battle.coinIcon->setPosition(
            battle.coinLabel->getPositionX() - battle.coinLabel->getContentSize().width - kBadgeGap, h - kTopRow);
    else
        battle.coinIcon->setPosition(battle.visibleSize.width - kBalanceRight - kBadgeGap, h - kTopRow);
}

void BattleHud::addCoin(GameScene& battle, int amount) {
    // A balance at the most the save holds stays there, and the HUD shows it.
    battle.record.coin = StoredRanges::sum(battle.record.coin, amount);
    battle.record.gainedCoin = StoredRanges::sum(battle.record.gainedCoin, amount);
    GameEvents::record(GameEvents::kCoinsGained, amount);
    showBalance(battle);

    // "+n" rises from the badge and fades, even for nothing gained.
    if (battle.coinIcon) {
        if (eng::Label* gain = eng::Label::create("+" + std::to_string(amount), "fonts/Roboto-Regular.ttf", 70)) {
            gain->setAnchorPoint({0.5f, 0.5f});
            gain->setTextColor(kGainColour);
            gain->setHorizontalAlignment(eng::TextHAlignment::Center);
            gain->setPosition(battle.coinIcon->getPositionX() - battle.coinIcon->getContentSize().width * 0.5f,
                              battle.coinIcon->getPositionY() - 100);
            battle.addChild(gain, kHudZ);
            gain->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::MoveBy::create(0.5f, {0, 100}), eng::FadeOut::create(0.5f)),
                eng::RemoveSelf::create()));
        }
        placeCoinIcon(battle);
        battle.coinIcon->runAction(
            eng::Sequence::create(eng::ScaleTo::create(0.02f, 1.1f), eng::ScaleTo::create(0.02f, 1.0f)));
    }
}
