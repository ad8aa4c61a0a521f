#pragma once

#include "engine/ActionInterval.h"
#include "engine/RefPtr.h"

#include <initializer_list>
#include <vector>

namespace eng {

// Runs actions together, all starting at once; it lasts as long as the longest of them.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<ActionInterval*> actions);
    static Spawn* create(const std::vector<ActionInterval*>& actions);
    template <class... Actions>
    static Spawn* create(ActionInterval* first, Actions*... rest) {
        return create(std::vector<ActionInterval*>{first, rest...});
    }
    bool init(const std::vector<ActionInterval*>& actions);  // fails on an empty list or a missing action

    // running
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double frames) override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;  // the reversed parts together, if all have one

private:
    std::vector<RefPtr<ActionInterval>> actions_;  // the parts
    std::vector<char> finished_;                   // per part: ended and stopped
};

}  // namespace eng
