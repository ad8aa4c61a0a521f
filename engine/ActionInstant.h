#pragma once

#include "engine/ActionInterval.h"

namespace eng {

// An action that takes no time: it does its one thing on the frame it is reached (at once when
// run alone, as soon as a sequence's progress passes it otherwise).
class ActionInstant : public ActionInterval {
public:
    // running
    void startWithTarget(Node* target) override;
    void update(float t) final;  // performs the action once per start

protected:
    virtual void execute() = 0;  // the one thing it does

private:
    bool executed_ = false;  // done since the last start
};

}  // namespace eng
