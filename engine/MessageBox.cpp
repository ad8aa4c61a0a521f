/*
 * Holds the one installed backend and forwards message boxes to it; install() turns null into a
 * log backend, so the slot is never left empty.
 */
#include "engine/MessageBox.h"

#include "engine/LogMessageBox.h"

namespace eng {

namespace {
std::unique_ptr<MessageBoxBackend>& installed() {
    // Made on the first call, so a box can be shown before anything was installed.
    static std::unique_ptr<MessageBoxBackend> backend = std::make_unique<LogMessageBox>();
    return backend;
}
}  // namespace

void MessageBox::show(const std::string& message, const std::string& title) { installed()->show(message, title); }

std::unique_ptr<MessageBoxBackend> MessageBox::install(std::unique_ptr<MessageBoxBackend> backend) {
    if (!backend) backend = std::make_unique<LogMessageBox>();
    // After the swap the parameter holds the former backend, which passes to the caller.
    installed().swap(backend);
    return backend;
}

MessageBoxBackend& MessageBox::backend() { return *installed(); }

}  // namespace eng
