/*
 * Drives the pause menu of a running battle by taps, direct calls, the back key and app switches,
 * then checks the battle's flags, the engine's pause state, the recorded audio calls and the
 * stored sound settings. A pause lives in two places that must agree: the battle's own isPaused
 * flag and the Director, which is shared by the whole program. A test that leaves a battle paused
 * inside a loop therefore resumes the Director before starting another one. The sound settings are
 * stored as "off" flags, so 1 means silent.
 */
#include "app/AppDelegate.h"
#include "app/GameEvents.h"
#include "battle/BattleTags.h"
#include "battle/GameScene.h"
#include "battle/PauseLayer.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/RecordingAudioEngine.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "support/BattleStage.h"

#include <string>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

constexpr float kW = 1242;
constexpr float kH = 2208;
const eng::Vec2 kPauseButton(90, kH - 100);
// The same point as kPageClose below: while a page is open, a tap here closes it instead of
// opening the credits.
const eng::Vec2 kCreditButton(kW - 100, kH - 100);
const eng::Vec2 kPlayButton(kW / 2, kH / 2 - 550);
const eng::Vec2 kHomeButton(kW / 2 - 360, kH / 2 - 100);
const eng::Vec2 kHelpButton(kW / 2 + 360, kH / 2 - 100);
const eng::Vec2 kMusicSwitch(kW / 2 - 120, kH / 2 - 100);
const eng::Vec2 kSoundSwitch(kW / 2 + 120, kH / 2 - 100);
const eng::Vec2 kPageClose(kW - 100, kH - 100);

// The two sound columns as stored. The -1 defaults differ from both real values, so a read that
// fills nothing cannot pass for a setting.
struct SoundRow {
    int bg = -1, fx = -1;
};

// Reads the save again on every call, so it shows what was stored and not what the battle holds in
// memory. The statement yields eight columns and each needs a variable in this order, though only
// two are kept.
SoundRow storedSound() {
    SoundRow r;
    int top, now, coin, gain, boss, bonus;
    SaveDatabase::read(SaveStatements::kSelectBattleInfo, top, now, coin, gain, r.bg, r.fx, boss, bonus);
    return r;
}

class PauseTest : public test::BattleStage {
protected:
    // Starts a battle, quiets the enemies and pauses it through the real button. It returns null
    // if the battle did not start, so callers check the result before using it.
    GameScene* paused() {
        GameScene* b = start();
        if (!b) return nullptr;
        silenceEnemies();
        tap(kPauseButton);
        EXPECT_TRUE(b->run.isPaused);
        return b;
    }
    // Null while the menu is closed, so the tests also use it to ask whether the menu is showing.
    eng::Node* pauseLayer() const { return battle->getChildByTag(BattleTags::kPauseLayerTag); }
};

TEST_F(PauseTest, PauseFreezesTheBattleAndPlayResumesIt) {
    GameScene* b = paused();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(eng::Director::instance().isPaused());
    EXPECT_EQ(audio().count(Kind::PauseBackgroundMusic), 1u);
    ASSERT_NE(pauseLayer(), nullptr);
    EXPECT_EQ(pauseLayer()->getLocalZOrder(), 200);
    EXPECT_NE(labelReading(pauseLayer(), "PAUSE"), nullptr);

    // Nothing timed runs meanwhile: the clock stands.
    const int timeLeft = b->run.timeLeft;
    // Three seconds of frames would take the clock down in a running battle, as the end of this
    // test shows.
    stepSeconds(3);
    EXPECT_EQ(b->run.timeLeft, timeLeft);

    // A second press of the (covered) pause button changes nothing.
    const std::size_t clicks = audio().count(Kind::PlayEffect, "btn.wav");
    // Called directly because a tap would land on the menu that covers the button. The unchanged
    // click count shows that the call returned before doing anything.
    b->PauseGame();
    EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), clicks);

    tap(kPlayButton);
    EXPECT_FALSE(b->run.isPaused);
    EXPECT_FALSE(eng::Director::instance().isPaused());
    EXPECT_EQ(audio().count(Kind::ResumeBackgroundMusic), 1u);
    EXPECT_EQ(pauseLayer(), nullptr);
    stepSeconds(2);
    EXPECT_LT(b->run.timeLeft, timeLeft);
}

// Each row names the switch, the volume call it must cause and the column it must change, through
// member pointers, so one loop serves both. The other column is checked too, because both are
// written together and could overwrite each other. Music comes back at 0.7, effects at 1.0.
TEST_F(PauseTest, SwitchesStoreBothSettingsAtOnceAndApplyTheVolumes) {
    struct Case {
        eng::Vec2 at;
        Kind volume;
        float offVolume, onVolume;
        int SoundRow::*column;
        int SoundRow::*other;
    };
    const Case cases[] = {
        {kMusicSwitch, Kind::SetBackgroundMusicVolume, 0.0f, 0.7f, &SoundRow::bg, &SoundRow::fx},
        {kSoundSwitch, Kind::SetEffectsVolume, 0.0f, 1.0f, &SoundRow::fx, &SoundRow::bg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        // Both sounds on, before the battle is entered, so the first tap of each row means "off"
        // whatever the previous row stored.
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateSound, 0, 0));
        GameScene* b = paused();
        ASSERT_NE(b, nullptr);

        tap(c.at);
        EXPECT_EQ(storedSound().*c.column, 1);
        EXPECT_EQ(storedSound().*c.other, 0);
        ASSERT_NE(audio().last(c.volume), nullptr);
        EXPECT_FLOAT_EQ(audio().last(c.volume)->value, c.offVolume);

        tap(c.at);
        EXPECT_EQ(storedSound().*c.column, 0);
        EXPECT_FLOAT_EQ(audio().last(c.volume)->value, c.onVolume);
        // The battle is left paused here, and the shared Director would otherwise stay stopped for
        // the next row's battle.
        eng::Director::instance().resume();
    }
}

TEST_F(PauseTest, MusicSwitchedOffStaysOffInTheNextStage) {
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateSound, 0, 0));
    GameScene* b = paused();
    ASSERT_NE(b, nullptr);
    tap(kMusicSwitch);
    EXPECT_EQ(b->record.bgSoundOff, 1);
    eng::Director::instance().resume();
    // Forgets the volume call made by the tap, so the one found below must come from entering the
    // next battle.
    audio().clear();
    ASSERT_NE(enter(), nullptr);
    ASSERT_NE(audio().last(Kind::SetBackgroundMusicVolume), nullptr);
    EXPECT_FLOAT_EQ(audio().last(Kind::SetBackgroundMusicVolume)->value, 0.0f);
}

// Both pages are tried with every other control. The methods are called directly as well as
// tapped, so the guard has to be in the battle and not just in the buttons. kCreditButton is
// missing from the taps because it shares its place with the close button and would close the
// page.
TEST_F(PauseTest, WithAPageOpenOnlyItsCloseButtonWorks) {
    struct Case {
        eng::Vec2 opener;
        int pageTag;
        bool StageRun::*flag;
    };
    const Case cases[] = {{kCreditButton, PauseLayer::kCreditPageTag, &StageRun::isCreditOpen},
                          {kHelpButton, PauseLayer::kHowToPageTag, &StageRun::isTutorialOpen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageTag);
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateSound, 0, 0));
        GameScene* b = paused();
        ASSERT_NE(b, nullptr);
        tap(c.opener);
        EXPECT_TRUE(b->run.*c.flag);
        ASSERT_NE(pauseLayer()->getChildByTag(c.pageTag), nullptr);

        // Play, home, the switches and the other page stay still.
        const std::size_t clicks = audio().count(Kind::PlayEffect, "btn.wav");
        b->ResumeGame();
        b->ResetGame();
        b->ShowTutorial();
        for (eng::Vec2 at : {kPlayButton, kHomeButton, kMusicSwitch, kSoundSwitch}) tap(at);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), clicks);
        EXPECT_TRUE(b->run.isPaused);
        EXPECT_NE(pauseLayer(), nullptr);
        EXPECT_EQ(storedSound().bg, 0);
        EXPECT_EQ(storedSound().fx, 0);
        // At most one page may be open, even after asking for the tutorial while the credits are
        // showing.
        EXPECT_EQ(b->run.isTutorialOpen && b->run.isCreditOpen, false);

        tap(kPageClose);
        EXPECT_FALSE(b->run.*c.flag);
        EXPECT_EQ(pauseLayer()->getChildByTag(c.pageTag), nullptr);

        // Closed, the menu works again.
        tap(kMusicSwitch);
        EXPECT_EQ(storedSound().bg, 1);
        tap(kPlayButton);
        EXPECT_FALSE(b->run.isPaused);
        // Puts both sounds back on after the music switch above. The play button has already
        // resumed the Director, so this loop needs no resume of its own.
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateSound, 0, 0));
    }
}

TEST_F(PauseTest, HomeLeavesForTheTitleWithTheEngineRunningAndSavesNothing) {
    GameScene* b = paused();
    ASSERT_NE(b, nullptr);
    const int coins = b->record.coin;
    // Raises the coins in the running battle only; the value read from the save at the end must
    // still be the one from before.
    b->AddCoin(50);
    eng::Node* battleScene = b->getParent();
    tap(kHomeButton);
    // Either outcome is accepted, and the log tells which one applies. Leaving must be all or
    // nothing: without a title scene both the engine and the battle stay paused in the same scene.
    if (log().contains("no title scene")) {
        // Without a title to go to, the pause stays as it was.
        EXPECT_TRUE(eng::Director::instance().isPaused());
        EXPECT_TRUE(b->run.isPaused);
        EXPECT_EQ(static_cast<eng::Node*>(eng::Director::instance().getRunningScene()), battleScene);
    } else {
        EXPECT_FALSE(eng::Director::instance().isPaused());
        // The scene change takes effect as frames run. From here on b is not used, since the
        // battle may be gone with its scene; battleScene serves only as an address to compare.
        stepFrames(2);
        EXPECT_NE(static_cast<eng::Node*>(eng::Director::instance().getRunningScene()), battleScene);
    }
    // The abandoned stage's coins are not stored.
    int top, now, coin = -1, gain, bg, fx, boss, bonus;
    SaveDatabase::read(SaveStatements::kSelectBattleInfo, top, now, coin, gain, bg, fx, boss, bonus);
    EXPECT_EQ(coin, coins);
}

// Starts with music off and sound on. The presses under the page must change neither the setting
// nor the switch's own state; a switch that had flipped anyway would make the next press store the
// old value again.
TEST_F(PauseTest, ASwitchPressedUnderAPageKeepsShowingTheSettingThatHolds) {
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateSound, 1, 0));
    GameScene* b = paused();
    ASSERT_NE(b, nullptr);
    tap(kCreditButton);
    tap(kMusicSwitch);
    tap(kSoundSwitch);
    tap(kPageClose);
    // The first press after the page shows its effect: music on, sound off.
    tap(kMusicSwitch);
    tap(kSoundSwitch);
    EXPECT_EQ(storedSound().bg, 0);
    EXPECT_EQ(storedSound().fx, 1);
}

}  // namespace

// ---------------------------------------------------------------- away and back, the back key

TEST_F(PauseTest, ABattleBroughtBackFromTheBackgroundShowsThePauseMenuAndPlayResumesIt) {
    GameScene* b = start();
    ASSERT_NE(b, nullptr);
    silenceEnemies();
    AppDelegate app;
    app.applicationDidEnterBackground();
    stepSeconds(1);  // nothing runs meanwhile
    // The menu is not put up on leaving but on the return, so it is looked for again after the app
    // comes to the front.
    EXPECT_EQ(pauseLayer(), nullptr);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(b->run.isPaused);
    EXPECT_TRUE(eng::Director::instance().isPaused());
    ASSERT_NE(pauseLayer(), nullptr);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), 0u);  // no button was pressed
    const int timeLeft = b->run.timeLeft;
    stepSeconds(3);
    EXPECT_EQ(b->run.timeLeft, timeLeft);

    tap(kPlayButton);
    EXPECT_FALSE(b->run.isPaused);
    EXPECT_EQ(pauseLayer(), nullptr);
    stepSeconds(2);
    EXPECT_LT(b->run.timeLeft, timeLeft);
}

// In these three states the return must not add a menu: one is already there, the stage has ended,
// or the shop is open. Each row brings a fresh battle into its state through a function that
// captures nothing.
TEST_F(PauseTest, ComingBackLeavesAPausedAFinishedOrAShoppingBattleAsItWas) {
    struct Case {
        const char* name;
        void (*arrange)(GameScene&);
        bool pausedAfter;
    };
    const Case cases[] = {
        {"already paused", [](GameScene& b) { b.PauseGame(); }, true},
        {"stage over", [](GameScene& b) { b.run.isOver = true; }, false},
        {"shop open", [](GameScene& b) { b.OpenShop(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene* b = start();
        ASSERT_NE(b, nullptr);
        silenceEnemies();
        c.arrange(*b);
        const std::size_t layers = pauseLayer() ? 1 : 0;
        const std::size_t clicks = audio().count(Kind::PlayEffect, "btn.wav");
        AppDelegate app;
        app.applicationDidEnterBackground();
        app.applicationWillEnterForeground();
        stepFrames(1);
        EXPECT_EQ(b->run.isPaused, c.pausedAfter);
        std::size_t found = 0;
        // Counts the matching children one by one, because a lookup by tag would return a single
        // layer and miss a second one stacked on it.
        for (eng::Node* child : b->getChildren()) found += child->getTag() == BattleTags::kPauseLayerTag;
        EXPECT_EQ(found, layers);
        EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), clicks);
        // The first row leaves the battle paused; resuming lets the next start run.
        eng::Director::instance().resume();
    }
}

TEST_F(PauseTest, TheBackKeyOpensThePauseMenuClosesItsPagesAndPlaysOn) {
    GameScene* b = start();
    ASSERT_NE(b, nullptr);
    silenceEnemies();
    // One key press and one frame for its effect to show. What the press does depends on the
    // state: it opens the menu, closes an open page, or plays on.
    auto back = [this] {
        backKey();
        stepFrames(1);
    };
    back();
    EXPECT_TRUE(b->run.isPaused);
    ASSERT_NE(pauseLayer(), nullptr);

    tap(kCreditButton);
    ASSERT_TRUE(b->run.isCreditOpen);
    back();  // the page closes first; the menu stays
    EXPECT_FALSE(b->run.isCreditOpen);
    EXPECT_EQ(pauseLayer()->getChildByTag(PauseLayer::kCreditPageTag), nullptr);
    EXPECT_TRUE(b->run.isPaused);

    back();  // as the play button does
    EXPECT_FALSE(b->run.isPaused);
    EXPECT_FALSE(eng::Director::instance().isPaused());
    EXPECT_EQ(pauseLayer(), nullptr);
    EXPECT_EQ(audio().count(Kind::ResumeBackgroundMusic), 1u);

    // Once the stage is over the back key leaves the battle alone.
    b->run.isOver = true;
    // With isOver set the key must do nothing, though the battle is unpaused and would otherwise
    // open the menu as it did at the start.
    back();
    EXPECT_FALSE(b->run.isPaused);
    EXPECT_EQ(pauseLayer(), nullptr);
}
