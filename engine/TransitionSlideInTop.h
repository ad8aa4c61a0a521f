#pragma once

#include "engine/TransitionScene.h"

namespace eng {

// The incoming scene drops in from above while the outgoing one falls away below.
class TransitionSlideInTop : public TransitionScene {
public:
    static TransitionSlideInTop* create(float duration, Scene* incoming);

protected:
    Vec2 entryOffset() const override;
};

}  // namespace eng
