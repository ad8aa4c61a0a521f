#include "app/AppDelegate.h"

#include "app/GameEvents.h"
#include "app/SplashScene.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "support/TestWorld.h"

namespace {

class AppDelegateTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        eng::FileUtils::instance().setSearchPaths({assets().path()});
    }
    eng::Director& director() { return eng::Director::instance(); }
};

TEST_F(AppDelegateTest, LaunchFixesTheDisplayAndRunsTheBootScene) {
    // Whatever the display was left at, the game is laid out for its own.
    director().setDesignResolution(640, 480);
    director().setAnimationInterval(1.0f / 30.0f);
    director().setKeepScreenOn(false);

    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(director().getDesignResolution(), eng::Size(1242, 2208));
    EXPECT_EQ(director().getVisibleSize(), eng::Size(1242, 2208));
    EXPECT_FLOAT_EQ(director().getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_TRUE(director().isKeepScreenOn());

    // the first scene, entered at once: nothing but the boot layer
    eng::Scene* scene = director().getRunningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->isRunning());
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<SplashScene*>(scene->getChildren()[0]), nullptr);

    // the hand-over to the title, told with the scene that came in and the one that left
    stepSeconds(3.1);
    const GameEvent* change = GameEvents::last(GameEvents::kSceneReplaced);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->in, "ReadyScene");
    EXPECT_EQ(change->out, "SplashScene");
    EXPECT_EQ(GameEvents::count(GameEvents::kSceneReplaced), 1);
}

TEST_F(AppDelegateTest, BackgroundAndForegroundOnlyStopAndStartTheFrames) {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    eng::AudioEngine::instance().playBackgroundMusic("zelbrin_bgm_1.mp3", true);
    stepFrames(30);
    eng::Scene* scene = director().getRunningScene();
    audio().clear();
    log().clear();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director().isAnimating());
    EXPECT_FALSE(director().isPaused());  // the game is not paused, its time just stands still
    stepFrames(100);
    EXPECT_EQ(frame(), 30);
    // The music goes on: the platform decides about sound in the background.
    EXPECT_TRUE(eng::AudioEngine::instance().isBackgroundMusicPlaying());

    app.applicationWillEnterForeground();
    EXPECT_TRUE(director().isAnimating());
    stepFrames(10);
    EXPECT_EQ(frame(), 40);

    EXPECT_TRUE(audio().calls().empty());
    EXPECT_TRUE(log().lines().empty());
    EXPECT_EQ(director().getRunningScene(), scene);
    EXPECT_FALSE(director().isPaused());
}

}  // namespace
