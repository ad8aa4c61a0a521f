#pragma once

#include "tools/assetgen/Canvas.h"

#include <cstdint>

// Small helpers the painters share: shapes with an inner outline, and repeatable "random"
// numbers for decoration (a hash of two integers, never the OS).
namespace assetgen::draw {

// The shape in `outline`, then the shape shrunk by `width` in `fill`: an outline that stays
// inside the shape's own edge, so shapes keep to the box they were sized for.
template <class Distance>
void outlined(Canvas& c, float x0, float y0, float x1, float y1, Distance d, Color fill, Color outline, float width) {
    c.fill(x0, y0, x1, y1, d, outline);
    c.fill(x0, y0, x1, y1, [&](float x, float y) { return d(x, y) + width; }, fill);
}

// The same with a fill that shades from `top` to `bottom` across the box.
template <class Distance>
void outlinedShaded(Canvas& c, float x0, float y0, float x1, float y1, Distance d, Color top, Color bottom,
                    Color outline, float width) {
    c.fill(x0, y0, x1, y1, d, outline);
    c.fillWith(
        x0, y0, x1, y1, [&](float x, float y) { return d(x, y) + width; },
        [=](float, float y) { return top.mix(bottom, std::clamp((y - y0) / std::max(1.f, y1 - y0), 0.f, 1.f)); });
}

// A value in [0, 1) that depends only on (a, b).
inline float hash01(int a, int b) {
    uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u ^ 0x9e3779b9u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffu) / 16777216.f;
}

}  // namespace assetgen::draw
