#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Signed distances, in pixels, from a point to the shapes the pictures are drawn from: negative
// inside, positive outside. The canvas turns a distance into antialiased coverage, so every
// outline comes out smooth at any size without supersampling.
namespace assetgen::shapes {

struct Pt {
    float x = 0.f;
    float y = 0.f;
};

inline float length(float x, float y) { return std::sqrt(x * x + y * y); }

inline float circle(float px, float py, float cx, float cy, float r) { return length(px - cx, py - cy) - r; }

// A ring of the given centre-line radius and stroke width.
inline float ring(float px, float py, float cx, float cy, float r, float width) {
    return std::fabs(circle(px, py, cx, cy, r)) - width * 0.5f;
}

// A rectangle from (x0, y0) to (x1, y1) with corners rounded by `radius`.
inline float roundRect(float px, float py, float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    radius = std::min({radius, hx, hy});
    float qx = std::fabs(px - cx) - hx + radius;
    float qy = std::fabs(py - cy) - hy + radius;
    return length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
}

// An ellipse; close to the true distance near the outline, which is all antialiasing needs.
inline float ellipse(float px, float py, float cx, float cy, float rx, float ry) {
    float x = (px - cx) / rx, y = (py - cy) / ry;
    float k0 = length(x, y);
    float k1 = length(x / rx, y / ry);
    if (k1 < 1e-6f) return -std::min(rx, ry);
    return k0 * (k0 - 1.f) / k1;
}

// A stroke from a to b, round at both ends.
inline float segment(float px, float py, Pt a, Pt b, float width) {
    float bax = b.x - a.x, bay = b.y - a.y;
    float pax = px - a.x, pay = py - a.y;
    float len2 = bax * bax + bay * bay;
    float h = len2 > 0.f ? std::clamp((pax * bax + pay * bay) / len2, 0.f, 1.f) : 0.f;
    return length(pax - bax * h, pay - bay * h) - width * 0.5f;
}

// Any simple polygon, convex or not.
inline float polygon(float px, float py, const std::vector<Pt>& v) {
    float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
    float s = 1.f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        float wx = px - v[i].x, wy = py - v[i].y;
        float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
        float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        bool c1 = py >= v[i].y, c2 = py < v[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// An arc of a ring, from angle a0 to a1 (radians, clockwise from +x on a picture whose y grows
// downwards), with round ends.
inline float arc(float px, float py, float cx, float cy, float r, float width, float a0, float a1) {
    float a = std::atan2(py - cy, px - cx);
    const float tau = 6.2831853f;
    while (a < a0) a += tau;
    while (a > a0 + tau) a -= tau;
    if (a <= a1) return std::fabs(length(px - cx, py - cy) - r) - width * 0.5f;
    Pt e0{cx + r * std::cos(a0), cy + r * std::sin(a0)}, e1{cx + r * std::cos(a1), cy + r * std::sin(a1)};
    return std::min(length(px - e0.x, py - e0.y), length(px - e1.x, py - e1.y)) - width * 0.5f;
}

// A regular polygon (or a star when `inner` is below 1: every other corner pulled in to that
// fraction of the radius), turned by `turn` radians, as its corner points.
inline std::vector<Pt> regular(float cx, float cy, float r, int corners, float turn, float inner = 1.f) {
    std::vector<Pt> pts;
    int n = inner < 1.f ? corners * 2 : corners;
    for (int i = 0; i < n; ++i) {
        float rr = (inner < 1.f && (i % 2) == 1) ? r * inner : r;
        float a = turn + static_cast<float>(i) * 6.2831853f / static_cast<float>(n);
        pts.push_back({cx + rr * std::sin(a), cy - rr * std::cos(a)});
    }
    return pts;
}

}  // namespace assetgen::shapes
