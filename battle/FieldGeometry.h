#pragma once

#include "engine/Size.h"
#include "engine/Vec2.h"

#include <cmath>

// The battle's geometry that its modules share: the one circle test, the edge past which a body
// has left the field, and the angle the player's weapons turn their pictures by.
namespace Field {

// Closer than the two radii together (touching is not enough). Inline, so that the collision
// pass's thousands of tests a frame cost no call.
inline bool isHit(eng::Vec2 a, eng::Vec2 b, float ra, float rb) {
    const float reach = ra + rb;
    return a.distanceSquared(b) < reach * reach;
}

// More than 50 px outside the visible area.
inline bool isOut(eng::Vec2 p, const eng::Size& field) {
    return p.y > field.height + 50 || p.x > field.width + 50 || p.x < -50 || p.y < -50;
}

// The angle in degrees from a to b, clockwise from +x: the turn a weapon's picture is given to
// face its target.
inline double degrees(eng::Vec2 a, eng::Vec2 b) { return std::atan2(a.y - b.y, b.x - a.x) * 180 / 3.1415926535; }

}  // namespace Field
