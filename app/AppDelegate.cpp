#include "app/AppDelegate.h"

#include "app/SplashScene.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

void AppDelegate::configureDisplay() {
    eng::Director& director = eng::Director::instance();
    director.setDesignResolution(kDesignWidth, kDesignHeight);
    director.setAnimationInterval(kAnimationInterval);
    // A player watching a pattern unfold may leave the screen untouched for a while; it must not dim.
    director.setKeepScreenOn(true);
}

bool AppDelegate::applicationDidFinishLaunching() {
    configureDisplay();
    if (eng::Scene* boot = SplashScene::createScene()) {
        eng::Director::instance().runWithScene(boot);
    } else {
        ENG_LOG("AppDelegate: the boot scene could not be built; nothing to show");
    }
    return true;
}

// The frame loop stops and so does the game's time: every delay and timer picks up where it
// was when the player comes back.
void AppDelegate::applicationDidEnterBackground() { eng::Director::instance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { eng::Director::instance().startAnimation(); }
