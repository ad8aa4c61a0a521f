/*
 * Wraps one SDL window and its hold on the video subsystem: create starts the subsystem, picks a
 * size for the first display and opens the window, and the destructor undoes both in reverse. The
 * static waits and the error text need no window object.
 */
#include "engine/SdlWindow.h"

#include "engine/Log.h"
#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace eng {

SdlWindow::StartSize SdlWindow::startSizeFor(int usableWidth, int usableHeight) {
    if (usableWidth <= 0 || usableHeight <= 0) return {kStartWidth, kStartHeight};
    // The smaller ratio wins and 1.0 stops it growing: a usable 1920 x 1000 gives 900 / 1104,
    // about 0.815, and so a window of 506 x 900.
    double fit = std::min({1.0, 0.9 * usableWidth / kStartWidth, 0.9 * usableHeight / kStartHeight});
    return {std::max(1, static_cast<int>(std::lround(kStartWidth * fit))),
            std::max(1, static_cast<int>(std::lround(kStartHeight * fit)))};
}

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENG_LOG("SdlWindow: no display: %s", SDL_GetError());
        return nullptr;
    }
    // The first click into the window is already a touch, as a finger on a phone would be.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_Rect usable{0, 0, 0, 0};
    // A failed query leaves zeros, which startSizeFor answers with the full start size.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    StartSize size = startSizeFor(usable.w, usable.h);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                          size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        ENG_LOG("SdlWindow: cannot open a window: %s", SDL_GetError());
        // Each successful start of the subsystem needs its own quit, and no object exists yet
        // whose destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, 120, 200);
    return std::unique_ptr<SdlWindow>(new SdlWindow(window));
}

SdlWindow::~SdlWindow() {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::setIcon(const Texture& picture) {
    const int w = picture.getPixelsWide(), h = picture.getPixelsHigh();
    if (w <= 0 || h <= 0) return false;
    // The texture's pixels are RGBA bytes in memory order, which SDL names ABGR8888 on a
    // little-endian machine and RGBA32 everywhere.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.getPixels().data()), w, h,
                                                              32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        ENG_LOG("SdlWindow: no icon: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window_, surface);  // SDL keeps a copy
    // The surface only borrowed the picture's pixels, so freeing it leaves them alone.
    SDL_FreeSurface(surface);
    return true;
}

std::string SdlWindow::title() const { return SDL_GetWindowTitle(window_); }

unsigned SdlWindow::id() const { return SDL_GetWindowID(window_); }

int SdlWindow::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int SdlWindow::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

// With no event to fill in, SDL leaves the arrived one in its queue for the caller's own polling.
void SdlWindow::waitForEvent(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

// A negative wait would turn into weeks once unsigned, so it becomes zero.
void SdlWindow::sleep(int milliseconds) { SDL_Delay(static_cast<Uint32>(std::max(0, milliseconds))); }

// SDL does not clear this text on success, so it means something only right after a failure.
std::string SdlWindow::lastError() { return SDL_GetError(); }

}  // namespace eng
