/*
 * Drives the in-game message box backend through the static MessageBox calls and simulated input,
 * and checks what is shown, what sounds and what gets through to the screen underneath. The
 * fixture installs the backend and runs a scene whose layer counts touches and key releases, so a
 * counter still at zero shows that an open box took the input. The tests compare the backend's
 * current panel and queue length with the overlay the Director holds.
 */
#include "engine/InGameMessageBox.h"

#include "engine/Director.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Layer.h"
#include "engine/MessageBox.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Scene.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

eng::MessageBoxStyle plainStyle() {
    eng::MessageBoxStyle style;
    style.fontFile = "fonts/Roboto-Regular.ttf";
    style.clickEffect = "click.wav";
    return style;
}

// A screen under the boxes that counts what reaches it.
class InGameMessageBoxTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        eng::MessageBox::install(std::make_unique<eng::InGameMessageBox>(plainStyle()));
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer);
        auto* touches = eng::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](eng::Touch*) {
            ++touchesBelow;
            return true;
        };
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](int) { ++keysBelow; };
        eng::Director& director = eng::Director::instance();
        director.eventDispatcher().addEventListenerWithSceneGraphPriority(touches, layer);
        director.eventDispatcher().addEventListenerWithSceneGraphPriority(keys, layer);
        director.runWithScene(scene);
        stepFrames(1);
    }
    // Dereferences the installed backend, so it must not be called once a test has installed
    // nullptr in its place.
    static eng::InGameMessageBox& boxes() { return *eng::InGameMessageBox::installed(); }
    // Steps a frame after the key, so that callers can check the result straight away.
    void pressBack() {
        backKey();
        stepFrames(1);
    }

    int touchesBelow = 0;
    int keysBelow = 0;
};

TEST_F(InGameMessageBoxTest, BoxesComeOneAfterTheOtherAndNothingUnderThemHearsInput) {
    eng::MessageBox::show("Not Enough Coins", "Not Enough Coins");
    eng::MessageBox::show("Thank you so much!", "Bravo");
    ASSERT_NE(boxes().panel(), nullptr);
    EXPECT_EQ(boxes().panel()->title(), "Not Enough Coins");
    EXPECT_EQ(eng::Director::instance().getOverlay(), boxes().panel());
    // Two boxes were asked for, but the one on display does not count as waiting, which leaves 1.
    EXPECT_EQ(boxes().waiting(), 1u);
    // The text is logged when the box is asked for: this one is still waiting its turn.
    EXPECT_TRUE(log().contains("MessageBox [Bravo]: Thank you so much!"));

    // Beside the button, and a key that is not back: swallowed, the box stays.
    tap({100, 100});
    eng::Director::instance().eventDispatcher().queueKeyReleased(42);
    stepFrames(1);
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_EQ(keysBelow, 0);
    EXPECT_EQ(boxes().panel()->title(), "Not Enough Coins");

    // The back key closes the first without reaching the screen; the second comes up at once.
    pressBack();
    EXPECT_EQ(keysBelow, 0);
    ASSERT_NE(boxes().panel(), nullptr);
    EXPECT_EQ(boxes().panel()->title(), "Bravo");
    EXPECT_EQ(boxes().waiting(), 0u);

    // A finger that slides off OK before it lifts does not press it.
    const eng::Vec2 ok = boxes().panel()->okButtonCentre();
    drag(ok, {ok.x, ok.y + 400}, 3);
    ASSERT_NE(boxes().panel(), nullptr);
    // Zero here also means that closing the first box with the back key played no click.
    EXPECT_EQ(audio().count(Kind::PlayEffect, "click.wav"), 0u);

    tap(ok);
    EXPECT_EQ(boxes().panel(), nullptr);
    EXPECT_EQ(eng::Director::instance().getOverlay(), nullptr);
    EXPECT_EQ(audio().count(Kind::PlayEffect, "click.wav"), 1u);
    EXPECT_EQ(touchesBelow, 0);

    // Closed, the screen hears again.
    tap({100, 100});
    pressBack();
    // Exactly one of each: the input swallowed earlier was dropped, not kept back for the screen
    // until the boxes were gone.
    EXPECT_EQ(touchesBelow, 1);
    EXPECT_EQ(keysBelow, 1);
}

// The panel hangs on the Director as its overlay and not in the scene, so replacing the scene
// leaves it up.
TEST_F(InGameMessageBoxTest, ABoxStaysOverTheNextSceneAndGoesWithItsBackend) {
    eng::MessageBox::show("Get 5000Coin!", "Bravo");
    eng::Director::instance().replaceScene(eng::Scene::create());
    stepFrames(2);
    ASSERT_NE(boxes().panel(), nullptr);
    EXPECT_EQ(eng::Director::instance().getOverlay(), boxes().panel());

    // A backend that is replaced takes its box away.
    eng::MessageBox::install(nullptr);
    EXPECT_EQ(eng::Director::instance().getOverlay(), nullptr);
    // Runs a frame without the backend, in case something still refers to the panel that went with
    // it.
    stepFrames(1);
}

}  // namespace
