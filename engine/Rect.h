/*
 * Stores one corner and a size and works out the other edges on demand, so changing origin moves
 * the whole rectangle. Both tests count the edges as inside. Sizes are expected not to be
 * negative: with a negative width getMaxX() falls below getMinX() and containsPoint() rejects
 * every point.
 */
#pragma once

#include "engine/Size.h"
#include "engine/Vec2.h"

#include <algorithm>

namespace eng {

// An axis-aligned rectangle: its bottom-left corner and its size.
struct Rect {
    Vec2 origin;  // bottom-left corner
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    // edges
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }

    // tests
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles that only touch do intersect: spans 0 to 10 and 10 to 20 pass, since 10 < 10 is
    // false.
    constexpr bool intersectsRect(const Rect& o) const {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    // The smallest rectangle holding both.
    Rect unionWith(const Rect& o) const {
        // For example, {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0, 30, 15}. A zero-sized
        // rectangle still stretches the result to its origin.
        float x0 = std::min(getMinX(), o.getMinX()), y0 = std::min(getMinY(), o.getMinY());
        float x1 = std::max(getMaxX(), o.getMaxX()), y1 = std::max(getMaxY(), o.getMaxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace eng
