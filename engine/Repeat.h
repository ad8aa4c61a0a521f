#pragma once

#include "engine/ActionInterval.h"
#include "engine/RefPtr.h"

namespace eng {

// Runs an action a number of times in a row, restarting it from the node's state each time.
class Repeat : public ActionInterval {
public:
    static Repeat* create(ActionInterval* action, unsigned times);
    bool init(ActionInterval* action, unsigned times);

    // running
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double frames) override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

private:
    RefPtr<ActionInterval> inner_;  // the action repeated
    unsigned times_ = 1;            // runs in all
    unsigned done_ = 0;             // runs finished since the start
};

}  // namespace eng
