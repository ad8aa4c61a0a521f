#pragma once

#include "engine/Action.h"
#include "engine/ActionInterval.h"
#include "engine/RefPtr.h"

namespace eng {

// Runs an action again and again until it is stopped (or its node is cleaned up). An action
// that takes no time runs once per frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);

    // running
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(int64_t frames) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

private:
    RefPtr<ActionInterval> inner_;  // the action repeated
    int64_t elapsed_ = 0;           // frames into the current run
};

}  // namespace eng
