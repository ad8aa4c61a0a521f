#pragma once

#include "engine/ActionInterval.h"

namespace eng {

// Turns a node by an angle (degrees, clockwise; negative turns anticlockwise) over the duration.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);

    // running
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    float turn_ = 0.0f;   // the whole turn
    float start_ = 0.0f;  // the angle at the start
};

}  // namespace eng
