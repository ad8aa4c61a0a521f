#include "desktop/VideoEncoder.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using OpenFilm = VideoEncoder* (*)(int, const std::string*, const VideoEncoder::Settings*, std::string*);

// Loaded once and kept for the rest of the process: films it made may live until the end. The
// name is found as the program's own libraries are (beside the game's library, in the build
// tree or an installation).
// The directories the program's own libraries are searched in (its run path among them), as
// the loader lists them for the program.
std::vector<std::string> programSearchPath() {
    std::vector<std::string> dirs;
    void* program = ::dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size;
    if (!program || ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return dirs;
    auto buffer = std::make_unique<char[]>(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.get());
    *info = size;
    if (::dlinfo(program, RTLD_DI_SERINFO, info) != 0) return dirs;
    for (unsigned i = 0; i < info->dls_cnt; ++i) dirs.emplace_back(info->dls_serpath[i].dls_name);
    return dirs;
}

// A sanitizer's dlopen searches as the sanitizer's own library would, without the program's run
// path: the program's search path is walked as the second try.
void* openModule() {
    if (void* module = ::dlopen(VideoEncoder::kModule, RTLD_NOW | RTLD_LOCAL)) return module;
    for (const std::string& dir : programSearchPath())
        if (void* module = ::dlopen((dir + "/" + VideoEncoder::kModule).c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
    return ::dlopen(VideoEncoder::kModule, RTLD_NOW | RTLD_LOCAL);  // again, for the loader's own reason
}

OpenFilm loadModule(std::string& failure) {
    static std::once_flag once;
    static OpenFilm open = nullptr;
    static std::string reason;
    std::call_once(once, [] {
        void* module = openModule();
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
