#pragma once

#include <cstdint>
#include <functional>

union SDL_Event;

namespace eng {

// Turns the desktop's events into what the game knows from a phone: the left mouse button or
// one finger on a touch screen is a single touch in design coordinates, Escape (and the
// keyboard's Back key) is the back key, and a window that is hidden, minimised or loses focus
// sends the application to the background until it is shown or focused again. Input is
// queued on the director's dispatcher and reaches the game with the next frame.
class SdlPlatform {
public:
    static constexpr int kTouchId = 0;  // the one finger the game sees

    struct Callbacks {
        std::function<void()> enterBackground;  // the application leaves the foreground
        std::function<void()> enterForeground;  // and comes back
        std::function<void()> quit;             // the window was closed
    };

    // `windowWidth` x `windowHeight`: the window's size in window coordinates now.
    SdlPlatform(Callbacks callbacks, int windowWidth, int windowHeight);

    // events
    void handle(const SDL_Event& event);
    bool pumpEvents();  // handles everything SDL has queued; false once the window was closed
    bool quitRequested() const { return quit_; }
    bool inBackground() const { return background_; }
    bool touching() const { return pointer_ != Pointer::None; }

private:
    enum class Pointer { None, Mouse, Finger };

    void press(Pointer by, float px, float py);
    void drag(Pointer by, float px, float py);
    void lift(Pointer by, float px, float py);
    void cancelTouch();
    void setBackground(bool background);
    void resize(int width, int height);

    Callbacks callbacks_;
    Pointer pointer_ = Pointer::None;  // what holds the touch down
    int64_t finger_ = 0;               // the SDL finger that holds it, for Pointer::Finger
    float lastX_ = 0, lastY_ = 0;      // where the touch was last, window coordinates
    int windowWidth_ = 1;              // window coordinates, for fingers' 0..1 positions
    int windowHeight_ = 1;
    bool background_ = false;          // the application is in the background
    bool quit_ = false;                // the window was closed
};

}  // namespace eng
