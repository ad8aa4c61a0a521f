#include "desktop/VideoEncoder.h"

#include <dlfcn.h>

#include <mutex>

namespace {

using OpenFilm = VideoEncoder* (*)(int, const std::string*, const VideoEncoder::Settings*, std::string*);

// Loaded once and kept for the rest of the process: films it made may live until the end. The
// name is found as the program's own libraries are (beside the game's library, in the build
// tree or an installation).
OpenFilm loadModule(std::string& failure) {
    static std::once_flag once;
    static OpenFilm open = nullptr;
    static std::string reason;
    std::call_once(once, [] {
        void* module = ::dlopen(VideoEncoder::kModule, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            reason = std::string("the film module cannot be loaded: ") + (why ? why : VideoEncoder::kModule);
            return;
        }
        open = reinterpret_cast<OpenFilm>(::dlsym(module, "zelbrin_open_film"));
        if (!open) reason = std::string("the film module ") + VideoEncoder::kModule + " has no film encoder";
    });
    failure = reason;
    return open;
}

}  // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::open(int fd, const std::string& name, const Settings& settings,
                                                 std::string& error) {
    std::string failure;
    OpenFilm openFilm = loadModule(failure);
    if (!openFilm) {
        error = failure;
        return nullptr;
    }
    return std::unique_ptr<VideoEncoder>(openFilm(fd, &name, &settings, &error));
}
