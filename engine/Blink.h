#pragma once

#include "engine/ActionInterval.h"

namespace eng {

// Makes a node blink a number of times over the duration: in each blink it is hidden for the
// first half and shown for the second. Its visibility afterwards is what it was before.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool init(float duration, int blinks);

    // running
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override;
    Blink* reverse() const override;  // blinking looks the same backwards

private:
    int blinks_ = 1;            // hide-show cycles over the duration
    bool wasVisible_ = true;    // visibility before the blinking started
};

}  // namespace eng
