#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

class Texture;

// The game's desktop window: portrait, resizable, sized to fit the screen at start. The design
// area is letterboxed into whatever size the player gives it.
class SdlWindow {
public:
    static constexpr int kStartWidth = 621;    // half the design width
    static constexpr int kStartHeight = 1104;  // half the design height

    // creation: null (and a log line) when there is no display
    static std::unique_ptr<SdlWindow> create(const std::string& title);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The start size: the half-design size, shrunk keeping its shape until it fits nine tenths
    // of the usable screen. A screen that reports no size gets the half-design size.
    struct StartSize {
        int width;
        int height;
    };
    static StartSize startSizeFor(int usableWidth, int usableHeight);

    // The picture the desktop shows for the window (title bar, task switcher); false when the
    // platform would not take it.
    bool setIcon(const Texture& picture);

    // queries
    SDL_Window* sdlWindow() const { return window_; }
    std::string title() const;
    unsigned id() const;
    int width() const;   // window coordinates, as mouse events give them
    int height() const;

    // the window loop's waits and failures, so that the program itself never calls SDL
    static void waitForEvent(int milliseconds);  // returns early when an event arrives
    static void sleep(int milliseconds);
    static std::string lastError();              // what SDL last said went wrong

private:
    explicit SdlWindow(SDL_Window* window) : window_(window) {}

    SDL_Window* window_ = nullptr;  // owned
};

}  // namespace eng
