#pragma once

#include "engine/ActionInterval.h"

#include <cstdint>

namespace eng {

// Changes a node's opacity to a value over the duration, from the opacity it starts with.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);

    // running
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override;  // none: a level has no opposite

protected:
    uint8_t end_ = 255;    // the opacity it ends with
    uint8_t start_ = 255;  // the opacity at the start
};

}  // namespace eng
