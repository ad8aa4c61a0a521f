#pragma once

#include "engine/ActionInterval.h"
#include "engine/Vec2.h"

namespace eng {

// Moves a node by an offset over the duration, from wherever it is when the action starts.
// Moves add up: if something else shifts the node meanwhile (another move, the game's own
// per-frame code), this one carries on from the shifted place.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool init(float duration, Vec2 delta);

    // running
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    virtual Vec2 placeAt(float t) const { return start_ + delta_ * t; }

    Vec2 delta_;     // the whole offset
    Vec2 start_;     // the start, shifted along by whatever else moved the node
    Vec2 previous_;  // where this action last put the node
};

}  // namespace eng
