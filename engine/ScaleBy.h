#pragma once

#include "engine/ScaleTo.h"

namespace eng {

// Multiplies a node's scale by a factor over the duration.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY);

    // running
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;  // the inverse factor; none for a factor of 0

private:
    float factorX_ = 1.0f;  // what the scale is multiplied by
    float factorY_ = 1.0f;
};

}  // namespace eng
