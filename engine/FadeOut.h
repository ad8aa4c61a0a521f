#pragma once

#include "engine/FadeTo.h"

namespace eng {

// Makes a node fully transparent over the duration, from the opacity it starts with.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    bool init(float duration);

    // running
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a fade-in
};

}  // namespace eng
