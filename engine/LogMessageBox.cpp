/*
 * Writes a message box as one log line, its title in brackets, and waits for no answer.
 */
#include "engine/LogMessageBox.h"

#include "engine/Log.h"

namespace eng {

void LogMessageBox::show(const std::string& message, const std::string& title) {
    ENG_LOG("MessageBox [%s]: %s", title.c_str(), message.c_str());
}

}  // namespace eng
