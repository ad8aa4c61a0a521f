/*
 * Holds a colour as four separate bytes that start as opaque white; it can be built from a Color3B
 * plus an alpha, and rgb() gives that colour back without the alpha.
 */
#pragma once

#include "engine/Color3B.h"

#include <cstdint>

namespace eng {

// An RGB colour with alpha, 0..255 per channel.
struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr Color3B rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Color4B&) const = default;
};

}  // namespace eng
