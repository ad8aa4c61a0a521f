#include "app/AppDelegate.h"

#include "app/GameEvents.h"
#include "app/SplashScene.h"
#include "battle/GameScene.h"
#include "engine/AppName.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {

// The game names itself as its library loads: a host or the program may ask the engine for the
// data folder or the preferences before anything of the game has run.
const bool kNamed = (eng::AppName::set(AppDelegate::kApplicationName), true);

}  // namespace

void AppDelegate::configureDisplay() {
    eng::Director& director = eng::Director::instance();
    director.setDesignResolution(kDesignWidth, kDesignHeight);
    director.setAnimationInterval(kAnimationInterval);
    // A player watching a pattern unfold may leave the screen untouched for a while; it must not dim.
    director.setKeepScreenOn(true);
}

bool AppDelegate::applicationDidFinishLaunching() {
    configureDisplay();
    eng::Director::instance().setSceneObserver(GameEvents::recordSceneChange);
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

// A player who comes back to a battle finds it paused, with time to find the ship again before
// the bullets move. A scene still sliding in is no battle yet: it has not started.
void AppDelegate::applicationWillEnterForeground() {
    eng::Director& director = eng::Director::instance();
    director.startAnimation();
    if (director.getNextScene()) return;  // the battle on screen is on its way out
    if (eng::Scene* scene = director.getRunningScene())
        for (eng::Node* child : scene->getChildren())
            if (auto* battle = dynamic_cast<GameScene*>(child)) battle->PauseOnReturn();
}
