/*
 * Puts the battle's texts, coin badge and pause button on the layer, then keeps the coin display
 * in step with the stored balance. Each picture is kept in the shared nodes as well as on the
 * layer, so the later calls have something to change only after the build. Coins take one path:
 * the totals grow, the balance text is rewritten from them, and the badge moves to suit the text's
 * new width. Where a label or the badge is null its part is skipped, and the totals still grow.
 */
#include "battle/BattleHud.h"

#include "app/CoinText.h"
#include "app/GameEvents.h"
#include "battle/BattleNodes.h"
#include "battle/SaveRecord.h"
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

// Meant to run once per battle: a second call would add another set to the layer while the nodes
// point only at the newest one.
void BattleHud::build(const View& battle, int stageSeconds, std::function<void()> pause) {
    const float w = battle.visibleSize.width;
    const float h = battle.visibleSize.height;

    // The stage title stays behind the fight, faded, until the door or the end needs it again.
    battle.nodes.centerLabel =
        eng::Label::create("STAGE " + std::to_string(battle.record.nowStage), "fonts/Roboto-Regular.ttf", 214);
    if (battle.nodes.centerLabel) {
        battle.nodes.centerLabel->setAnchorPoint({0.5f, 0.5f});
        battle.nodes.centerLabel->setTextColor(kTitleColour);
        battle.nodes.centerLabel->setHorizontalAlignment(eng::TextHAlignment::Center);
        battle.nodes.centerLabel->setPosition(w / 2, h / 2);
        battle.layer.addChild(battle.nodes.centerLabel.get(), 0);
        // Opacity 50 of 255 leaves about a fifth of the title showing.
        battle.nodes.centerLabel->runAction(eng::FadeTo::create(3.0f, 50));
    }

    battle.nodes.timeLabel =
        eng::Label::create(std::to_string(stageSeconds), "fonts/Roboto-Regular.ttf", 124);
    if (battle.nodes.timeLabel) {
        battle.nodes.timeLabel->setAnchorPoint({0.5f, 0.5f});
        battle.nodes.timeLabel->setTextColor(kClockColour);
        battle.nodes.timeLabel->setHorizontalAlignment(eng::TextHAlignment::Right);
        battle.nodes.timeLabel->setPosition(w / 2, h - kTopRow);
        battle.layer.addChild(battle.nodes.timeLabel.get(), kHudZ);
    }

    battle.nodes.coinLabel = eng::Label::create(CoinText::format(battle.record.coin), "fonts/Roboto-Thin.ttf", 90);
    if (battle.nodes.coinLabel) {
        // Anchored by its right edge, the balance grows leftwards as digits are added, which is
        // why the badge has to follow it.
        battle.nodes.coinLabel->setAnchorPoint({1, 0.5f});
        battle.nodes.coinLabel->setTextColor(kBalanceColour);
        battle.nodes.coinLabel->setHorizontalAlignment(eng::TextHAlignment::Left);
        battle.nodes.coinLabel->setPosition(w - kBalanceRight, h - kTopRow);
        battle.layer.addChild(battle.nodes.coinLabel.get(), kHudZ);
    }

    // The doubled coin rewards of the battle go with this badge.
    battle.nodes.coinIcon = eng::Sprite::create("coin_x2.png");
    if (battle.nodes.coinIcon) {
        battle.nodes.coinIcon->setAnchorPoint({0.9f, 0.5f});
        battle.layer.addChild(battle.nodes.coinIcon.get(), kHudZ);
        // Needs the balance label made above, whose width decides the badge's place.
        placeCoinIcon(battle.nodes, battle.visibleSize);
    }

    // The button owns the callback from here on, so whatever it captures must live as long as the
    // button can be pressed.
    eng::MenuItemImage* button = eng::MenuItemImage::create(
        "btn_pause.png", "btn_pause_prs.png", [pause = std::move(pause)](eng::Ref*) { pause(); });
    if (!button) return;
    button->setPosition(90, h - kTopRow);
    battle.nodes.pauseMenu = eng::Menu::create(button);
    battle.nodes.pauseMenu->setAnchorPoint({0, 0});
    // With the menu at the layer's origin, the button's own position counts in layer coordinates.
    battle.nodes.pauseMenu->setPosition(0, 0);
    battle.layer.addChild(battle.nodes.pauseMenu.get(), kHudZ);
}

void BattleHud::showBalance(BattleNodes& nodes, const SaveRecord& record) {
    if (nodes.coinLabel) nodes.coinLabel->setString(CoinText::format(record.coin));
}

// On a field 1242 wide the balance ends at 1192; if its text is 200 wide, the badge goes to 1192 -
// 200 - 30 = 962. Without a balance label it goes to 1242 - 50 - 30 = 1162.
void BattleHud::placeCoinIcon(BattleNodes& nodes, eng::Size visibleSize) {
    if (!nodes.coinIcon) return;
    const float h = visibleSize.height;
    if (nodes.coinLabel)
        nodes.coinIcon->setPosition(
            nodes.coinLabel->getPositionX() - nodes.coinLabel->getContentSize().width - kBadgeGap, h - kTopRow);
    else nodes.coinIcon->setPosition(visibleSize.width - kBalanceRight - kBadgeGap, h - kTopRow);
}

void BattleHud::addCoin(const View& battle, int amount) {
    // A balance at the most the save holds stays there, and the HUD shows it.
    battle.record.coin = StoredRanges::sum(battle.record.coin, amount);
    battle.record.gainedCoin = StoredRanges::sum(battle.record.gainedCoin, amount);
    // The event carries the amount as passed in, even when the balance has stopped at its limit.
    GameEvents::record(GameEvents::kCoinsGained, amount);
    showBalance(battle.nodes, battle.record);

    // "+n" rises from the badge and fades, even for nothing gained.
    if (battle.nodes.coinIcon) {
        if (eng::Label* gain = eng::Label::create("+" + std::to_string(amount), "fonts/Roboto-Regular.ttf", 70)) {
            gain->setAnchorPoint({0.5f, 0.5f});
            gain->setTextColor(kGainColour);
            gain->setHorizontalAlignment(eng::TextHAlignment::Center);
            // Read before the badge is moved below, so the text starts from where the badge stood
            // for the old balance, 100 lower, and climbs to its height.
            gain->setPosition(battle.nodes.coinIcon->getPositionX() -
                                  battle.nodes.coinIcon->getContentSize().width * 0.5f,
                              battle.nodes.coinIcon->getPositionY() - 100);
            battle.layer.addChild(gain, kHudZ);
            gain->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::MoveBy::create(0.5f, {0, 100}), eng::FadeOut::create(0.5f)),
                eng::RemoveSelf::create()));
        }
        // The new balance may be wider, as when 999 becomes 1,000.
        placeCoinIcon(battle.nodes, battle.visibleSize);
        // The scales are absolute targets, not factors, so coins arriving in quick succession
        // don't make the badge grow step by step.
        battle.nodes.coinIcon->runAction(
            eng::Sequence::create(eng::ScaleTo::create(0.02f, 1.1f), eng::ScaleTo::create(0.02f, 1.0f)));
    }
}
