#pragma once

#include "engine/Renderer.h"
#include "engine/Vec2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A renderer that writes down what it was asked to draw, in order, so that tests can check
// what a scene shows without looking at pixels.
class RecordingRenderer : public eng::Renderer {
public:
    enum class Kind { Quad, SolidRect, PushClip, PopClip, BeginStencil, BeginStencilContent, EndStencil };

    struct Call {
        Kind kind = Kind::Quad;
        std::string textureKey;               // quads: the texture's key
        const eng::Texture* texture = nullptr;  // quads
        eng::Vec2 centre;                     // quads and rects: world position of the centre
        eng::Size size;                       // quads and rects: size in node space
        eng::Rect worldBox;                   // quads and rects: the world box around them
        eng::Rect source;                     // quads: texture pixels shown
        eng::Color3B tint;                    // quads
        uint8_t opacity = 255;                // quads: opacity; rects: the colour's alpha
        bool flippedX = false;                // quads
        eng::Color4B color;                   // rects
        eng::Rect clip;                       // PushClip: the rectangle asked for
        float threshold = 0;                  // BeginStencil
        int stencilDepth = 0;                 // open stencil brackets around this call
        bool stencilMask = false;             // drawn as a mask, not shown
        int clipDepth = 0;                    // open clip rectangles around this call
    };

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> quads() const;                 // textured quads only, in order
    std::vector<Call> shownQuads() const;            // quads that are not stencil masks
    std::vector<std::string> shownTextureKeys() const;
    int frames() const { return frames_; }
    void clear() { calls_.clear(); }

    // frame
    void beginFrame() override { calls_.clear(); }
    void endFrame() override { ++frames_; }

    // drawing
    void drawTexturedQuad(const eng::TexturedQuad& quad) override;
    void drawSolidRect(const eng::AffineTransform& nodeToWorld, eng::Size size, eng::Color4B color) override;

    // clipping
    void pushClipRect(const eng::Rect& worldRect) override;
    void popClipRect() override;
    void beginStencil(float alphaThreshold) override;
    void beginStencilContent() override;
    void endStencil() override;

private:
    Call& record(Kind kind);

    std::vector<Call> calls_;      // since the last beginFrame or clear
    std::vector<bool> masking_;    // per open stencil bracket: still drawing its mask
    int clipDepth_ = 0;            // clip rectangles open now
    int frames_ = 0;               // frames ended
};

}  // namespace test
