/*
 * Keeps one process-wide name in a function-local static, built on first use, so set works even
 * during another file's static initialisation.
 */
#include "engine/AppName.h"

#include "engine/Log.h"

namespace eng {

namespace {

std::string& stored() {
    static std::string name = "app";
    return name;
}

}  // namespace

void AppName::set(const std::string& name) {
    if (name.empty()) {
        ENG_LOG("AppName: an empty name is refused; keeping \"%s\"", stored().c_str());
        return;
    }
    stored() = name;
}

const std::string& AppName::get() { return stored(); }

}  // namespace eng
