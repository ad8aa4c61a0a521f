#pragma once

#include "engine/ActionInterval.h"
#include "engine/Color3B.h"

namespace eng {

// Changes a node's tint to a colour over the duration, from the colour it starts with.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, Color3B color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    bool init(float duration, Color3B color);

    // running
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;
    TintTo* reverse() const override;  // none: a colour has no opposite

private:
    Color3B end_;    // the tint it ends with
    Color3B start_;  // the tint at the start
};

}  // namespace eng
