#pragma once

#include "engine/ActionInterval.h"
#include "engine/RefPtr.h"

#include <initializer_list>
#include <vector>

namespace eng {

// Runs actions one after another. Each starts the frame its predecessor ends; actions that take
// no time run on the frame the sequence reaches them, so {wait 1 s, call A, call B} calls both
// on the 60th frame.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<ActionInterval*> actions);
    static Sequence* create(const std::vector<ActionInterval*>& actions);
    template <class... Actions>
    static Sequence* create(ActionInterval* first, Actions*... rest) {
        return create(std::vector<ActionInterval*>{first, rest...});
    }
    bool init(const std::vector<ActionInterval*>& actions);  // fails on an empty list or a missing action

    // running
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double frames) override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;  // the reversed parts in reverse order, if all have one

private:
    std::vector<RefPtr<ActionInterval>> actions_;  // the parts, in order
    std::vector<int64_t> starts_;                  // frame at which each part starts
    std::size_t current_ = 0;                      // the part running now (size: all done)
    bool currentStarted_ = false;                  // the current part has been started
    bool currentIsWait_ = false;                   // ... and is a wait, skipped until it ends
    double currentEnd_ = 0;                        // frame at which the current part ends
};

}  // namespace eng
