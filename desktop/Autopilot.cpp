/*
 * Plays the game by itself through queued touches and the back key. Before a frame, beforeFrame
 * looks at what is on top (message box, screen change, battle or menu) and hands over to one
 * handler, which acts at most once. In a battle the finger stays down and drags the ship to the
 * planner's target; elsewhere it taps, and the release follows on the next call. The taps wait for
 * settled, which keeps track of the current screen and the time since the last tap. After a frame,
 * afterFrame turns new game events into the counts for the report and decides when an upgrade
 * visit is due.
 */
#include "desktop/Autopilot.h"

#include "app/GameEvents.h"
#include "app/SplashScene.h"
#include "battle/GameScene.h"
#include "battle/ShopLayer.h"
#include "crossmarketing/CMView.h"
#include "desktop/RunRecorder.h"
#include "desktop/RunReport.h"
#include "engine/Director.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/InGameMessageBox.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemImage.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/TransitionScene.h"
#include "menus/EndLayer.h"
#include "menus/ReadyScene.h"
#include "menus/UpgradeScene.h"

#include <algorithm>
#include <cstdio>

namespace {

// The finger stays in this part of the screen: clear of the pause button in the top corner and
// of the edges, where a real thumb slips off.
constexpr float kComfortLeft = 150;
// With the left edge at 150 this leaves a width of 942 for the finger.
constexpr float kComfortRight = 1092;
constexpr float kComfortBottom = 250;
constexpr float kComfortTop = 1900;
// The middle of the comfort area: (150 + 1092) / 2 = 621 and (250 + 1900) / 2 = 1075. Fresh drags
// are laid out around it.
const eng::Vec2 kFingerHome{621, 1075};

// A target for the ship, not for the finger, so it may lie above kComfortTop.
constexpr float kExitY = 2150;  // a drag this high in the open door leaves the stage

bool comfortable(eng::Vec2 p) {
    return p.x >= kComfortLeft && p.x <= kComfortRight && p.y >= kComfortBottom && p.y <= kComfortTop;
}

eng::EventDispatcher& input() { return eng::Director::instance().eventDispatcher(); }

// Looks at direct children only and takes the first match, or gives null. findIn below searches
// the whole tree.
template <class T>
T* childOf(const eng::Node& parent) {
    for (eng::Node* child : parent.getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

// Depth first, with the node itself tested before its children; null for a null node or when
// nothing matches.
template <class T>
T* findIn(eng::Node* node) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (eng::Node* child : node->getChildren())
        if (T* found = findIn<T>(child)) return found;
    return nullptr;
}

// Collects items in tree order and skips hidden branches whole. The callers count on that order
// when they take the first or the last item as a particular button.
void menuItemsIn(eng::Node* node, std::vector<eng::MenuItem*>& out) {
    if (!node || !node->isVisible()) return;
    if (auto* item = dynamic_cast<eng::MenuItem*>(node)) out.push_back(item);
    for (eng::Node* child : node->getChildren()) menuItemsIn(child, out);
}

// A button can be pressed when it is on the screen, shown, enabled and no longer flying in.
bool pressable(const eng::MenuItem* button) {
    if (!button || !button->isEnabled() || !button->isRunning()) return false;
    for (const eng::Node* n = button; n; n = n->getParent())
        if (!n->isVisible()) return false;
    // A running action may still be moving the button, so a tap aimed at its present centre could
    // miss.
    return button->getNumberOfRunningActions() == 0;
}

}  // namespace

// ---------------------------------------------------------------- the frame loop

void Autopilot::beforeFrame(int64_t frame) {
    // The second half of a tap: press and release go out on separate calls, both at the same
    // point. Nothing else is decided on this call, so the release cannot mix with a new touch.
    if (tapHeld_) {
        input().queueTouchEnded(kFinger, fingerAt_);
        tapHeld_ = false;
        fingerDown_ = false;
        return;
    }
    // A message box over whatever runs: read it a moment, then OK.
    if (eng::InGameMessageBox* boxes = eng::InGameMessageBox::installed(); boxes && boxes->panel()) {
        // A drag left from the battle must end before the same finger can press OK.
        if (fingerDown_) lift();
        if (settled(boxes->panel(), frame)) {
            touchDown(boxes->panel()->okButtonCentre());
            tapHeld_ = true;
            lastTapFrame_ = frame;
        }
        return;
    }
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene || dynamic_cast<eng::TransitionScene*>(scene)) {
        fingerDown_ = false;  // touches are off while a screen slides in; the next one starts afresh
        return;
    }
    // Within a battle the order matters: the end layer and the shop panel lie over the battle and
    // need taps, so they are looked for before the ship is flown.
    if (GameScene* battle = RunRecorder::runningBattle()) {
        if (eng::Node* end = childOf<EndLayer>(*battle)) {
            onEndLayer(*battle, *end, frame);
        } else if (eng::Node* panel = battle->getChildByTag(ShopLayer::kPanelTag)) {
            onShop(*battle, *panel, frame);
        } else if (battle->run.isOver || battle->run.notStarted || battle->run.isPaused) {
            if (fingerDown_) lift();
            // Recording the battle as the current screen makes a panel that opens next count as
            // new, so settled starts its wait from the beginning.
            screen_ = battle;
        } else {
            fly(*battle, frame);
        }
        return;
    }
    if (fingerDown_) lift();
    onMenus(frame);
}

void Autopilot::afterFrame(int64_t frame) {
    // eventsSeen_ marks how far the list has been read, so each event is counted once however many
    // arrive in one frame.
    const std::vector<GameEvent>& events = GameEvents::events();
    if (events.size() < eventsSeen_) eventsSeen_ = 0;  // the record was cleared
    for (; eventsSeen_ < events.size(); ++eventsSeen_) {
        const GameEvent& e = events[eventsSeen_];
        if (e.name == GameEvents::kStartGame) {
            ++entered_;
            stageNow_ = e.detail.value_or(0);
            stageStartFrame_ = e.frame;
        } else if (e.name == GameEvents::kStageCleared) {
            ++cleared_;
        } else if (e.name == GameEvents::kGameOver) {
            // Frames are turned into seconds at 60 per second: a stage started at frame 600 and
            // lost at frame 2400 gives 1800 / 60 = 30 seconds. A death without a stage of its own
            // takes the stage entered last.
            deaths_.push_back({e.detail.value_or(stageNow_), static_cast<double>(e.frame - stageStartFrame_) / 60.0});
            // The flag stays set until the upgrade screen is reached, so an upgrade button that
            // cannot be pressed yet only delays the visit.
            if (deaths_.size() % kUpgradeEvery == 0) upgradeDue_ = true;
        }
    }
    (void)frame;
}

std::string Autopilot::reportJson() const {
    std::string json = "{\"stages_entered\": " + std::to_string(entered_) +
                       ", \"stages_cleared\": " + std::to_string(cleared_) +
                       ", \"deaths\": " + std::to_string(deaths_.size()) + ", \"death_list\": [";
    // The separator goes before every entry but the first. A death in stage 3 after 30 seconds
    // reads {"stage": 3, "survived_seconds": 30.00}.
    for (std::size_t i = 0; i < deaths_.size(); ++i) {
        char one[96];
        std::snprintf(one, sizeof one, "%s{\"stage\": %d, \"survived_seconds\": %.2f}", i ? ", " : "",
                      deaths_[i].stage, deaths_[i].seconds);
        json += one;
    }
    return json + "]}";
}

void Autopilot::addToReport(RunReport& report) const { report.sections.push_back({"autopilot", reportJson()}); }

// ---------------------------------------------------------------- the battle

void Autopilot::fly(GameScene& battle, int64_t frame) {
    // Each battle gets a planner of its own, and a drag begun in another battle ends here, because
    // its anchors mean nothing in this one.
    if (&battle != plannedBattle_) {
        planner_ = std::make_unique<DodgePlanner>();
        plannedBattle_ = &battle;
        if (fingerDown_) lift();
    }
    screen_ = &battle;
    const eng::Vec2 ship = battle.getMyShipPosition();
    eng::Vec2 target;
    if (battle.run.topDoorOpen && !battle.run.isExiting)
        target = {battle.visibleSize.width / 2, kExitY};  // straight up through the door
    else
        target = planner_->choose(battle, frame).target;

    // The ratio is ship travel per finger travel and is divided by below, so zero or a negative
    // value is replaced by 1.
    const float ratio = battle.drag.dragRatio > 0 ? battle.drag.dragRatio : 1.0f;
    if (fingerDown_ && battle.drag.isTouching) {
        // The ship follows the finger's travel from where the drag was last anchored.
        const eng::Vec2 wanted = battle.drag.touchAnchor + (target - battle.drag.shipAnchor) / ratio;
        // Worked example: ratio 2, finger anchor (600, 1000), ship anchor (500, 400) and target
        // (700, 400) give the finger point (700, 1000). Moves of 0.1 or less are not sent, but the
        // finger stays down. A point outside the comfort area falls through to a fresh drag.
        if (comfortable(wanted)) {
            if (wanted.distanceSquared(fingerAt_) > 0.01f) touchMove(wanted);
            return;
        }
    }
    // A fresh drag: the finger goes down where the whole move fits on the screen, then moves.
    const eng::Vec2 travel = (target - ship) / ratio;
    // Half the travel is taken off the home point so that the stroke is centred on it: a travel of
    // (200, 0) starts at (521, 1075) and ends at (721, 1075). The clamps then hold the starting
    // point inside the comfort area.
    eng::Vec2 down = kFingerHome - travel * 0.5f;
    down.x = std::clamp(down.x, kComfortLeft, kComfortRight);
    down.y = std::clamp(down.y, kComfortBottom, kComfortTop);
    // The old drag must end before the new one begins, as both use the same finger number. The
    // travel was measured from the ship's present position, so the new drag carries on from there.
    if (fingerDown_) lift();
    touchDown(down);
    // Queued after the touch down, so the drag is anchored before the finger travels.
    touchMove(down + travel);
}

// ---------------------------------------------------------------- menus

bool Autopilot::settled(const eng::Node* screen, int64_t frame) {
    // Asking has an effect: a screen not seen on the last call restarts both the settling wait and
    // the patience for the back key. Call it with the node that is to be tapped, on every frame it
    // is shown.
    if (screen != screen_) {
        screen_ = screen;
        screenSince_ = frame;
        patienceFrom_ = frame;
    }
    // Both waits must be over: the screen has been up long enough, and the last tap is far enough
    // back for its result to show.
    return frame - screenSince_ >= kSettleFrames && frame - lastTapFrame_ >= kTapGapFrames;
}

void Autopilot::onMenus(int64_t frame) {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return;

    // A promotion over the title: its close button.
    if (auto* promo = findIn<CMView>(scene); promo && promo->touchActive && !promo->closeButtons.empty()) {
        if (!settled(promo, frame)) return;
        // The page is held within the button list. The list is known not to be empty here, so the
        // upper limit is at least 0.
        const int page = std::clamp<int>(promo->current, 0, static_cast<int>(promo->closeButtons.size()) - 1);
        const eng::Sprite* close = promo->closeButtons[static_cast<std::size_t>(page)];
        const eng::Size size = close->getContentSize();
        touchDown(close->convertToWorldSpace({size.width / 2, size.height / 2}));
        tapHeld_ = true;
        lastTapFrame_ = frame;
        return;
    }

    // The screens are told apart by the type of the scene's first child.
    eng::Node* first = scene->getChildren().empty() ? nullptr : scene->getChildren().front();
    if (auto* title = dynamic_cast<ReadyScene*>(first)) {
        if (eng::Node* veil = title->getChildByTag(ReadyScene::kRatingLayerTag)) {
            // The rating prompt: "not now", the second answer.
            std::vector<eng::MenuItem*> answers;
            menuItemsIn(veil, answers);
            if (!answers.empty() && settled(veil, frame)) press(answers.back(), frame);
            // Returns even when nothing was pressed, so the title's buttons under the prompt are
            // left alone until it is answered.
            return;
        }
        // settled comes first in the condition so that the title is tracked even while its start
        // button is still disabled.
        if (!settled(title, frame) || !title->startEnabled || title->busy) return;
        if (upgradeDue_ && pressable(title->upgradeButton)) {
            press(title->upgradeButton, frame);
            return;
        }
        press(title->goButton, frame);
        return;
    }
    if (auto* upgrade = dynamic_cast<UpgradeScene*>(first)) {
        onUpgrade(*upgrade, frame);
        return;
    }
    if (dynamic_cast<SplashScene*>(first)) {
        settled(first, frame);  // the splash hands over by itself
        return;
    }

    // Something else: give it a while, then the back key, as a player would.
    settled(first ? first : scene, frame);
    if (frame - patienceFrom_ >= kPatienceFrames) {
        input().queueKeyReleased(static_cast<int>(eng::KeyCode::Back));
        // The patience starts again after the key, so it is sent once per kPatienceFrames while
        // the same screen stays.
        patienceFrom_ = frame;
    }
}

void Autopilot::onEndLayer(GameScene& battle, eng::Node& endLayer, int64_t frame) {
    if (fingerDown_) lift();
    // beforeFrame found this node by its EndLayer type, so the static cast holds; another caller
    // must give the same guarantee.
    auto& end = static_cast<EndLayer&>(endLayer);
    (void)battle;
    if (!settled(&end, frame)) return;
    // Without an upgrade due, or while its button cannot be pressed, the stage is simply played
    // again.
    if (upgradeDue_ && pressable(end.upgradeButton.get())) {
        press(end.upgradeButton.get(), frame);
        return;
    }
    press(end.replayButton.get(), frame);
}

void Autopilot::onShop(GameScene& battle, eng::Node& panel, int64_t frame) {
    if (fingerDown_) lift();
    if (&battle != shopBattle_) {
        shopBattle_ = &battle;
        // The count belongs to one battle: a new one gets its own first try at the bundle.
        shopPresses_ = 0;
    }
    if (!settled(&panel, frame)) return;
    // The bundle of six items first, which closes the shop when it sells; then the close button.
    std::vector<eng::MenuItem*> buttons;
    menuItemsIn(&panel, buttons);
    if (buttons.empty()) return;
    // Only the first attempt aims at the first button, and only with six or more buttons on the
    // panel. Later attempts take the last one, so a bundle that does not sell cannot keep the
    // pilot in the shop.
    press(shopPresses_ == 0 && buttons.size() >= 6 ? buttons.front() : buttons.back(), frame);
    ++shopPresses_;
}

void Autopilot::onUpgrade(eng::Node& layer, int64_t frame) {
    auto& shop = static_cast<UpgradeScene&>(layer);
    // Arriving is enough to settle the debt, even if nothing turns out to be affordable; otherwise
    // the pilot would come straight back.
    upgradeDue_ = false;
    if (&shop != upgradeScreen_) {
        upgradeScreen_ = &shop;
        // One trip to the item tab per upgrade screen, which keeps the pilot from switching tabs
        // again and again.
        itemTabVisited_ = false;
    }
    if (!settled(&shop, frame)) return;
    const int coins = shop.DecodeCoin(shop.coin);

    // The cheapest item row that is open, affordable and in the list's window.
    auto cheapestItem = [&](bool mustShow) -> eng::MenuItem* {
        eng::MenuItem* best = nullptr;
        int bestPrice = 0;
        for (int kind = 1; kind <= UpgradeScene::kItemKinds; ++kind) {
            const int level = shop.items[static_cast<std::size_t>(kind - 1)];
            // The price grows by one step per level: level 0 costs one step, level 2 costs three.
            const int price = (level + 1) * UpgradeScene::kItemPriceStep;
            if (level >= UpgradeScene::kItemMaxLevel || price > coins ||
                UpgradeScene::UnlockStage(kind) > shop.top_stage)
                continue;
            eng::MenuItem* button = shop.itemButton(kind);
            // On equal prices the lower kind wins, because a later one must be strictly cheaper to
            // replace it.
            if (!button || (best && price >= bestPrice)) continue;
            // Without mustShow the question is only whether anything is worth opening the item tab
            // for. With it the button will be tapped, so it has to be pressable and inside the
            // list's window.
            if (mustShow) {
                if (!shop.scrollView || !pressable(button)) continue;
                const eng::Size size = button->getContentSize();
                const float y = button->convertToWorldSpace({size.width / 2, size.height / 2}).y;
                const float bottom = shop.scrollView->convertToWorldSpace({0, 0}).y;
                // The button's centre keeps 60 units from both ends of the window: with the bottom
                // at 300 and a height of 1000, it must lie between 360 and 1240.
                if (y < bottom + 60 || y > bottom + shop.scrollView->getViewSize().height - 60) continue;
            }
            best = button;
            bestPrice = price;
        }
        return best;
    };

    if (shop.charTabActive) {
        // The cheapest part first: each level of one makes the ship stronger for every stage.
        int bestPart = -1, bestPrice = 0;
        for (int p = 0; p < UpgradeScene::kPartCount; ++p) {
            const int level = shop.parts[static_cast<std::size_t>(p)];
            // Tested before the price is read, because the present level is the index into
            // kPartPrices.
            if (level >= UpgradeScene::kPartMaxLevel) continue;
            const int price = UpgradeScene::kPartPrices[static_cast<std::size_t>(level)];
            if (price > coins || (bestPart >= 0 && price >= bestPrice)) continue;
            bestPart = p;
            bestPrice = price;
        }
        if (bestPart >= 0) {
            // One purchase per call: the next one waits for settled again and is chosen afresh
            // from the coins left by then.
            press(shop.partRows[static_cast<std::size_t>(bestPart)].button, frame);
            return;
        }
        for (int s = 0; s < UpgradeScene::kSkillCount; ++s) {
            // A skill with a value other than 0 is passed over, so each is bought at most once.
            // Skills get their turn only when no part can be bought.
            if (shop.skills[static_cast<std::size_t>(s)] != 0 || coins < UpgradeScene::kSkillPrice) continue;
            press(shop.skillButtons[static_cast<std::size_t>(s)], frame);
            return;
        }
        // Then the items, one tab over.
        if (!itemTabVisited_ && cheapestItem(false)) {
            itemTabVisited_ = true;
            press(shop.itemTabButton, frame);
            return;
        }
    } else if (eng::MenuItem* item = cheapestItem(true)) {
        press(item, frame);
        return;
    }
    // Reached when the open tab has nothing more to buy. The item list is not scrolled, so rows
    // outside its window do not hold the pilot back.
    press(shop.playButton, frame);
}

// ---------------------------------------------------------------- the finger

void Autopilot::press(const eng::MenuItem* button, int64_t frame) {
    // A refused press leaves lastTapFrame_ alone, so the caller may try again on the next frame
    // without waiting out the tap gap.
    if (!pressable(button)) return;
    const eng::Size size = button->getContentSize();
    touchDown(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    tapHeld_ = true;
    lastTapFrame_ = frame;
}

void Autopilot::touchDown(eng::Vec2 at) {
    input().queueTouchBegan(kFinger, at);
    // The position is remembered because the release is sent from it, and because fly compares the
    // next move with it.
    fingerAt_ = at;
    fingerDown_ = true;
}

void Autopilot::touchMove(eng::Vec2 at) {
    input().queueTouchMoved(kFinger, at);
    fingerAt_ = at;
}

// Call it only with the finger down, as the callers check. It ends a drag at once; a tap ends
// through tapHeld_ instead.
void Autopilot::lift() {
    input().queueTouchEnded(kFinger, fingerAt_);
    fingerDown_ = false;
}
