#pragma once

#include "engine/FadeTo.h"

namespace eng {

// Makes a node fully opaque over the duration, from the opacity it starts with.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    bool init(float duration);

    // running
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a fade-out
};

}  // namespace eng
