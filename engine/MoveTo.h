#pragma once

#include "engine/MoveBy.h"

namespace eng {

// Moves a node to a point over the duration, in a straight line from where it starts.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool init(float duration, Vec2 position);

    // running
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override;  // none: a destination has no opposite

protected:
    Vec2 placeAt(float t) const override;

private:
    Vec2 end_;          // where the node ends up, exactly, unless something else moved it too
    Vec2 firstStart_;   // the position at the start, before any shift by others
};

}  // namespace eng
