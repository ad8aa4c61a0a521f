#pragma once

#include "engine/Vec2.h"

namespace eng {

// One finger on the screen, in design coordinates.
class Touch {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // input side
    void begin(int id, Vec2 at) { id_ = id; start_ = previous_ = location_ = at; }
    void moveTo(Vec2 at) { previous_ = location_; location_ = at; }

private:
    int id_ = 0;      // which finger
    Vec2 location_;   // where it is now
    Vec2 previous_;   // where it was at the previous event
    Vec2 start_;      // where it went down
};

}  // namespace eng
