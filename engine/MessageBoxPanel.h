#pragma once

#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Label.h"
#include "engine/MessageBoxStyle.h"
#include "engine/Node.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"

#include <functional>
#include <string>

namespace eng {

class Touch;

// One message box drawn inside the game: a veil over the whole design area, a rounded panel
// in the middle with the title, the text (wrapped to the panel) and an OK button. While it is
// in the running tree it takes every touch and every key before anything under it: a tap on OK
// or the back key closes it; everything else is swallowed.
class MessageBoxPanel : public Node {
public:
    static constexpr int kInputPriority = -1000000;  // before every other listener

    static MessageBoxPanel* create(const std::string& message, const std::string& title, const MessageBoxStyle& style,
                                   std::function<void()> closed);
    bool init(const std::string& message, const std::string& title, const MessageBoxStyle& style,
              std::function<void()> closed);

    // what it shows
    const std::string& message() const { return message_; }
    const std::string& title() const { return title_; }
    Vec2 okButtonCentre() const;  // design pixels, for a finger that wants to press it
    bool isClosed() const { return closed_; }

    // closing: as OK does (with the click when `pressed`); the second time does nothing
    void close(bool pressed);
    void setOnClosed(std::function<void()> closed) { whenClosed_ = std::move(closed); }

    void onEnter() override;
    void onExit() override;

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);
    bool onButton(Vec2 designPoint) const;
    void showPressed(bool pressed);

    std::string message_;                   // as asked for
    std::string title_;
    MessageBoxStyle style_;                 // how it looks
    std::function<void()> whenClosed_;      // told once, after the box is closed
    RefPtr<Sprite> button_;                 // the OK button's face
    RefPtr<Texture> buttonUp_;              // its picture, and the one while held
    RefPtr<Texture> buttonDown_;
    RefPtr<EventListenerTouchOneByOne> touches_;  // registered while the box is up
    RefPtr<EventListenerKeyboard> keys_;
    bool pressing_ = false;                 // a touch that began on OK is down
    bool closed_ = false;
};

}  // namespace eng
