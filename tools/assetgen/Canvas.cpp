/*
 * Turns shape calls into pixels and combines finished canvases. Each shape method works out a
 * bounding box and a distance function and hands both to fill or fillWith, which end in blendPixel
 * for the covered pixels. Painting, clearing and scaling all keep px_ premultiplied, while pixel
 * and rgba8 divide by alpha on the way out. Call order matters, because a shape is laid over
 * whatever earlier calls left.
 */
#include "tools/assetgen/Canvas.h"

namespace assetgen {

// Sizes below 1 become 1, so there is always at least one pixel. The cast comes before the
// multiplication so that the count is worked out in size_t, not int.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      px_(static_cast<std::size_t>(width_) * height_ * 4, 0.f) {}

void Canvas::blendPixel(int x, int y, Color color, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Opacity and coverage multiply into one weight: an alpha of 0.5 at coverage 0.5 gives 0.25,
    // so three quarters of the old pixel stays. Coverage is not clamped here, so callers must pass
    // 0 to 1.
    float a = std::clamp(color.a, 0.f, 1.f) * coverage;
    float* p = &px_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    float keep = 1.f - a;
    p[0] = color.r * a + p[0] * keep;
    p[1] = color.g * a + p[1] * keep;
    p[2] = color.b * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

void Canvas::clear(Color color) {
    // Replaces the pixels instead of blending, so a translucent colour leaves the canvas
    // translucent whatever was there before.
    for (std::size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = color.r * color.a;
        px_[i + 1] = color.g * color.a;
        px_[i + 2] = color.b * color.a;
        px_[i + 3] = color.a;
    }
}

void Canvas::circle(float cx, float cy, float r, Color color) {
    fill(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return shapes::circle(x, y, cx, cy, r); }, color);
}

void Canvas::ring(float cx, float cy, float r, float width, Color color) {
    float e = r + width;
    fill(cx - e, cy - e, cx + e, cy + e, [=](float x, float y) { return shapes::ring(x, y, cx, cy, r, width); },
         color);
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, Color color) {
    fill(cx - rx, cy - ry, cx + rx, cy + ry,
         [=](float x, float y) { return shapes::ellipse(x, y, cx, cy, rx, ry); }, color);
}

void Canvas::roundRect(float x0, float y0, float x1, float y1, float radius, Color color) {
    fill(x0, y0, x1, y1, [=](float x, float y) { return shapes::roundRect(x, y, x0, y0, x1, y1, radius); }, color);
}

void Canvas::polygon(const std::vector<shapes::Pt>& points, Color color) {
    // Fewer than three points enclose nothing, and the return also protects the reads of points[0]
    // below.
    if (points.size() < 3) return;
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const auto& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    fill(x0, y0, x1, y1, [&points](float x, float y) { return shapes::polygon(x, y, points); }, color);
}

void Canvas::line(shapes::Pt a, shapes::Pt b, float width, Color color) {
    float h = width * 0.5f;
    fill(std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h, std::max(a.y, b.y) + h,
         [=](float x, float y) { return shapes::segment(x, y, a, b, width); }, color);
}

void Canvas::radialCircle(float cx, float cy, float r, Color centre, Color edge, float lightX, float lightY) {
    float lx = cx + lightX * r, ly = cy + lightY * r;
    // The farthest the rim can be from the light, so t reaches 1 only at the far side. With r = 10
    // and light (-0.3, -0.4) the offset is 0.5 and reach is 15: the near rim, 5 away, gets t = 1/3
    // and, squared, only 0.11 of the edge colour.
    float reach = r * (1.f + shapes::length(lightX, lightY));
    fillWith(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return shapes::circle(x, y, cx, cy, r); },
             [=](float x, float y) {
                 float t = std::clamp(shapes::length(x - lx, y - ly) / reach, 0.f, 1.f);
                 return centre.mix(edge, t * t);
             });
}

void Canvas::draw(const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < source.width_; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            const float* s = &source.px_[(static_cast<std::size_t>(sy) * source.width_ + sx) * 4];
            float* d = &px_[(static_cast<std::size_t>(dy) * width_ + dx) * 4];
            // The source is already premultiplied, so its channels are added as they are, and
            // alpha follows the same formula as colour.
            float keep = 1.f - s[3];
            for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * keep;
        }
    }
}

void Canvas::drawMask(const Canvas& mask, int x, int y, Color color) {
    for (int sy = 0; sy < mask.height_; ++sy) {
        for (int sx = 0; sx < mask.width_; ++sx) {
            // Only the mask's alpha is read; it acts as coverage, so the alpha of `color` scales
            // it further. blendPixel drops whatever falls outside.
            float a = mask.px_[(static_cast<std::size_t>(sy) * mask.width_ + sx) * 4 + 3];
            if (a > 0.f) blendPixel(x + sx, y + sy, color, a);
        }
    }
}

Canvas Canvas::scaledToFit(int maxWidth, int maxHeight) const {
    // One ratio for both sides keeps the proportions, and the floor of 1 prevents enlarging. 600 ×
    // 300 into 150 × 150 gives a ratio of 4 and a result of 150 × 75.
    float ratio = std::max({static_cast<float>(width_) / maxWidth, static_cast<float>(height_) / maxHeight, 1.f});
    int w = std::max(1, static_cast<int>(std::lround(width_ / ratio)));
    int h = std::max(1, static_cast<int>(std::lround(height_ / ratio)));
    Canvas out(w, h);
    // Rounding up keeps the sample step at one source pixel or less, so none is skipped: a ratio
    // of 2.5 takes 3 × 3 samples, 0.83 apart. Averaging premultiplied values keeps clear pixels
    // from tinting the edges.
    int taps = std::max(1, static_cast<int>(std::ceil(ratio)));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum[4] = {0.f, 0.f, 0.f, 0.f};
            for (int j = 0; j < taps; ++j) {
                int sy = std::min(height_ - 1, static_cast<int>((y + (j + 0.5f) / taps) * ratio));
                for (int i = 0; i < taps; ++i) {
                    int sx = std::min(width_ - 1, static_cast<int>((x + (i + 0.5f) / taps) * ratio));
                    const float* s = &px_[(static_cast<std::size_t>(sy) * width_ + sx) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += s[c];
                }
            }
            float* d = &out.px_[(static_cast<std::size_t>(y) * w + x) * 4];
            for (int c = 0; c < 4; ++c) d[c] = sum[c] / static_cast<float>(taps * taps);
        }
    }
    return out;
}

Color Canvas::pixel(int x, int y) const {
    // There is no bounds check: x and y must lie inside the canvas.
    const float* p = &px_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    if (p[3] <= 0.f) return {0.f, 0.f, 0.f, 0.f};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

std::vector<uint8_t> Canvas::rgba8() const {
    std::vector<uint8_t> out(px_.size());
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (std::size_t i = 0; i < px_.size(); i += 4) {
        float a = px_[i + 3];
        // Testing the rounded alpha also guarantees that the divisions below never meet a zero.
        uint8_t a8 = to8(a);
        if (a8 == 0) {
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;  // fully clear pixels carry no colour
            continue;
        }
        out[i] = to8(px_[i] / a);
        out[i + 1] = to8(px_[i + 1] / a);
        out[i + 2] = to8(px_[i + 2] / a);
        out[i + 3] = a8;
    }
    return out;
}

}  // namespace assetgen
