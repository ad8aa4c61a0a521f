#pragma once

#include "engine/MessageBoxBackend.h"

namespace eng {

// Message boxes where there is no window: each box becomes one log line.
class LogMessageBox : public MessageBoxBackend {
public:
    void show(const std::string& message, const std::string& title) override;
};

}  // namespace eng
