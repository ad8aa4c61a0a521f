#pragma once

#include "engine/ActionInterval.h"

namespace eng {

// Spins a flat picture about the vertical axis, the way a tossed coin turns: the picture
// narrows to an edge, comes back mirrored, narrows again and faces front after a full turn.
// The x scale follows the cosine of the angle turned so far.
class TurnAroundY : public ActionInterval {
public:
    static TurnAroundY* create(float duration, float degrees = 360.0f);
    bool init(float duration, float degrees);

    // running
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TurnAroundY* clone() const override;
    TurnAroundY* reverse() const override;

private:
    float degrees_ = 360.0f;  // the whole turn
    float startX_ = 1.0f;     // the x scale when facing front
};

}  // namespace eng
