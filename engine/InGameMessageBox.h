#pragma once

#include "engine/MessageBoxBackend.h"
#include "engine/MessageBoxPanel.h"
#include "engine/MessageBoxStyle.h"
#include "engine/RefPtr.h"

#include <deque>
#include <string>

namespace eng {

// Message boxes drawn by the engine over the running scene, in whatever look the game gives
// them, the same in a window and in a headless run's pictures. The scene under the box goes
// on; it just hears no input until the box is closed. Boxes shown while one is up wait in
// line and come one after the other. Each box is also logged, so a run's log tells them.
class InGameMessageBox : public MessageBoxBackend {
public:
    explicit InGameMessageBox(MessageBoxStyle style) : style_(std::move(style)) {}
    ~InGameMessageBox() override;

    void show(const std::string& message, const std::string& title) override;

    // what is up
    MessageBoxPanel* panel() const { return panel_.get(); }  // the box shown, or null
    std::size_t waiting() const { return queue_.size(); }    // boxes in line behind it
    // The installed backend when it is this kind, or null.
    static InGameMessageBox* installed();

private:
    struct Box {
        std::string message;
        std::string title;
    };
    void presentNext();

    MessageBoxStyle style_;
    std::deque<Box> queue_;          // shown next, in the order they came
    RefPtr<MessageBoxPanel> panel_;  // the box on screen, the director's overlay
};

}  // namespace eng
