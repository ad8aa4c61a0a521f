#pragma once

#include "engine/MessageBoxBackend.h"

struct SDL_Window;

namespace eng {

// Message boxes as the desktop's own modal dialog over the game window. The game waits while
// the box is up, as it does on a phone. Where no dialog can be shown (no display) the box
// becomes a log line instead.
class SdlMessageBox : public MessageBoxBackend {
public:
    explicit SdlMessageBox(SDL_Window* window) : window_(window) {}

    void show(const std::string& message, const std::string& title) override;

private:
    SDL_Window* window_ = nullptr;  // the parent of the dialog (not owned); may be null
};

}  // namespace eng
