#pragma once

#include "engine/Layer.h"
#include "engine/Size.h"

namespace eng {
class Scene;
}

// The boot screen. While its picture is shown it gets everything ready that the later screens
// take for granted: the game-services sign-in, the promotion client, the pictures and music of
// the menus and the battle, the save file and its default rows, and the title screen's
// first-entry mark. Then, three seconds later, it gives way to the title screen.
class SplashScene : public eng::Layer {
public:
    eng::Size visibleSize;  // the screen area every position is laid out in, read at boot

    static constexpr float kSplashSeconds = 3.0f;           // how long the splash stays before the title
    static constexpr float kReconnectDelay = 1.0f;          // the sign-in waits for the first screen to settle
    static constexpr const char* kReconnectKey = "reconnect";
    static constexpr const char* kSplashPicture = "splashscene.png";
    static constexpr int kSplashZOrder = 1;

    // building
    static eng::Scene* createScene();  // a scene holding one boot layer
    static SplashScene* create();
    bool init() override;  // runs the whole boot; false only when the layer itself cannot be made

    // the save file
    static void CreateDB();  // tables and default rows where missing; failures are logged and the boot goes on

    // hand-over
    void next();  // the title screen takes over at once, without a transition

private:
    void preloadPictures();  // so the first battle and menus do not stutter decoding them
    static void preloadMusic();
};
