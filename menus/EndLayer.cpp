/*
 * Ends a run on screen: the results unfold first, the buttons follow 0.3 seconds later, and both
 * steps run as actions on the layer. The values come from the battle's record as init receives it;
 * from then on the layer's own coin is the working balance, and AddCoin pushes each change to the
 * battle's record and label and to the save file. Coins arrive by two routes, the rewarded video
 * and the tenth tap on the title, and both end in AddCoin. Ad callbacks pass through deferred,
 * which drops them once the layer is no longer running. Writes to the player record need
 * recordRead, so values that were never loaded cannot replace stored ones.
 */
#include "menus/EndLayer.h"

#include "app/CoinText.h"
#include "battle/BattleHud.h"
#include "battle/BattleParts.h"
#include "battle/NewBattle.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/AudioEngine.h"
#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Ease.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/FadeOut.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MessageBox.h"
#include "engine/MoveBy.h"
#include "engine/MoveTo.h"
#include "engine/Random.h"
#include "engine/RemoveSelf.h"
#include "engine/ScaleTo.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/TransitionSlideInRight.h"
#include "menus/ReadyScene.h"
#include "menus/UpgradeScene.h"
#include "platform/GSCommunicator.h"
#include "platform/SupersonicCommunicator.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "save/StoredRanges.h"

namespace {

const char* const kFont = "fonts/Roboto-Regular.ttf";
constexpr float kTitleSize = 104;
const eng::Color4B kTitleColour{179, 195, 201, 255};
const eng::Color4B kRewardColour{101, 135, 147, 255};
const eng::Color4B kGainColour{255, 174, 0, 255};

// Returns null when the label cannot be created, so callers check before adding it. The label
// comes back with a vertical scale of 0 and stays invisible until unfold runs on it.
eng::Label* unfoldingLabel(const std::string& text, eng::Vec2 at) {
    eng::Label* label = eng::Label::create(text, kFont, kTitleSize);
    if (!label) return nullptr;
    label->setTextColor(kTitleColour);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setHorizontalAlignment(eng::TextHAlignment::Center);
    label->setPosition(at);
    label->setScale(1, 0);  // folded flat, it opens half a second later
    return label;
}

// Opens a label from unfoldingLabel: flat for 0.5 seconds, full height at 0.7. Null is accepted,
// so a label that failed to build needs no extra check here.
void unfold(eng::Node* label) {
    if (label)
        label->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.2f, 1, 1)));
}

}  // namespace

// ---------------------------------------------------------------- creation

EndLayer* EndLayer::create(const BattleParts& battle) { return eng::createAutoreleased<EndLayer>(battle); }

// Works from the battle passed in, not from battle(), because the layer has no parent yet while it
// is being created. The record's values are copied here; coin is read once more in ShowScore.
bool EndLayer::init(const BattleParts& battle) {
    if (!eng::Layer::init()) return false;
    visibleSize = battle.visibleSize;
    tapCount = 0;
    coin = battle.record.coin;
    runCoin = battle.record.gainedCoin;
    bestStage = battle.record.topStage;
    bonusTaken = battle.record.bonus != 0;
    recordRead = battle.record.recordRead;
    lessCost = StoredKeys::lessCost();
    ENG_LOG("less_cost : %d", lessCost);

    // The title must hear taps that land on it even though the battle below is frozen; the
    // buttons above claim their own touches.
    eng::EventListenerTouchOneByOne* listener = eng::EventListenerTouchOneByOne::createFor(
        this, false, &EndLayer::onTouchBegan, &EndLayer::onTouchMoved, &EndLayer::onTouchEnded);
    if (listener) eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);

    // Running both steps as actions puts them after init, when the layer can already lie on the
    // battle and battle() can find it. The score comes first and the buttons 0.3 seconds later.
    runAction(eng::Sequence::create(eng::CallFunc::create([this] { ShowScore(); }), eng::DelayTime::create(0.3f),
                                    eng::CallFunc::create([this] { ShowButtons(); })));
    return true;
}

// Looked up from the parent on each call instead of being stored, so no pointer to the battle is
// kept. The result can be null, and callers test it.
BattleParts* EndLayer::battle() const { return BattleParts::of(getParent()); }

// ---------------------------------------------------------------- what appears

void EndLayer::ShowScore() {
    // The battle's balance may have moved since init copied it. Without this refresh the next
    // AddCoin would build on the older figure and write that back to the record and the save file.
    if (BattleParts* under = battle()) coin = under->record.coin;
    eng::AudioEngine::instance().playEffect("flying.wav");
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    eng::Label* title = unfoldingLabel("GAME OVER", {w / 2, h / 2 + 650});
    if (title) addChild(title, 0, kTitleTag);
    unfold(title);

    eng::Label* best = unfoldingLabel("BEST " + IntToString(bestStage), {w / 2, h / 2 + 200});
    if (best) addChild(best, 0);
    GSCommunicator::getInstance()->submitScore(bestStage, 0);
    unfold(best);
}

void EndLayer::ShowButtons() {
    const float w = visibleSize.width;
    upgradeButton = eng::MenuItemImage::create("btn_sometime_upgrade.png", "btn_sometime_upgrade_prs.png",
                                               [this](eng::Ref*) { GoUpgrade(); });
    if (upgradeButton) {
        upgradeButton->setPosition(w / 2, 200);
        upgradeButton->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.3f), eng::Ease::backOut(eng::MoveTo::create(0.5f, {w / 2, 400}))));
    }
    // Checked here for the balance the run ended with, and again in AddCoin, since a reward can be
    // what lifts it over lessCost. With a lessCost of 1000, a balance of exactly 1000 counts.
    if (coin >= lessCost) markUpgradeAffordable();

    // The draw gives 0, 1 or 2: 0 keeps the multiplier at 2, 1 makes it 3 and 2 makes it 4. It is
    // drawn once per game-over screen, so the badge, the label and the payment agree.
    multiplier = 2;
    switch (eng::arc4random() % 3) {
        case 1: multiplier = 3; break;
        case 2: multiplier = 4; break;
        default: break;
    }
    // A plain int product could overflow, which is undefined behaviour in C++, so the
    // multiplication goes through StoredRanges. The result is stored because payVideoReward pays
    // this very number, the one shown on the button.
    rewardCoin = StoredRanges::product(runCoin, multiplier);  // a run's gain may be as large as a save holds

    getButton = eng::MenuItemImage::create("btn_get.png", "btn_get_prs.png", [this](eng::Ref*) { ShowVideoAds(); });
    if (getButton) {
        getButton->setPosition(w / 2, 1100);
        getButton->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.3f), eng::Ease::backOut(eng::MoveTo::create(0.5f, {w / 2, 900}))));
        const eng::Size button = getButton->getContentSize();
        if (eng::Sprite* icon = eng::Sprite::create("btn_get_icon.png")) {
            icon->setPosition(button.width / 2 - 100, button.height / 2);
            getButton->addChild(icon);
        }
        if (eng::Label* reward = eng::Label::create(CoinText::format(rewardCoin), kFont, kTitleSize)) {
            reward->setTextColor(kRewardColour);
            reward->setAnchorPoint({0, 0.5f});
            reward->setHorizontalAlignment(eng::TextHAlignment::Center);
            reward->setPosition(button.width / 2 + 100, button.height / 2);
            getButton->addChild(reward);
            // The file name follows the drawn multiplier: 3 gives get_x3.png. The badge hangs on
            // the button, not on the layer, so it flies in and disappears together with it.
            std::string badgeFile = "get_x%d.png";
            badgeFile.replace(badgeFile.find("%d"), 2, std::to_string(multiplier));
            if (eng::Sprite* badge = eng::Sprite::create(badgeFile)) {
                badge->setAnchorPoint({0, 0});
                badge->setPosition(reward->getPositionX() + reward->getContentSize().width / 2,
                                   reward->getPositionY() + 50);
                badge->setScale(0);
                getButton->addChild(badge);
                badge->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                                       eng::Ease::exponentialOut(eng::ScaleTo::create(0.3f, 1))));
            }
        }
        // Whether the video is offered can depend on the draw. A run of 150 coins gives 300 at x2,
        // which hides the button, but 450 at x3, which shows it. From 200 coins on even x2 reaches
        // 400; with 99 coins even x4 stops at 396. The button is still built and placed in the
        // menu, just disabled and invisible.
        if (rewardCoin < kLowestReward) {
            getButton->setEnabled(false);
            getButton->setVisible(false);
        }
    }

    homeButton = eng::MenuItemImage::create("btn_home.png", "btn_home_prs.png", [this](eng::Ref*) { GoHome(); });
    replayButton =
        eng::MenuItemImage::create("btn_replay.png", "btn_replay_prs.png", [this](eng::Ref*) { ResetGame(); });
    // The two buttons pop out of nothing: tall and thin first, then whole.
    if (homeButton) homeButton->setPosition(w / 2 - 240, 650);
    if (replayButton) replayButton->setPosition(w / 2 + 240, 650);
    for (eng::MenuItemImage* button : {homeButton.get(), replayButton.get()}) {
        if (!button) continue;
        button->setScale(0, 0);
        button->runAction(eng::Sequence::create(eng::Ease::backOut(eng::ScaleTo::create(0.3f, 0.2f, 1.0f)),
                                                eng::Ease::backOut(eng::ScaleTo::create(0.3f, 1.0f))));
    }

    std::vector<eng::MenuItem*> items;
    // A button whose image could not be loaded is null and is left out, so the remaining ones
    // still work.
    for (eng::MenuItemImage* button : {upgradeButton.get(), getButton.get(), homeButton.get(), replayButton.get()})
        if (button) items.push_back(button);
    eng::Menu* menu = eng::Menu::createWithArray(items);
    if (!menu) return;
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    addChild(menu, kMenuZ);
}

// ---------------------------------------------------------------- coins

void EndLayer::AddCoin(int amount) {
    // Order matters here: coin grows first, then the battle's record and label take it over, then
    // the badge is moved to fit the new label, and the save comes last. The save happens even when
    // no battle is found underneath.
    eng::AudioEngine::instance().playEffect("coin.wav");
    coin = StoredRanges::sum(coin, amount);
    if (coin >= lessCost) markUpgradeAffordable();

    BattleParts* under = battle();
    if (under) {
        under->record.coin = coin;  // the battle's balance and label tell the same as this layer
        BattleHud::showBalance(under->nodes, under->record);
    }
    if (under && under->nodes.coinIcon) {
        const eng::Sprite& icon = *under->nodes.coinIcon;
        if (eng::Label* gain = eng::Label::create("+" + IntToString(amount), kFont, 70)) {
            gain->setTextColor(kGainColour);
            gain->setAnchorPoint({0.5f, 0.5f});
            gain->setHorizontalAlignment(eng::TextHAlignment::Center);
            // The text starts 100 px below the coin icon and rises those 100 px while fading, so
            // it vanishes level with the icon after half a second and removes itself. The position
            // is taken before placeCoinIcon moves the icon.
            gain->setPosition(icon.getPositionX() - icon.getContentSize().width / 2, icon.getPositionY() - 100);
            addChild(gain, kGainZ);
            gain->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::MoveBy::create(0.5f, {0, 100}), eng::FadeOut::create(0.5f)),
                eng::RemoveSelf::create()));
        }
        // The badge stays left of the now longer balance.
        BattleHud::placeCoinIcon(under->nodes, under->visibleSize);
        under->nodes.coinIcon->runAction(
            eng::Sequence::create(eng::ScaleTo::create(0.02f, 1.1f), eng::ScaleTo::create(0.02f, 1.0f)));
    }
    UpdateCoinToDB();
}

// A balance that started from a placeholder (the battle could not read the save file) would
// overwrite the real one.
void EndLayer::UpdateCoinToDB() {
    ENG_LOG("%s", SaveDatabase::path().c_str());
    if (!recordRead) {
        ENG_LOG("EndLayer: not saved, the player record was never read");
        return;
    }
    SaveDatabase::write(SaveStatements::kUpdateCoin, coin);
}

// Guarded like the balance in UpdateCoinToDB: when the record was never read, neither the bonus
// coins nor the flag is stored, so the two stay in step in the save file.
void EndLayer::UpdateToBonus() {
    if (recordRead) SaveDatabase::write(SaveStatements::kUpdateBonus, 1);
}

// ReadyScene reads this key and, when it is 1, puts the "new" badge on its upgrade button. Nothing
// in this layer sets it back to 0.
void EndLayer::markUpgradeAffordable() const { StoredKeys::write(StoredKeys::kEnableUpgrade, 1); }

// ---------------------------------------------------------------- ads

std::function<void()> EndLayer::deferred(void (EndLayer::*work)()) {
    // The returned closure owns this reference, so isRunning can still be asked however late the
    // ad is reported.
    eng::RefPtr<EndLayer> self(this);
    return [self, work] {
        if (!self->isRunning()) {
            // The player has moved on; the balance shown here may be older than the save file's.
            ENG_LOG("EndLayer: an ad was reported after the game-over screen had gone; nothing paid");
            return;
        }
        EndLayer* layer = self.get();
        // The zero delay moves the work out of the ad's callback and into the layer's next action
        // update. The action runs on this same layer, so its callback uses a plain pointer and
        // takes no further reference.
        layer->runAction(eng::Sequence::create(eng::DelayTime::create(0),
                                               eng::CallFunc::create([layer, work] { (layer->*work)(); })));
    };
}

void EndLayer::ShowVideoAds() {
    SupersonicCommunicator::getInstance()->playVideoAd(deferred(&EndLayer::payVideoReward));
}

void EndLayer::payVideoReward() {
    AddCoin(rewardCoin);
    // Taking the button away after the payment stops the player from asking for the same reward
    // again on this screen.
    if (getButton) {
        getButton->setEnabled(false);
        getButton->setVisible(false);
    }
    if (CrossMarketing* promotion = CrossMarketing::getInstance())
        promotion->loggingAdvertising(CMAdvertisingType::reward);
}

void EndLayer::thankPlayer() { eng::MessageBox::show("Thank you so much!", "Bravo"); }

// ---------------------------------------------------------------- the buttons' ways out

void EndLayer::GoHome() {
    eng::AudioEngine::instance().playEffect("btn.wav");
    eng::Director::instance().replaceScene(ReadyScene::createScene());
}

void EndLayer::ResetGame() {
    eng::AudioEngine::instance().playEffect("btn.wav");
    eng::Director::instance().replaceScene(newBattleScene());
}

void EndLayer::GoUpgrade() {
    eng::Scene* scene = UpgradeScene::createScene();
    if (!scene) {
        ENG_LOG("EndLayer: the upgrade screen could not be built");
        return;
    }
    // Reached only with a scene in hand; when the upgrade screen cannot be built, the game-over
    // screen simply stays.
    eng::Director::instance().replaceScene(eng::TransitionSlideInRight::create(0.3f, scene));
}

// ---------------------------------------------------------------- touches

bool EndLayer::onTouchBegan(eng::Touch* touch) {
    const eng::Node* title = getChildByTag(kTitleTag);
    // The title's bounding box is in the layer's coordinates, so the touch is converted to them
    // first. While the title is still folded its box has no height to hit.
    if (!title || !title->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) return true;
    ENG_LOG("touch!!!");
    // Compared for equality, so just the tenth hit acts: taps 1 to 9 only count, and tap 11 and
    // later do nothing. The counter is set to 0 in init alone.
    if (++tapCount != kBonusTaps) return true;

    if (!bonusTaken) {
        eng::MessageBox::show("Get 5000Coin!", "Bravo");
        // Set before the coins are added and stored afterwards through UpdateToBonus, so the next
        // run's record carries it into init.
        bonusTaken = true;
        AddCoin(kBonusCoins);
        UpdateToBonus();
    } else {
        SupersonicCommunicator::getInstance()->playInterstitialAd(deferred(&EndLayer::thankPlayer));
    }
    return true;
}

// The listener is created with a handler for each phase of a touch, so these two exist although
// they have nothing to do.
void EndLayer::onTouchMoved(eng::Touch*) {}

void EndLayer::onTouchEnded(eng::Touch*) {}

std::string EndLayer::IntToString(int value) { return std::to_string(value); }
