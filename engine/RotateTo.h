#pragma once

#include "engine/ActionInterval.h"

namespace eng {

// Turns a node to an angle (degrees, clockwise) over the duration, the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);

    // running
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override;  // none: an angle has no opposite

private:
    float end_ = 0.0f;    // the angle it ends at, exactly as asked
    float start_ = 0.0f;  // the angle at the start
    float turn_ = 0.0f;   // the shortest turn from start to end, within [-180, 180]
};

}  // namespace eng
