/*
 * Opens the title screen on a Java host and checks how the save and the stored keys shape it, and
 * what its buttons write back. Tests put values into storage first, because the screen takes them
 * in when it is created, then call enter() or settled() and press buttons. Real touches show what
 * a player can reach, while direct calls of a handler show that it guards itself even when its
 * button could not be touched. Results are read from the screen's fields, the save, the recorded
 * sounds and the calls made to the host.
 */
#include "menus/ReadyScene.h"

#include "app/DeploymentSettings.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/JavaHost.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;
using Calls = std::vector<std::string>;

constexpr int kSettled = 150;  // frames until every entrance animation has ended and start is live

bool pictureIs(const eng::Node* node, const std::string& name) {
    // The cast gives null for a null node as well as for one that is not a sprite, so both simply
    // count as not showing the picture.
    auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    if (!sprite || !sprite->getTexture()) return false;
    const std::string& key = sprite->getTexture()->getKey();
    // Only the end of the texture key is compared, so a folder in front of the file name does not
    // matter. The length is tested first, because the subtraction would wrap round for a key
    // shorter than the name.
    return key.size() >= name.size() && key.compare(key.size() - name.size(), name.size(), name) == 0;
}

// The picture a button rests with: its first child sprite.
bool buttonShows(const eng::Node* button, const std::string& name) {
    // One matching direct child is enough, and deeper descendants are not searched. The button
    // itself must not be null.
    for (const eng::Node* child : button->getChildren())
        if (pictureIs(child, name)) return true;
    return false;
}

class ReadySceneTest : public test::JavaHost {
protected:
    void SetUp() override {
        JavaHost::SetUp();
        ASSERT_TRUE(SaveDatabase::createDefaults());
    }
    void TearDown() override {
        // A test that ends with the rating prompt open leaves the director paused, so it is
        // resumed before the host world is taken down.
        eng::Director::instance().resume();
        JavaHost::TearDown();
    }

    static void setStages(int top, int now) {
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, top, now));
    }
    static int storedNowStage() {
        int top = -1, now = -1, coin = -1, fx = -1;
        // The query fills four columns, and all of them need a variable although only the chosen
        // stage is returned. A result of -1 means that nothing was read.
        SaveDatabase::read(SaveStatements::kSelectTitleInfo, top, now, coin, fx);
        return now;
    }

    // A new title screen as the running scene, as the boot or a menu opens it.
    ReadyScene* enter() {
        // The director is reset first, so a test can open the screen several times and each entry
        // starts without the scenes of the one before.
        eng::Director::instance().reset();
        eng::Scene* scene = ReadyScene::createScene();
        if (!scene) return nullptr;
        eng::Director::instance().runWithScene(scene);
        // The title is accepted only as the scene's single child. Otherwise it becomes null, which
        // fails the expectation and is also returned, so the caller's own assertion stops the
        // test.
        title = scene->getChildrenCount() == 1 ? dynamic_cast<ReadyScene*>(scene->getChildren()[0]) : nullptr;
        EXPECT_NE(title, nullptr);
        return title;
    }
    // For tests that touch buttons, which take no touch before they have come in. Tests about the
    // first moments or the rating prompt use enter() instead.
    ReadyScene* settled() {
        if (!enter()) return nullptr;
        stepFrames(kSettled);
        return title;
    }

    void press(const eng::Node* button) {
        const eng::Size size = button->getContentSize();
        // The middle of the button is turned into world coordinates and tapped like a finger
        // would. The touch goes through the normal dispatch, so a hidden or disabled button does
        // not react.
        tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    // Both conditions must hold: an arrow that is visible but disabled, or enabled but hidden,
    // counts as not shown.
    static bool shown(const eng::MenuItem* item) { return item->isVisible() && item->isEnabled(); }

    ReadyScene* title = nullptr;
};

// ---------------------------------------------------------------- stage choice

struct ArrowCase {
    const char* name;
    int top, now;                 // the save before the screen opens
    std::string presses;          // 'n' next arrow, 'p' previous arrow
    int stage;                    // shown afterwards
    bool prevShown, nextShown;
};

class ReadySceneArrows : public ReadySceneTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ReadySceneArrows, KeepTheStageBetweenOneAndTheHighestReached) {
    const ArrowCase& c = GetParam();
    setStages(c.top, c.now);
    ASSERT_NE(settled(), nullptr);
    // The arrows are pressed by touch, so a row must not press one that is hidden at that moment.
    // DownAndUpAgain goes from 2 to 1 and then over 2 and 3 to 4, the top, where the next arrow
    // disappears.
    for (char key : c.presses) press(key == 'n' ? title->nextArrow : title->prevArrow);
    EXPECT_EQ(title->now_stage, c.stage);
    EXPECT_EQ(title->stageLabel->getString(), "STAGE " + std::to_string(c.stage));
    EXPECT_EQ(shown(title->prevArrow), c.prevShown);
    EXPECT_EQ(shown(title->nextArrow), c.nextShown);
    // Each press clicks exactly once, and opening the screen adds no click, so the count equals
    // the number of letters.
    EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), c.presses.size());
    // Nothing is stored while the player only looks.
    EXPECT_EQ(storedNowStage(), c.now);
}

// The last argument names each test after its row. GoogleTest needs these names to be unique and
// made of letters and digits, so a new row must not use spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Title, ReadySceneArrows,
    ::testing::Values(ArrowCase{"FreshSave", 1, 1, "", 1, false, false},
                      ArrowCase{"AtTheTop", 5, 5, "", 5, true, false},
                      ArrowCase{"OneDownFromTheTop", 5, 5, "p", 4, true, true},
                      ArrowCase{"DownToOne", 3, 3, "pp", 1, false, true},
                      ArrowCase{"UpFromOne", 3, 1, "n", 2, true, true},
                      ArrowCase{"UpToTheTop", 3, 1, "nn", 3, true, false},
                      ArrowCase{"DownAndUpAgain", 4, 2, "pnnn", 4, true, false}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST_F(ReadySceneTest, ArrowsCalledPastTheEndsLeaveTheStageAlone) {
    setStages(2, 1);
    ASSERT_NE(settled(), nullptr);
    // At the ends the arrows are hidden and a touch would prove nothing, so the handlers are
    // called directly. Going down from 1 stays at 1, and going up twice from 1 stops at 2, the
    // highest stage reached.
    title->PreStage(nullptr);
    EXPECT_EQ(title->now_stage, 1);
    title->NextStage(nullptr);
    title->NextStage(nullptr);
    EXPECT_EQ(title->now_stage, 2);
    EXPECT_EQ(title->stageLabel->getString(), "STAGE 2");
}

// ---------------------------------------------------------------- start

TEST_F(ReadySceneTest, StartIsDeadForOneAndAHalfSecondsThenWorksOnce) {
    setStages(4, 4);
    ASSERT_NE(enter(), nullptr);
    title->PreStage(nullptr);  // stage 3 is the one to play
    stepFrames(80);            // the button has flown in by now
    // The button is already in place but start is not enabled, so this press must neither play the
    // sound, set busy nor store stage 3.
    press(title->goButton);
    EXPECT_FALSE(title->busy);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "pre_machine.mp3"), 0u);
    EXPECT_EQ(storedNowStage(), 4);

    // The wait runs up to frame 92 and not for a fixed number, so it does not matter how many
    // frames the press itself took. At 60 frames a second that is just past 1.5 s.
    stepFrames(92 - frame());
    EXPECT_TRUE(title->startEnabled);
    press(title->goButton);
    EXPECT_TRUE(title->busy);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "pre_machine.mp3"), 1u);
    // The stage chosen with the arrow is written only now, when the battle is really going to
    // start.
    EXPECT_EQ(storedNowStage(), 3);
    EXPECT_TRUE(title->isScheduled(ReadyScene::kGameStartKey));
    const std::size_t clicks = audio().count(Kind::PlayEffect, "btn.wav");

    // Once it runs, every button is dead.
    title->Start(nullptr);
    // The handlers are called directly to show that each one checks busy itself. The arrow could
    // otherwise change the stage after it was stored, and a second start would play the sound
    // again.
    title->NextStage(nullptr);
    title->GoToUpgradeScene(nullptr);
    title->GoToYoutube(nullptr);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), clicks);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "pre_machine.mp3"), 1u);
    EXPECT_EQ(title->now_stage, 3);

    // 2.5 s after the press the battle starts sliding in; nothing before.
    stepFrames(148);
    // 148 frames after the press are just short of 2.5 s, which is 150 frames, so no next scene
    // may be waiting yet. Two more frames reach it.
    EXPECT_EQ(eng::Director::instance().getNextScene(), nullptr);
    EXPECT_EQ(title->getChildByTag(0), nullptr) << "the dots have flown off";
    stepFrames(2);
    EXPECT_NE(eng::Director::instance().getNextScene(), nullptr);
}

// ---------------------------------------------------------------- entries and the rating prompt

TEST_F(ReadySceneTest, OnlyTheFifteenthEntryAsksForARating) {
    for (int entry : {14, 15, 16}) {
        SCOPED_TRACE(entry);
        // Opening the screen adds one to the stored count, so 14 is written to make the fifteenth
        // entry. The neighbours 14 and 16 show that the prompt comes at that number alone and not
        // from it onwards.
        ASSERT_TRUE(StoredKeys::write(StoredKeys::kGameCount, entry - 1));
        ASSERT_NE(enter(), nullptr);
        EXPECT_EQ(StoredKeys::read(StoredKeys::kGameCount), entry);
        const bool asks = entry == 15;
        EXPECT_EQ(title->getChildByTag(ReadyScene::kRatingLayerTag) != nullptr, asks);
        EXPECT_EQ(eng::Director::instance().isPaused(), asks);
        // The wait is longer than the 1.5 s start needs. With the prompt open the director is
        // paused, so the delay does not run and start stays off.
        stepFrames(kSettled);
        // Under the prompt the screen waits: start is not live yet.
        EXPECT_EQ(title->startEnabled, !asks);
        eng::Director::instance().resume();
    }
}

TEST_F(ReadySceneTest, AnEntryCountAtItsMostStaysThere) {
    // Adding one to INT_MAX would overflow, so the count has to stop there and the screen must
    // still open.
    ASSERT_TRUE(StoredKeys::write(StoredKeys::kGameCount, INT_MAX));
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(StoredKeys::read(StoredKeys::kGameCount), INT_MAX);
}

TEST_F(ReadySceneTest, UnderTheRatingPromptTheUnseenButtonsTakeNoTouch) {
    setStages(7, 7);
    ASSERT_TRUE(StoredKeys::write(StoredKeys::kGameCount, 14));
    ASSERT_NE(enter(), nullptr);
    const std::size_t clicks = audio().count(Kind::PlayEffect, "btn.wav");
    // At stage 7 the previous arrow is allowed, so only its not being visible yet keeps the touch
    // from changing the stage. The touch must not close the prompt either.
    press(title->prevArrow);  // enabled, but not faded in yet
    EXPECT_EQ(title->now_stage, 7);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), clicks);
    EXPECT_NE(title->getChildByTag(ReadyScene::kRatingLayerTag), nullptr);
}

TEST_F(ReadySceneTest, RatingAnswersCloseThePromptAndTheScreenComesIn) {
    struct Answer {
        const char* name;
        eng::Vec2 at;
        Calls host;
    };
    const float w = 1242, h = 2208;
    // The two answers lie 255 to either side of the middle: no at x 366, yes at x 876, both at y
    // 964. Only yes asks the host to open the market page.
    for (const Answer& a : {Answer{"no", {w / 2 - 255, h / 2 - 140}, {}},
                            Answer{"yes", {w / 2 + 255, h / 2 - 140},
                                   {std::string("goUrlLink(") + DeploymentSettings::kMarketUrl + ")"}}}) {
        SCOPED_TRACE(a.name);
        ASSERT_TRUE(StoredKeys::write(StoredKeys::kGameCount, 14));
        ASSERT_NE(enter(), nullptr);
        // Drops what the host was asked while the screen opened, so the list read after the tap
        // holds the answer's calls alone.
        takeCalls();
        tap(a.at);
        EXPECT_EQ(title->getChildByTag(ReadyScene::kRatingLayerTag), nullptr);
        EXPECT_FALSE(eng::Director::instance().isPaused());
        EXPECT_EQ(takeCalls(), a.host);
        // The 1.5 s before start begin to run only once the answer has resumed the director. 91
        // frames are one more than those 90.
        stepFrames(91);
        EXPECT_TRUE(title->startEnabled);
    }
}

TEST_F(ReadySceneTest, ConsecutiveEntriesSwapTheLinkButtonsAndTheHint) {
    const std::string video = std::string("goUrlLink(") + DeploymentSettings::kVideoChannelUrl + ")";
    const std::string social = std::string("goUrlLink(") + DeploymentSettings::kSocialPageUrl + ")";
    struct Entry {
        const char* left;   // the picture of the inner link button
        const char* right;  // the one at the edge
        const char* hint;
        std::string rightCall;
    };
    // The first entry is odd.
    for (const Entry& e : {Entry{"btn_youtube.png", "btn_fb.png", "how_fb.png", social},
                           Entry{"btn_fb.png", "btn_youtube.png", "how_yt.png", video},
                           Entry{"btn_youtube.png", "btn_fb.png", "how_fb.png", social}}) {
        SCOPED_TRACE(e.hint);
        ASSERT_NE(settled(), nullptr);
        EXPECT_TRUE(buttonShows(title->linkButton1, e.left));
        EXPECT_TRUE(buttonShows(title->linkButton2, e.right));
        EXPECT_EQ(title->linkButton2->getPosition(), eng::Vec2(1242.0f / 2 + 360, 320));
        eng::Node* hint = title->getChildByTag(ReadyScene::kHintTag);
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(pictureIs(hint, e.hint));
        // A scale of 1 shows that the hint has finished growing, not merely that it exists.
        EXPECT_EQ(hint->getScale(), 1.0f);
        takeCalls();
        press(title->linkButton2);
        EXPECT_EQ(takeCalls(), Calls{e.rightCall});
    }
}

// ---------------------------------------------------------------- leaving

TEST_F(ReadySceneTest, MenusStoreTheChosenStageAndLinksDoNot) {
    struct Way {
        const char* name;
        // The button is fetched through a function because each round builds a new screen. A
        // pointer taken before the loop could not refer to the buttons of that screen.
        std::function<eng::MenuItem*(ReadyScene&)> button;
        bool leaves;  // the screen gives way and the stage is stored
        Calls host;   // what the host is asked for
    };
    const std::vector<Way> ways = {
        {"upgrade", [](ReadyScene& t) { return t.upgradeButton; }, true, {}},
        {"collection", [](ReadyScene& t) { return t.collectionButton; }, true, {}},
        {"more games", [](ReadyScene& t) { return t.moreGamesButton; }, false,
         {std::string("goUrlLink(") + DeploymentSettings::kMoreGamesUrl + ")"}},
        {"video channel", [](ReadyScene& t) { return t.linkButton1; }, false,
         {std::string("goUrlLink(") + DeploymentSettings::kVideoChannelUrl + ")"}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Stage and entry count are set again for each way, since the rounds before may have
        // stored stage 4 and have raised the count.
        setStages(6, 6);
        ASSERT_TRUE(StoredKeys::write(StoredKeys::kGameCount, 0));  // an odd entry: the video link inside
        ASSERT_NE(settled(), nullptr);
        press(title->prevArrow);
        press(title->prevArrow);
        takeCalls();
        // The click count is taken after the two arrow presses, which make sounds of their own, so
        // exactly one more may follow.
        const std::size_t clicks = audio().count(Kind::PlayEffect, "btn.wav");
        press(way.button(*title));
        EXPECT_EQ(audio().count(Kind::PlayEffect, "btn.wav"), clicks + 1);
        // Two presses lead from stage 6 to 4. Leaving for another screen stores the 4, while a
        // link only opens a page over the game and the save keeps its 6.
        EXPECT_EQ(storedNowStage(), way.leaves ? 4 : 6);
        EXPECT_EQ(eng::Director::instance().getNextScene() != nullptr, way.leaves);
        EXPECT_EQ(takeCalls(), way.host);
    }
}

TEST_F(ReadySceneTest, TheBackKeyGoesToTheHost) {
    ASSERT_NE(settled(), nullptr);
    takeCalls();
    backKey();
    stepFrames(1);
    // The list is compared as a whole, so the back key must cause this one call and nothing else.
    EXPECT_EQ(takeCalls(), Calls{"onBackKey()"});
}

// ---------------------------------------------------------------- the upgrade badge

TEST_F(ReadySceneTest, TheUpgradeButtonWearsTheBadgeOnlyWhenAnUpgradeIsAffordable) {
    // Only a stored 1 means affordable. The 2 shows that the flag is compared with 1 and not just
    // tested for being nonzero.
    for (int stored : {1, 0, 2}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(StoredKeys::write(StoredKeys::kEnableUpgrade, stored));
        ASSERT_NE(settled(), nullptr);
        // Badges are counted and not merely looked for, so a second one on the same button would
        // fail too.
        int badges = 0;
        for (const eng::Node* child : title->upgradeButton->getChildren())
            if (pictureIs(child, "upgrade_new.png")) {
                ++badges;
                EXPECT_EQ(child->getPosition(), eng::Vec2(300, 220));
                EXPECT_EQ(child->getScale(), 1.0f);
            }
        EXPECT_EQ(badges, stored == 1 ? 1 : 0);
    }
}

TEST_F(ReadySceneTest, TheStoredEffectsSettingSetsTheVolume) {
    struct Row {
        int stored;
        float volume;
    };
    // A stored 1 silences the effects, while 0 and also the unusual 2 leave them at full volume.
    // The screen keeps the stored number as it is in effect_sound.
    for (const Row& row : {Row{1, 0.0f}, Row{0, 1.0f}, Row{2, 1.0f}}) {
        SCOPED_TRACE(row.stored);
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateSound, 0, row.stored));
        // Clearing first makes sure that the volume found below was set by this entry and not in
        // the round before.
        audio().clear();
        ASSERT_NE(enter(), nullptr);
        EXPECT_EQ(title->effect_sound, row.stored);
        const auto* set = audio().last(Kind::SetEffectsVolume);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->value, row.volume);
    }
}

TEST_F(ReadySceneTest, TheFirstEntryOfAProcessTakesTheMark) {
    ASSERT_TRUE(StoredKeys::write(StoredKeys::kFirstStart, 1));
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(StoredKeys::read(StoredKeys::kFirstStart), 0);
    // The second read comes after the store has been loaded again, so the 0 must have been saved
    // and not just changed in memory.
    eng::KeyValueStore::instance().reload();
    EXPECT_EQ(StoredKeys::read(StoredKeys::kFirstStart), 0);
}

}  // namespace
