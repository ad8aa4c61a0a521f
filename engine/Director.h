#pragma once

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Rect.h"
#include "engine/Scheduler.h"
#include "engine/Size.h"
#include "engine/Vec2.h"

#include <cstdint>
#include <functional>

namespace eng {

class Node;
class Renderer;
class Scene;

// The one director of the process: it owns the clocks and the input dispatcher, runs one scene
// at a time and steps the game a frame at a time. A frame is exactly 1/60 s of game time.
class Director {
public:
    static constexpr float kDesignWidth = 1242.0f;
    static constexpr float kDesignHeight = 2208.0f;

    static Director& instance();

    // clocks and input
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actionManager_; }
    EventDispatcher& eventDispatcher() { return eventDispatcher_; }

    // scenes: a replacement takes effect at the start of the next frame, so a menu callback may
    // replace the scene it belongs to
    void runWithScene(Scene* scene);   // the first scene, entered at once
    void replaceScene(Scene* scene);   // the old one exits, is cleaned up and let go
    Scene* getRunningScene() const { return running_; }
    Scene* getNextScene() const { return next_; }
    // A node drawn over whatever scene runs, through scene changes, until it is taken away
    // (a dialog); null: none. It enters as it is set and exits as it goes.
    void setOverlay(Node* overlay);
    Node* getOverlay() const { return overlay_; }

    // frame loop
    void stepFrame();            // one frame; does nothing while the animation is stopped
    int64_t getTotalFrames() const { return totalFrames_; }
    void pause();                // freezes actions and timed callbacks; input still arrives
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation();        // the app went to the background: frames do nothing
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // Hears every stop (false) and start (true) of the animation, as the application leaves
    // and rejoins the foreground; it only watches (a recorder of a run's inputs). Null: nobody.
    void setAnimationObserver(std::function<void(bool animating)> observer) {
        animationObserver_ = std::move(observer);
    }
    // Hears every change of the running scene as it happens between frames: the scene that
    // came in (a transition, while one slides it in) and the one that left (null at the first).
    // A transition handing over to its own scene is no change. Null: nobody.
    void setSceneObserver(std::function<void(Scene* in, Scene* out)> observer) { sceneObserver_ = std::move(observer); }
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const { return animationInterval_; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }  // null: nothing is drawn
    Renderer* getRenderer() const { return renderer_; }

    // display: the whole design area is shown, letterboxed to the window's aspect
    void setDesignResolution(float width, float height);
    Size getDesignResolution() const { return design_; }
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {}; }
    Rect viewportFor(int windowWidth, int windowHeight) const;  // window pixels, origin top left
    void setWindowSize(int width, int height);
    // A window pixel (origin top left, y down) in design coordinates (origin bottom left, y up),
    // for the window size last set.
    Vec2 windowToDesign(float px, float py) const;
    void setKeepScreenOn(bool on) { keepScreenOn_ = on; }
    bool isKeepScreenOn() const { return keepScreenOn_; }

    // tests: ends every scene, clears the clocks, listeners, queued input and posted work, and
    // restores the defaults
    void reset();

private:
    Director() = default;
    void swapScenes();  // puts the pending scene on

    Scheduler scheduler_;            // timed callbacks of every node
    ActionManager actionManager_;    // running actions of every node
    EventDispatcher eventDispatcher_;  // touches and keys
    Scene* running_ = nullptr;       // retained: what is on screen
    Scene* next_ = nullptr;          // retained: takes over at the start of the next frame
    Node* overlay_ = nullptr;        // retained: drawn over the running scene
    Renderer* renderer_ = nullptr;   // where frames are drawn (not owned)
    int64_t totalFrames_ = 0;        // frames stepped since start (or reset)
    std::function<void(bool)> animationObserver_;  // watches the stops and starts
    std::function<void(Scene*, Scene*)> sceneObserver_;  // watches the scene changes
    float animationInterval_ = 1.0f / 60.0f;
    Size design_{kDesignWidth, kDesignHeight};
    int windowWidth_ = static_cast<int>(kDesignWidth);
    int windowHeight_ = static_cast<int>(kDesignHeight);
    bool paused_ = false;
    bool animating_ = true;
    bool keepScreenOn_ = false;
};

}  // namespace eng
