#include "engine/InGameMessageBox.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"

namespace eng {

InGameMessageBox::~InGameMessageBox() {
    if (!panel_) return;
    panel_->setOnClosed(nullptr);
    if (Director::instance().getOverlay() == panel_.get()) Director::instance().setOverlay(nullptr);
}

InGameMessageBox* InGameMessageBox::installed() { return dynamic_cast<InGameMessageBox*>(&MessageBox::backend()); }

void InGameMessageBox::show(const std::string& message, const std::string& title) {
    ENG_LOG("MessageBox [%s]: %s", title.c_str(), message.c_str());
    queue_.push_back({message, title});
    // A box taken away from under us (the director was reset) no longer counts as shown.
    if (panel_ && Director::instance().getOverlay() != panel_.get()) panel_ = nullptr;
    if (!panel_) presentNext();
}

void InGameMessageBox::presentNext() {
    Director& director = Director::instance();
    while (!queue_.empty()) {
        Box box = std::move(queue_.front());
        queue_.pop_front();
        MessageBoxPanel* panel = MessageBoxPanel::create(box.message, box.title, style_, [this] {
            // The next box comes up as this one goes, so no frame's touch slips through.
            RefPtr<MessageBoxPanel> gone = panel_;
            panel_ = nullptr;
            presentNext();
            if (!panel_ && Director::instance().getOverlay() == gone.get()) Director::instance().setOverlay(nullptr);
        });
        if (!panel) continue;  // logged by the panel; the line above tells the box
        panel_ = panel;
        director.setOverlay(panel);
        return;
    }
}

}  // namespace eng
