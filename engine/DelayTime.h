#pragma once

#include "engine/ActionInterval.h"

namespace eng {

// Does nothing for the duration: the wait in a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration);

    // running
    void update(float) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;  // the same wait
};

}  // namespace eng
