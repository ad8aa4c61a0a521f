/*
 * A small value type for plane geometry: operators return new values, and only the compound
 * assignments change the vector itself.
 */
#pragma once

#include <cmath>

namespace eng {

// A point or offset in design pixels, origin bottom left, y up.
struct Vec2 {
    float x = 0;  // to the right
    float y = 0;  // upwards

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    // arithmetic
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked; a caller that may have zero tests first, as normalized does.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares both parts exactly, with no tolerance for rounding.
    constexpr bool operator==(const Vec2&) const = default;

    // measures
    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    // Saves the square root; enough for comparing distances, provided the limit is squared too.
    constexpr float distanceSquared(Vec2 o) const { return (*this - o).lengthSquared(); }
    // (0, 1) gives about 1.57; the range is -pi to pi.
    float angle() const { return std::atan2(y, x); }  // radians counter-clockwise from +x
    // (3, 4) has length 5 and becomes (0.6, 0.8). The zero vector stays zero instead of dividing
    // by zero.
    Vec2 normalized() const {
        float len = length();
        return len > 0 ? *this / len : Vec2{};
    }
};

}  // namespace eng
