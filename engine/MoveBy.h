#pragma once

#include "engine/ActionInterval.h"
#include "engine/Vec2.h"

namespace eng {

// Moves a node by an offset over the duration, from wherever it is when the action starts.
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
    Vec2 delta_;  // the whole offset
    Vec2 start_;  // the node's position at the start
};

}  // namespace eng
