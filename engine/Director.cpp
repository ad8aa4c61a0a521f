#include "engine/Director.h"

#include "engine/AutoreleasePool.h"
#include "engine/FrameTime.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/TransitionScene.h"

#include <algorithm>
#include <cmath>

namespace eng {

Director& Director::instance() {
    // Never destroyed: scenes and callbacks may still be let go while the process ends, and
    // they must find their director in one piece.
    static Director* director = new Director();
    return *director;
}

// ---------------------------------------------------------------- scenes

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ENG_LOG("Director: runWithScene without a scene; ignored");
        return;
    }
    if (running_ || next_) {
        ENG_LOG("Director: a scene is already running; replacing it instead");
        replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) transition->setOutScene(nullptr);
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENG_LOG("Director: replaceScene without a scene; ignored");
        return;
    }
    auto* transition = dynamic_cast<TransitionScene*>(scene);
    auto* runningTransition = dynamic_cast<TransitionScene*>(running_);
    bool bringsBackRunning = scene == running_ || (transition && transition->getInScene() == running_);
    if (bringsBackRunning && !(runningTransition && runningTransition->getInScene() == scene)) {
        ENG_LOG("Director: that scene is already running; ignored");
        return;
    }
    scene->retain();
    if (next_) next_->release();  // replaced again within one frame: the later one wins
    next_ = scene;
}

void Director::swapScenes() {
    Scene* next = next_;
    next_ = nullptr;
    Scene* old = running_;
    auto* nextTransition = dynamic_cast<TransitionScene*>(next);
    auto* oldTransition = dynamic_cast<TransitionScene*>(old);
    bool enteredAlready = oldTransition && oldTransition->getInScene() == next;

    if (nextTransition) nextTransition->setOutScene(old);  // it shows the old scene leaving
    if (sceneObserver_ && !enteredAlready) sceneObserver_(next, old);
    running_ = next;
    if (old) {
        if (oldTransition) oldTransition->handOver(next);
        // The outgoing scene of a transition stays live until the slide ends.
        if (!nextTransition || oldTransition) {
            if (old->isRunning()) old->onExit();
            old->cleanup();
        }
    }
    // The old scene goes before the new one enters, so that nothing of it lingers on (unless
    // the pool or a transition still holds it).
    if (old) old->release();
    if (!enteredAlready) next->onEnter();
}

void Director::setOverlay(Node* overlay) {
    if (overlay == overlay_) return;
    if (overlay) overlay->retain();
    Node* old = overlay_;
    overlay_ = overlay;
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    if (overlay_) overlay_->onEnter();
}

// ---------------------------------------------------------------- frame loop

void Director::stepFrame() {
    if (!animating_) return;
    // The scene change belongs between frames: a scene entering now starts its actions and
    // clocks with this frame. Everything started from here on waits for the next one.
    if (next_) swapScenes();
    actionManager_.beginFrame();
    scheduler_.beginFrame();
    eventDispatcher_.dispatchQueued();
    MainThreadQueue::instance().drain();
    if (!paused_) {
        actionManager_.update(1);
        scheduler_.update(kFrameSeconds);
    }
    AutoreleasePool::instance().drain();
    if (renderer_) {
        renderer_->beginFrame();
        if (running_) running_->visit(*renderer_, AffineTransform::identity());
        if (overlay_) overlay_->visit(*renderer_, AffineTransform::identity());
        renderer_->endFrame();
    }
    actionManager_.endFrame();
    scheduler_.endFrame();
    ++totalFrames_;
}

void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

void Director::stopAnimation() {
    animating_ = false;
    if (animationObserver_) animationObserver_(false);
}

void Director::startAnimation() {
    animating_ = true;
    if (animationObserver_) animationObserver_(true);
}

void Director::setAnimationInterval(float seconds) {
    // Game time stays at 60 frames a second whatever the display asks; this is the pace the
    // window loop aims for.
    if (!(seconds > 0.0f)) {
        ENG_LOG("Director: animation interval %f is not a time; kept %f", static_cast<double>(seconds),
                static_cast<double>(animationInterval_));
        return;
    }
    animationInterval_ = seconds;
}

// ---------------------------------------------------------------- display

void Director::setDesignResolution(float width, float height) {
    if (!(width > 0.0f) || !(height > 0.0f)) {
        ENG_LOG("Director: design resolution %f x %f is not a size; kept", static_cast<double>(width),
                static_cast<double>(height));
        return;
    }
    design_ = Size(width, height);
}

Rect Director::viewportFor(int windowWidth, int windowHeight) const {
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    float scale = std::min(static_cast<float>(windowWidth) / design_.width,
                           static_cast<float>(windowHeight) / design_.height);
    float w = design_.width * scale;
    float h = design_.height * scale;
    return {(static_cast<float>(windowWidth) - w) * 0.5f, (static_cast<float>(windowHeight) - h) * 0.5f, w, h};
}

void Director::setWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        ENG_LOG("Director: window size %d x %d is not a size; kept", width, height);
        return;
    }
    windowWidth_ = width;
    windowHeight_ = height;
}

Vec2 Director::windowToDesign(float px, float py) const {
    Rect viewport = viewportFor(windowWidth_, windowHeight_);
    if (viewport.size.width <= 0.0f) return {};
    float scale = viewport.size.width / design_.width;
    return {(px - viewport.origin.x) / scale, design_.height - (py - viewport.origin.y) / scale};
}

// ---------------------------------------------------------------- tests

void Director::reset() {
    setOverlay(nullptr);
    if (next_) {
        Scene* pending = next_;
        next_ = nullptr;
        pending->cleanup();  // it never entered, but may have actions waiting
        pending->release();
    }
    if (running_) {
        Scene* old = running_;
        running_ = nullptr;
        if (auto* transition = dynamic_cast<TransitionScene*>(old)) transition->handOver(nullptr);
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    // What is let go may let go of more; clear until nothing is left.
    for (int round = 0; round < 4; ++round) {
        AutoreleasePool::instance().drain();
        actionManager_.removeAllActions();
        scheduler_.unscheduleAll();
        eventDispatcher_.removeAllEventListeners();
        eventDispatcher_.clearInput();
        MainThreadQueue::instance().clear();
    }
    AutoreleasePool::instance().drain();
    eventDispatcher_.setEnabled(true);
    renderer_ = nullptr;
    sceneObserver_ = nullptr;
    totalFrames_ = 0;
    animationInterval_ = 1.0f / 60.0f;
    design_ = Size(kDesignWidth, kDesignHeight);
    windowWidth_ = static_cast<int>(kDesignWidth);
    windowHeight_ = static_cast<int>(kDesignHeight);
    paused_ = false;
    animating_ = true;
    keepScreenOn_ = false;
}

}  // namespace eng
