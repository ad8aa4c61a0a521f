/*
 * Shows a blocking SDL dialog and, if SDL reports failure, logs the title, the message and SDL's
 * reason.
 */
#include "engine/SdlMessageBox.h"

#include "engine/Log.h"

#include <SDL.h>

namespace eng {

void SdlMessageBox::show(const std::string& message, const std::string& title) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), window_) == 0) return;
    ENG_LOG("MessageBox [%s]: %s (no dialog: %s)", title.c_str(), message.c_str(), SDL_GetError());
}

}  // namespace eng
