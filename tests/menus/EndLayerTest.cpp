/*
 * Ends a battle artificially, lays the game-over layer on it and plays the screen through taps, ad
 * reports and counted frames. The fixture's lost() builds that state and returns the layer, and
 * the tests then compare three places that must agree: the layer's own fields, the coin and bonus
 * in the save file, and the battle's coin label. A reported ad pays on a later update and not
 * inside the report, so frames are stepped before a payment is checked. The ad slot and the random
 * source are shared by the whole process, which is why the fixture seeds the one and empties the
 * other.
 */
#include "menus/EndLayer.h"

#include "app/CoinText.h"
#include "app/DeploymentSettings.h"
#include "app/GameEvents.h"
#include "battle/GameScene.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/RecordingMessageBox.h"
#include "engine/Scene.h"
#include "engine/TransitionSlideInRight.h"
#include "menus/ReadyScene.h"
#include "menus/UpgradeScene.h"
#include "platform/SupersonicCommunicator.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/Battles.h"
#include "support/JavaHost.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using Box = eng::RecordingMessageBox::Box;
using Kind = eng::RecordingAudioEngine::Kind;

constexpr float kW = 1242;
constexpr float kH = 2208;
const eng::Vec2 kTitle(kW / 2, kH / 2 + 650);
const eng::Vec2 kVideoButton(kW / 2, 900);   // where it has slid to
const eng::Vec2 kHomeButton(kW / 2 - 240, 650);
const eng::Vec2 kReplayButton(kW / 2 + 240, 650);
const eng::Vec2 kUpgradeButton(kW / 2, 400);
constexpr int kSettledFrames = 60;  // the buttons have slid and popped into place

// Tests name just the fields they care about, so the defaults describe an ordinary loss: 3000
// coins, nothing collected and the hidden bonus still to be won.
struct LostRun {
    int coin = 3000;      // the balance after the run
    int runCoin = 0;      // coins collected in the run
    int bonus = 0;        // the hidden bonus was taken before
    int multiplier = 2;   // what the video's draw gives
};

// The game-over screen in either test world: the plain one, or the one with a Java host behind
// the platform services.
template <class World>
class EndLayerWorld : public World {
protected:
    void SetUp() override {
        World::SetUp();
        // The tables have to exist before lost() can update the player's row. If this fails, the
        // assertion leaves SetUp at once and the test body does not run.
        ASSERT_TRUE(SaveDatabase::createDefaults());
        GameEvents::clear();
    }

    void TearDown() override {
        // The ad slot lives for the process: nothing of this test may wait in it for the next.
        SupersonicCommunicator::getInstance()->playInterstitialAd({});
        // The base world goes last because the line above still needs the ad service.
        World::TearDown();
    }

    static SupersonicCommunicator& ads() { return *SupersonicCommunicator::getInstance(); }

    static int savedCoin() {
        // Starts at -1, which no test stores, so a query that leaves the variable untouched cannot
        // pass for a balance of zero.
        int coin = -1;
        SaveDatabase::read("select coin from UserTable where ID = 1", coin);
        return coin;
    }
    static int savedBonus() {
        int bonus = -1;
        SaveDatabase::read("select bonus from UserTable where ID = 1", bonus);
        return bonus;
    }

    // The next draw of the 32-bit source gives the wanted multiplier (2 for 0, 3 for 1, 4 for 2).
    static void nextMultiplier(int multiplier) {
        // The layer's multiplier is 2 plus the draw modulo 3, so 3 needs a remainder of 1 and 4 a
        // remainder of 2. Every other argument is treated as 2.
        const uint32_t wanted = static_cast<uint32_t>(multiplier == 3 ? 1 : multiplier == 4 ? 2 : 0);
        // Seeds are tried from 1 upwards until the first draw has the wanted remainder. The check
        // itself uses up that draw, so the same seed is set again and the layer receives the very
        // number that was tested.
        for (uint64_t seed = 1;; ++seed) {
            eng::Random::seed(seed);
            if (eng::arc4random() % 3 == wanted) {
                eng::Random::seed(seed);
                return;
            }
        }
    }

    // A battle of the given run has just been lost: its field is frozen and cleared, and the
    // game-over layer lies on it with its buttons settled.
    EndLayer* lost(const LostRun& run, int frames = kSettledFrames) {
        battle = test::enterBattle();
        if (!battle) return nullptr;
        this->stepFrames(1);
        // Callbacks and actions are stopped so that the battle cannot change the run or play
        // sounds while frames are stepped for the layer above it.
        battle->unscheduleAllCallbacks();
        battle->stopAllActions();
        battle->run.isOver = true;
        // The balance and the bonus flag go both into the battle's record and into the save, so
        // the two agree when the layer starts. The collected coins and the best stage are set in
        // the record alone.
        battle->record.coin = run.coin;
        battle->record.gainedCoin = run.runCoin;
        battle->record.bonus = run.bonus;
        battle->record.topStage = 12;
        if (!SaveDatabase::write(SaveStatements::kUpdateCoin, run.coin)) return nullptr;
        if (!SaveDatabase::write(SaveStatements::kUpdateBonus, run.bonus)) return nullptr;
        battle->removeAllBullet();
        // Sounds of the battle are dropped here, so the counts in the tests start with the
        // game-over screen.
        this->audio().clear();
        battle->ShowEndLayer();
        // Seeding comes after the layer has been shown and before the first frame is stepped. Any
        // random number used earlier, by the battle or while showing the layer, therefore cannot
        // take the prepared draw.
        nextMultiplier(run.multiplier);
        EndLayer* end = nullptr;
        // ShowEndLayer hands nothing back that is used here, so the layer is found by its type
        // among the battle's direct children.
        for (eng::Node* child : battle->getChildren())
            if (auto* found = dynamic_cast<EndLayer*>(child)) end = found;
        this->stepFrames(frames);
        return end;
    }

    // The video is asked for, watched to the end and reported by the host.
    void watchVideo() {
        // The assertion on the waiting callback leaves only this helper, not the calling test, so
        // the tests still check the coins themselves. The three frames give the layer the update
        // in which it pays.
        this->tap(kVideoButton);
        ASSERT_TRUE(ads().hasPendingCallback());
        ads().reportShown();
        this->stepFrames(3);
    }

    void tapTitle(int times) {
        for (int i = 0; i < times; ++i) this->tap(kTitle);
    }

    // Set anew by each call of lost() and not owned here. It refers to the latest battle, whose
    // labels the tests read.
    GameScene* battle = nullptr;
};

// The two fixtures differ only in the world below them, so a test picks the Java host just by the
// name it is declared with.
class EndLayerTest : public EndLayerWorld<test::TestWorld> {};
class EndLayerHostTest : public EndLayerWorld<test::JavaHost> {};

// ---------------------------------------------------------------- what appears

TEST_F(EndLayerTest, TheTitleAndTheBestStageUnfoldAndTheButtonsFollow) {
    // Zero frames are needed to see the layer before it has moved: after one frame the title is
    // still flat, with a vertical scale of 0, and the buttons do not exist yet.
    EndLayer* end = lost({}, 0);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(end->getLocalZOrder(), 100);
    stepFrames(1);
    auto* title = dynamic_cast<eng::Label*>(end->getChildByTag(EndLayer::kTitleTag));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "GAME OVER");
    EXPECT_EQ(title->getPosition(), kTitle);
    EXPECT_EQ(title->getScaleY(), 0.0f);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "flying.wav"), 1u);
    bool bestShown = false;
    for (eng::Node* child : end->getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child); label && label->getString() == "BEST 12") {
            bestShown = true;
            EXPECT_EQ(label->getPosition(), eng::Vec2(kW / 2, kH / 2 + 200));
        }
    EXPECT_TRUE(bestShown);
    EXPECT_EQ(end->homeButton.get(), nullptr) << "the buttons come 0.3 s later";

    // At 60 frames a second, 18 frames are the 0.3 s after which the buttons are created. Another
    // 60 let them slide and pop to their resting places.
    stepFrames(18);
    ASSERT_NE(end->homeButton.get(), nullptr);
    stepFrames(kSettledFrames);
    EXPECT_EQ(title->getScaleY(), 1.0f);
    EXPECT_EQ(end->upgradeButton->getPosition(), kUpgradeButton);
    EXPECT_EQ(end->getButton->getPosition(), kVideoButton);
    EXPECT_EQ(end->homeButton->getScaleX(), 1.0f);
    EXPECT_EQ(end->replayButton->getPosition(), kReplayButton);
    EXPECT_TRUE(log().contains("less_cost : 5000"));
}

// The reward is the run's coins times the multiplier, and both sides of the limit are tried: 99 x
// 4 = 396 is refused, 100 x 4 = 400 is offered, 134 x 2 = 268 is refused and 134 x 3 = 402 is
// offered.
TEST_F(EndLayerTest, TheVideoIsOfferedOnlyForARewardOfAtLeastFourHundred) {
    struct Case {
        int runCoin;
        int multiplier;
        bool offered;
    };
    const Case cases[] = {
        {0, 4, false},   {99, 4, false},  {99, 2, false},  // under 100 coins never
        {100, 2, false}, {100, 3, false}, {100, 4, true},  // 400 is the lowest reward offered
        {134, 2, false}, {134, 3, true},  {134, 4, true},
        {200, 2, true},  {200, 3, true},  {200, 4, true},  // 200 and more always
    };
    for (const Case& c : cases) {
        EndLayer* end = lost({.runCoin = c.runCoin, .multiplier = c.multiplier});
        ASSERT_NE(end, nullptr);
        // A video that is not offered still has its button. It is hidden and disabled, and it
        // carries the formatted reward all the same.
        ASSERT_NE(end->getButton.get(), nullptr);
        const std::string what = std::to_string(c.runCoin) + " x" + std::to_string(c.multiplier);
        EXPECT_EQ(end->multiplier, c.multiplier) << what;
        EXPECT_EQ(end->rewardCoin, c.runCoin * c.multiplier) << what;
        EXPECT_EQ(end->getButton->isVisible(), c.offered) << what;
        EXPECT_EQ(end->getButton->isEnabled(), c.offered) << what;
        bool rewardShown = false;
        for (eng::Node* child : end->getButton->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child))
                rewardShown = label->getString() == CoinText::format(c.runCoin * c.multiplier);
        EXPECT_TRUE(rewardShown) << what;
    }
}

// ---------------------------------------------------------------- the rewarded video

TEST_F(EndLayerTest, AWatchedVideoPaysOnceOnTheNextUpdateAndTheButtonIsSpent) {
    // 250 coins times 4 give a reward of 1000, so the balance must go from 3000 to 4000.
    EndLayer* end = lost({.coin = 3000, .runCoin = 250, .multiplier = 4});
    ASSERT_NE(end, nullptr);
    tap(kVideoButton);
    ASSERT_TRUE(ads().hasPendingCallback());
    stepFrames(10);
    EXPECT_EQ(end->coin, 3000) << "nothing before the video has been watched";
    EXPECT_TRUE(end->getButton->isVisible());

    ads().reportShown();
    stepFrames(3);
    EXPECT_EQ(end->coin, 4000);
    EXPECT_EQ(savedCoin(), 4000);
    // The battle's label lies outside the layer, so it is checked separately from the layer's coin
    // and the saved one.
    EXPECT_EQ(battle->nodes.coinLabel->getString(), "4,000");
    EXPECT_FALSE(end->getButton->isVisible());
    EXPECT_FALSE(end->getButton->isEnabled());
    EXPECT_EQ(audio().count(Kind::PlayEffect, "coin.wav"), 1u);

    ads().reportShown();  // a second report finds nothing waiting
    tap(kVideoButton);    // and the spent button cannot be pressed
    stepFrames(3);
    EXPECT_FALSE(ads().hasPendingCallback());
    EXPECT_EQ(end->coin, 4000);
}

// The reward would be 500 x 3 = 1500, but the saved balance must stay at 3000 once the layer has
// left the screen.
TEST_F(EndLayerTest, AVideoReportedAfterThePlayerLeftPaysNothingAndTouchesNoDestroyedLayer) {
    EndLayer* end = lost({.coin = 3000, .runCoin = 500, .multiplier = 3});
    ASSERT_NE(end, nullptr);
    tap(kVideoButton);
    ASSERT_TRUE(ads().hasPendingCallback());
    tap(kReplayButton);  // the player gave up on the video and plays again
    stepFrames(3);
    // The old battle and its end layer are gone from the screen; the new battle saved nothing.
    ASSERT_EQ(GameEvents::count(GameEvents::kEndLayerShown), 1);
    // Reading the layer here is possible only because the unreported ad keeps it alive. After the
    // report that hold may end, so the test looks at the save and the log and no longer at the
    // layer.
    EXPECT_FALSE(end->isRunning());  // still alive: the waiting reward holds it
    EXPECT_EQ(end->getParent(), nullptr);
    ads().reportShown();
    stepFrames(3);
    EXPECT_EQ(savedCoin(), 3000);
    EXPECT_TRUE(log().contains("an ad was reported after the game-over screen had gone"));
}

TEST_F(EndLayerTest, TheVideoAfterTheBonusAddsBothAndTheSaveFileHoldsTheSum) {
    EndLayer* end = lost({.coin = 3000, .runCoin = 300, .multiplier = 2});
    ASSERT_NE(end, nullptr);
    // The bonus comes first, so the video's 300 x 2 = 600 must be added to the already raised
    // 8000. A payment worked out from the balance at the end of the run would give 3600 and lose
    // the bonus.
    tapTitle(10);
    watchVideo();
    EXPECT_EQ(end->coin, 3000 + 5000 + 600);
    EXPECT_EQ(savedCoin(), 8600);
    EXPECT_EQ(savedBonus(), 1);
    EXPECT_EQ(battle->nodes.coinLabel->getString(), "8,600");
}

// ---------------------------------------------------------------- the hidden bonus

// A run that gained as much as a save holds: the reward and the balance stop there.
TEST_F(EndLayerTest, ARewardOnTheLargestGainStaysAtTheLargestTheSaveHolds) {
    // Both sums would overflow an int: INT_MAX x 4 for the reward, and INT_MAX - 10 plus that
    // reward for the balance. Each has to stop at INT_MAX instead of wrapping to a negative
    // number.
    EndLayer* end = lost({.coin = INT_MAX - 10, .runCoin = INT_MAX, .multiplier = 4});
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->rewardCoin, INT_MAX);
    watchVideo();
    EXPECT_EQ(end->coin, INT_MAX);
    EXPECT_EQ(savedCoin(), INT_MAX);
}

TEST_F(EndLayerTest, TheTenthTapOnTheTitlePaysFiveThousandOnce) {
    EndLayer* end = lost({.coin = 3000});
    ASSERT_NE(end, nullptr);
    // Three misses come before the nine hits. If any of them counted, the bonus would be paid
    // early and the counter would not stand at 9.
    tap({100, 100});          // the empty screen
    tap({kW / 2 + 500, kH / 2 + 650});  // beside the title, on its row
    tap({kW / 2, kH / 2 + 200});  // the best stage
    tapTitle(9);
    EXPECT_EQ(end->tapCount, 9) << "only taps on the title count";
    EXPECT_EQ(messageBoxes().count(), 0u);
    EXPECT_EQ(end->coin, 3000);

    tapTitle(1);
    EXPECT_EQ(end->coin, 8000);
    EXPECT_EQ(savedCoin(), 8000);
    EXPECT_EQ(savedBonus(), 1);
    EXPECT_EQ(messageBoxes().boxes(), (std::vector<Box>{{"Get 5000Coin!", "Bravo"}}));
    EXPECT_EQ(battle->nodes.coinLabel->getString(), "8,000");

    // Taps 11 to 15 must neither pay again nor fall into the path for a bonus already taken,
    // although the saved flag is now 1.
    tapTitle(5);
    EXPECT_EQ(end->coin, 8000);
    EXPECT_EQ(messageBoxes().count(), 1u);
    EXPECT_FALSE(ads().hasPendingCallback()) << "no interstitial either";
}

TEST_F(EndLayerTest, WithTheBonusTakenTheTenthTapShowsAnInterstitialAndThenThanks) {
    EndLayer* end = lost({.coin = 3000, .bonus = 1});
    ASSERT_NE(end, nullptr);
    // The same ten taps take the other branch because the bonus flag was already 1 when the run
    // ended. They ask for an ad, and neither the layer's coin nor the saved one changes.
    tapTitle(10);
    EXPECT_TRUE(ads().hasPendingCallback());
    EXPECT_EQ(messageBoxes().count(), 0u) << "the thanks wait for the ad";
    ads().reportShown();
    stepFrames(3);
    EXPECT_EQ(messageBoxes().boxes(), (std::vector<Box>{{"Thank you so much!", "Bravo"}}));
    EXPECT_EQ(end->coin, 3000);
    EXPECT_EQ(savedCoin(), 3000);
}

// The flag is examined twice, when the buttons come up and after the bonus. With 6999 coins the
// bonus leads to 11999, one short of 12000, so the flag stays 0; with 7000 it is met exactly.
TEST_F(EndLayerTest, AnUpgradeBecomesAffordableWhenTheBalanceReachesTheCheapestPriceExactly) {
    struct Case {
        int lessCost;
        int coin;
        int afterButtons;  // "enable_upgrade" once the buttons are up
        int afterBonus;    // and after the 5000 of the hidden bonus
    };
    const Case cases[] = {
        {12000, 6999, 0, 0},
        {12000, 7000, 0, 1},   // 7000 + 5000 is the price exactly
        {12000, 12000, 1, 1},  // already affordable when the run ended
        {12000, 11999, 0, 1},
    };
    for (const Case& c : cases) {
        // The price is stored before the layer exists, because the layer takes its own copy into
        // lessCost. The flag is put back to 0 so that a 1 from the previous case cannot pass for
        // this one, and lost() resets the bonus in the same way.
        StoredKeys::write(StoredKeys::kLessCost, c.lessCost);
        StoredKeys::write(StoredKeys::kEnableUpgrade, 0);
        EndLayer* end = lost({.coin = c.coin});
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->lessCost, c.lessCost);
        EXPECT_EQ(StoredKeys::read(StoredKeys::kEnableUpgrade), c.afterButtons) << c.coin;
        tapTitle(10);
        EXPECT_EQ(StoredKeys::read(StoredKeys::kEnableUpgrade), c.afterBonus) << c.coin;
    }
}

// The bonus lifts 995,000 over the million, where a second separator appears and the label grows.
// The left edge used for the badge check is the label's x minus its width.
TEST_F(EndLayerTest, TheBattlesCoinLabelShowsTheNewTotalWithItsSeparators) {
    struct Case {
        int coin;
        const char* shown;
    };
    for (Case c : {Case{995'000, "1,000,000"}, Case{1'229'567, "1,234,567"}}) {
        EndLayer* end = lost({.coin = c.coin});
        ASSERT_NE(end, nullptr);
        tapTitle(10);
        EXPECT_EQ(battle->nodes.coinLabel->getString(), c.shown);
        // The badge stays left of the longer balance.
        EXPECT_LT(battle->nodes.coinIcon->getPositionX(),
                  battle->nodes.coinLabel->getPositionX() - battle->nodes.coinLabel->getContentSize().width);
    }
}

// ---------------------------------------------------------------- the ways out

TEST_F(EndLayerTest, EachButtonLeavesForItsScreen) {
    struct Case {
        const char* name;
        eng::Vec2 button;
        bool click;
    };
    for (Case c : {Case{"home", kHomeButton, true}, Case{"replay", kReplayButton, true},
                   Case{"upgrade", kUpgradeButton, false}}) {
        ASSERT_NE(lost({}), nullptr);
        eng::Scene* before = eng::Director::instance().getRunningScene();
        audio().clear();
        tap(c.button);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), c.click ? 1u : 0u) << c.name;
        // The scene is exchanged in the frame after the tap, so the running scene is read only
        // after one step.
        stepFrames(1);
        eng::Scene* now = eng::Director::instance().getRunningScene();
        ASSERT_NE(now, before) << c.name;
        const std::string name = c.name;
        if (name == "upgrade") {
            // The upgrade screen slides in, so the running scene is at first the transition, and
            // the layer has to be looked for in the scene it brings. Home and replay switch
            // directly.
            auto* slide = dynamic_cast<eng::TransitionSlideInRight*>(now);
            ASSERT_NE(slide, nullptr);
            ASSERT_FALSE(slide->getInScene()->getChildren().empty());
            EXPECT_NE(dynamic_cast<UpgradeScene*>(slide->getInScene()->getChildren().front()), nullptr);
            continue;
        }
        ASSERT_FALSE(now->getChildren().empty()) << c.name;
        eng::Node* layer = now->getChildren().front();
        if (name == "home") {
            EXPECT_NE(dynamic_cast<ReadyScene*>(layer), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<GameScene*>(layer), nullptr);
        }
    }
}

// ---------------------------------------------------------------- through the host

TEST_F(EndLayerHostTest, TheBestStageGoesToTheBoardAndAVideoReportedFromAJavaThreadPays) {
    // One frame is enough here, because the best stage of 12 is sent to the board as soon as the
    // layer starts and not with the buttons.
    EndLayer* end = lost({.coin = 3000, .runCoin = 150, .multiplier = 3}, 1);
    ASSERT_NE(end, nullptr);
    const std::vector<std::string> calls = takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "submitScore(" + std::string(DeploymentSettings::kLeaderboardId) + ", 12)"),
              calls.end());
    stepFrames(kSettledFrames);
    // Calls made so far are thrown away, so the tap on the video button can be checked to cause
    // exactly one.
    takeCalls();

    tap(kVideoButton);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"playVideoAd()"});
    // The report arrives on another thread, and the balance is compared before any frame is
    // stepped. The payment of 150 x 3 = 450 follows in an update on the game's own thread.
    hostCall(SupersonicCommunicator::kClassName, "reportVideoFromJavaThread", "()V");
    EXPECT_EQ(end->coin, 3000) << "nothing is paid on the host's thread";
    stepFrames(3);
    EXPECT_EQ(end->coin, 3450);
    EXPECT_EQ(savedCoin(), 3450);
    EXPECT_FALSE(end->getButton->isVisible());
}

}  // namespace
