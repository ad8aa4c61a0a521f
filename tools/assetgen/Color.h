#pragma once

#include <algorithm>
#include <cstdint>

namespace assetgen {

// A straight (not premultiplied) colour with channels in 0..1. The pack's pictures are painted
// in these and stored as 8-bit RGBA.
struct Color {
    float r = 0.f;  // red
    float g = 0.f;  // green
    float b = 0.f;  // blue
    float a = 1.f;  // opacity

    static Color rgb(int red, int green, int blue, float alpha = 1.f) {
        return {red / 255.f, green / 255.f, blue / 255.f, alpha};
    }
    static Color grey(int level, float alpha = 1.f) { return rgb(level, level, level, alpha); }
    static Color white(float alpha = 1.f) { return {1.f, 1.f, 1.f, alpha}; }
    static Color black(float alpha = 1.f) { return {0.f, 0.f, 0.f, alpha}; }

    // The colour moved a fraction t of the way to `other` (opacity included).
    Color mix(Color other, float t) const {
        return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
    }
    // Darker (factor below 1) or lighter towards white (factor above 1), opacity kept.
    Color shade(float factor) const {
        if (factor <= 1.f) return {r * factor, g * factor, b * factor, a};
        float t = std::min(factor - 1.f, 1.f);
        return {r + (1.f - r) * t, g + (1.f - g) * t, b + (1.f - b) * t, a};
    }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

}  // namespace assetgen
