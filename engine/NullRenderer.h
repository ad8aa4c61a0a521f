#pragma once

#include "engine/Renderer.h"

#include <cstdint>

namespace eng {

// Draws nothing and only counts what it was asked to draw: for headless runs, tests and
// benchmarks that want the scene graph walked without paying for pixels. Nodes whose drawing
// has no other effect may skip their visit here (showsNothing) and are not counted.
class NullRenderer : public Renderer {
public:
    struct Counts {
        uint64_t frames = 0;        // completed beginFrame/endFrame pairs
        uint64_t quads = 0;         // textured quads
        uint64_t solidRects = 0;    // filled rectangles
        uint64_t clipRects = 0;     // clip rectangles pushed
        uint64_t stencils = 0;      // stencil brackets opened
        int clipDepth = 0;          // clip rectangles pushed and not yet popped
        int stencilDepth = 0;       // stencil brackets opened and not yet closed
    };

    const Counts& counts() const { return counts_; }
    void resetCounts() { counts_ = {}; }

    // frame
    void beginFrame() override {}
    void endFrame() override { ++counts_.frames; }
    bool showsNothing() const override { return true; }

    // drawing
    void drawTexturedQuad(const TexturedQuad&) override { ++counts_.quads; }
    void drawSolidRect(const AffineTransform&, Size, Color4B) override { ++counts_.solidRects; }

    // clipping
    void pushClipRect(const Rect&) override {
        ++counts_.clipRects;
        ++counts_.clipDepth;
    }
    void popClipRect() override { --counts_.clipDepth; }
    void beginStencil(float) override {
        ++counts_.stencils;
        ++counts_.stencilDepth;
    }
    void beginStencilContent() override {}
    void endStencil() override { --counts_.stencilDepth; }

private:
    Counts counts_;  // since construction or the last reset
};

}  // namespace eng
