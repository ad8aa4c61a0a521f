#pragma once

#include "engine/TransitionScene.h"

namespace eng {

// The incoming scene slides in from the right while the outgoing one leaves to the left.
class TransitionSlideInRight : public TransitionScene {
public:
    static TransitionSlideInRight* create(float duration, Scene* incoming);

protected:
    Vec2 entryOffset() const override;
};

}  // namespace eng
