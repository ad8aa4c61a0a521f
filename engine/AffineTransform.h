#pragma once

#include "engine/Rect.h"
#include "engine/Vec2.h"

namespace eng {

// A 2-D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1;  // linear part
    float tx = 0, ty = 0;              // translation

    static constexpr AffineTransform identity() { return {}; }

    // composition: (this then outer) maps a point first by this, then by outer
    constexpr AffineTransform then(const AffineTransform& outer) const {
        return {a * outer.a + b * outer.c,           a * outer.b + b * outer.d,
                c * outer.a + d * outer.c,           c * outer.b + d * outer.d,
                tx * outer.a + ty * outer.c + outer.tx, tx * outer.b + ty * outer.d + outer.ty};
    }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        if (det == 0) return identity();
        float inv = 1.0f / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    // The axis-aligned box around a transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        Vec2 p0 = apply({r.getMinX(), r.getMinY()}), p1 = apply({r.getMaxX(), r.getMinY()});
        Vec2 p2 = apply({r.getMinX(), r.getMaxY()}), p3 = apply({r.getMaxX(), r.getMaxY()});
        float x0 = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
        float x1 = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
        float y0 = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
        float y1 = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace eng
