#pragma once

#include "battle/Field.h"

// What the engine calls at launch and when the application leaves or re-enters the foreground.
// The display settings the game is laid out for are fixed here; the window, its title and the
// GL context belong to the presentation layer, which reads them from the constants below.
class AppDelegate {
public:
    // bits of each part of the GL context the game draws into
    struct GLContextAttributes {
        int red;
        int green;
        int blue;
        int alpha;
        int depth;
        int stencil;  // the clipping nodes cut with it
    };

    static constexpr float kDesignWidth = Field::kWidth;  // portrait, shown whole with borders where
    static constexpr float kDesignHeight = Field::kHeight;  // the screen's shape differs
    static constexpr float kAnimationInterval = 1.0f / 60.0f;  // every per-frame rule assumes 60 a second
    static constexpr bool kShowFrameStatistics = false;        // no frame-rate figures over the game
    static constexpr const char* kWindowTitle = "My Game";    // for a window the platform has not named
    static constexpr GLContextAttributes kGLContextAttributes{8, 8, 8, 8, 24, 8};
    // the game's name to the engine: its data folder, its preferences file's first word, its
    // user agent; given as the library loads
    static constexpr const char* kApplicationName = "zelbrin";

    // lifecycle
    bool applicationDidFinishLaunching();   // display settings, then the boot screen; true
    void applicationDidEnterBackground();   // frames stop (the music goes on)
    void applicationWillEnterForeground();  // frames go on where they stopped; a battle comes back paused

    // display settings shared by every way into the game
    static void configureDisplay();
};
