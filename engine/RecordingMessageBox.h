#pragma once

#include "engine/MessageBoxBackend.h"

#include <string>
#include <vector>

namespace eng {

// Keeps every box that was shown, in order, for tests and headless reports.
class RecordingMessageBox : public MessageBoxBackend {
public:
    struct Box {
        std::string message;  // the text of the box
        std::string title;    // its caption
        bool operator==(const Box&) const = default;
    };

    void show(const std::string& message, const std::string& title) override { boxes_.push_back({message, title}); }

    // what was shown
    const std::vector<Box>& boxes() const { return boxes_; }
    std::size_t count() const { return boxes_.size(); }
    void clear() { boxes_.clear(); }

private:
    std::vector<Box> boxes_;  // in the order they were shown
};

}  // namespace eng
