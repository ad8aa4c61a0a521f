#pragma once

#include "engine/ActionInterval.h"

namespace eng {

// Scales a node to a size over the duration, from the scale it has when the action starts.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);

    // running
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;  // none: a size has no opposite

protected:
    float endX_ = 1.0f;    // the scale it ends with
    float endY_ = 1.0f;
    float startX_ = 1.0f;  // the scale at the start
    float startY_ = 1.0f;
};

}  // namespace eng
