/*
 * Turns SDL events into the single touch, back key, background changes and quit signal that the
 * game understands. pumpEvents() drains SDL's queue into handle(), where mouse and finger both
 * feed press(), drag(), lift() and cancelTouch(). These share pointer_, which records who holds
 * the one touch: the first to press gets it, and only the holder can move or lift it. Touches and
 * keys are queued on the Director's dispatcher, while the callbacks run at once, inside the pump.
 */
#include "engine/SdlPlatform.h"

#include "engine/Director.h"
#include "engine/EventListenerKeyboard.h"

#include <SDL.h>

namespace eng {

SdlPlatform::SdlPlatform(Callbacks callbacks, int windowWidth, int windowHeight)
    : callbacks_(std::move(callbacks)) {
    resize(windowWidth, windowHeight);
}

// ---------------------------------------------------------------- events

bool SdlPlatform::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    // Events that follow a quit in the queue are still handled before this reports it.
    return !quit_;
}

void SdlPlatform::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // A finger on a touch screen comes as finger events too; its mouse copy is left out.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        press(Pointer::Mouse, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        drag(Pointer::Mouse, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        lift(Pointer::Mouse, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        break;
    case SDL_FINGERDOWN:
        // The test must come before finger_ is overwritten; the one in press() would be too late
        // to keep the id of the finger that holds the touch.
        if (pointer_ != Pointer::None) break;  // one finger at a time, as the game expects
        finger_ = event.tfinger.fingerId;
        // SDL gives finger positions as fractions of the window but mouse positions in window
        // units: an x of 0.25 in a window 800 wide becomes 200.
        press(Pointer::Finger, event.tfinger.x * static_cast<float>(windowWidth_),
              event.tfinger.y * static_cast<float>(windowHeight_));
        break;
    case SDL_FINGERMOTION:
        // A finger whose touch was cancelled still matches here, but drag() drops it because
        // pointer_ is None by then.
        if (event.tfinger.fingerId != finger_) break;
        drag(Pointer::Finger, event.tfinger.x * static_cast<float>(windowWidth_),
             event.tfinger.y * static_cast<float>(windowHeight_));
        break;
    case SDL_FINGERUP:
        if (event.tfinger.fingerId != finger_) break;
        lift(Pointer::Finger, event.tfinger.x * static_cast<float>(windowWidth_),
             event.tfinger.y * static_cast<float>(windowHeight_));
        break;
    case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
            Director::instance().eventDispatcher().queueKeyReleased(static_cast<int>(KeyCode::Back));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            resize(event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            // The pointer left mid-drag: the game hears the touch cancelled, as when a
            // phone's system takes the finger over.
            if (pointer_ == Pointer::Mouse) cancelTouch();
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The release may never reach a window that lost the focus, so the touch ends now,
            // before the background callback runs. One switch away can bring several of these
            // events; setBackground() acts on the first and ignores the repeats.
            cancelTouch();
            setBackground(true);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            setBackground(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            if (callbacks_.quit) callbacks_.quit();
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        // SDL sends this event after its last window is closed as well, so the check keeps the
        // quit callback from running a second time.
        if (!quit_) {
            quit_ = true;
            if (callbacks_.quit) callbacks_.quit();
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- the touch

void SdlPlatform::press(Pointer by, float px, float py) {
    if (pointer_ != Pointer::None) return;
    pointer_ = by;
    lastX_ = px;
    lastY_ = py;
    Director& director = Director::instance();
    director.eventDispatcher().queueTouchBegan(kTouchId, director.windowToDesign(px, py));
}

void SdlPlatform::drag(Pointer by, float px, float py) {
    if (pointer_ != by) return;  // a mouse that hovers without its button is no finger
    // Positions run from 0 up to but not including the size: in a window 800 wide, 799 is inside
    // and 800 is out.
    if (px < 0 || py < 0 || px >= static_cast<float>(windowWidth_) || py >= static_cast<float>(windowHeight_)) {
        // Dragged out of the window (SDL may keep reporting a held button out there): the
        // finger has left the screen.
        cancelTouch();
        return;
    }
    lastX_ = px;
    lastY_ = py;
    Director& director = Director::instance();
    director.eventDispatcher().queueTouchMoved(kTouchId, director.windowToDesign(px, py));
}

void SdlPlatform::lift(Pointer by, float px, float py) {
    // A release after cancelTouch() finds pointer_ at None and is dropped, so the game hears
    // either an end or a cancellation for a touch, not both.
    if (pointer_ != by) return;
    pointer_ = Pointer::None;
    Director& director = Director::instance();
    director.eventDispatcher().queueTouchEnded(kTouchId, director.windowToDesign(px, py));
}

void SdlPlatform::cancelTouch() {
    if (pointer_ == Pointer::None) return;
    pointer_ = Pointer::None;
    Director& director = Director::instance();
    // The cause may carry no position, as with a lost focus, or one outside the window, so the
    // last recorded position is sent.
    director.eventDispatcher().queueTouchCancelled(kTouchId, director.windowToDesign(lastX_, lastY_));
}

// ---------------------------------------------------------------- the window

void SdlPlatform::setBackground(bool background) {
    // Only a real change reaches the callbacks, so the game does not enter the same state twice in
    // a row.
    if (background == background_) return;
    background_ = background;
    const auto& callback = background ? callbacks_.enterBackground : callbacks_.enterForeground;
    if (callback) callback();
}

void SdlPlatform::resize(int width, int height) {
    // An empty size is ignored and the last usable one stays, since finger positions are scaled by
    // it.
    if (width <= 0 || height <= 0) return;
    windowWidth_ = width;
    windowHeight_ = height;
    Director::instance().setWindowSize(width, height);
}

}  // namespace eng
