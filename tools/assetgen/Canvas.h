#pragma once

#include "tools/assetgen/Color.h"
#include "tools/assetgen/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

// A picture being painted: premultiplied float RGBA, rows from the top down, starting fully
// transparent. Shapes are given as signed-distance functions of the pixel centre, so edges are
// antialiased by their distance and the same inputs always give the same pixels.
class Canvas {
public:
    Canvas(int width, int height);

    // size
    int width() const { return width_; }
    int height() const { return height_; }

    // painting: every shape is composited over what is there, weighted by its coverage
    template <class Distance>
    void fill(float x0, float y0, float x1, float y1, Distance distance, Color color) {
        fillWith(x0, y0, x1, y1, distance, [color](float, float) { return color; });
    }
    template <class Distance, class PaintAt>
    void fillWith(float x0, float y0, float x1, float y1, Distance distance, PaintAt paintAt) {
        int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
        int ix1 = std::min(width_, static_cast<int>(std::ceil(x1)) + 1);
        int iy1 = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
        for (int y = iy0; y < iy1; ++y) {
            for (int x = ix0; x < ix1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                float coverage = std::clamp(0.5f - distance(px, py), 0.f, 1.f);
                if (coverage > 0.f) blendPixel(x, y, paintAt(px, py), coverage);
            }
        }
    }
    // Takes away what lies inside the shape (a hole), weighted by coverage.
    template <class Distance>
    void erase(float x0, float y0, float x1, float y1, Distance distance) {
        int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
        int ix1 = std::min(width_, static_cast<int>(std::ceil(x1)) + 1);
        int iy1 = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
        for (int y = iy0; y < iy1; ++y) {
            for (int x = ix0; x < ix1; ++x) {
                float coverage = std::clamp(0.5f - distance(x + 0.5f, y + 0.5f), 0.f, 1.f);
                float* p = &px_[(static_cast<std::size_t>(y) * width_ + x) * 4];
                for (int c = 0; c < 4; ++c) p[c] *= 1.f - coverage;
            }
        }
    }
    void blendPixel(int x, int y, Color color, float coverage);
    void clear(Color color);

    // shapes
    void circle(float cx, float cy, float r, Color color);
    void ring(float cx, float cy, float r, float width, Color color);
    void ellipse(float cx, float cy, float rx, float ry, Color color);
    void roundRect(float x0, float y0, float x1, float y1, float radius, Color color);
    void polygon(const std::vector<shapes::Pt>& points, Color color);
    void line(shapes::Pt a, shapes::Pt b, float width, Color color);
    // A disc shading from `centre` to `edge` at its rim; the light's spot may sit off the middle,
    // by fractions of the radius (a highlight up and to the left reads as a lit ball).
    void radialCircle(float cx, float cy, float r, Color centre, Color edge, float lightX = 0.f, float lightY = 0.f);

    // other canvases
    void draw(const Canvas& source, int x, int y);                // source-over at (x, y)
    void drawMask(const Canvas& mask, int x, int y, Color color);  // the mask's alpha in one colour
    Canvas scaledToFit(int maxWidth, int maxHeight) const;        // area-averaged, never enlarged

    // reading
    Color pixel(int x, int y) const;  // straight colour
    std::vector<uint8_t> rgba8() const;

private:
    int width_;              // pixels across
    int height_;             // pixels down
    std::vector<float> px_;  // premultiplied RGBA, four floats a pixel
};

}  // namespace assetgen
