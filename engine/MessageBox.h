#pragma once

#include "engine/MessageBoxBackend.h"

#include <memory>
#include <string>

namespace eng {

// The game's modal message box ("Not Enough Coins", "Bravo"). Shown through the installed
// backend; until one is installed the box is written to the log.
class MessageBox {
public:
    static void show(const std::string& message, const std::string& title);

    // backend
    // null: the log again; returns the one it replaces
    static std::unique_ptr<MessageBoxBackend> install(std::unique_ptr<MessageBoxBackend> backend);
    static MessageBoxBackend& backend();

private:
    MessageBox() = delete;
};

}  // namespace eng
