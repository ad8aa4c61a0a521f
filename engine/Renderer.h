#pragma once

#include "engine/AffineTransform.h"
#include "engine/Color3B.h"
#include "engine/Color4B.h"
#include "engine/Rect.h"
#include "engine/Size.h"

#include <cstdint>

namespace eng {

class Texture;

// One picture placed on screen: the rectangle (0, 0)–(size) of a node's own space, mapped to
// the world by `nodeToWorld`, filled with the `source` part of a texture.
struct TexturedQuad {
    const Texture* texture = nullptr;  // never null when handed to a renderer
    AffineTransform nodeToWorld;       // node space to world (design pixels, y up)
    Size size;                         // the quad in node space, from (0, 0)
    Rect source;                       // texture pixels, origin at the picture's top-left, y down
    Color3B tint = Color3B::white();   // multiplies the picture's colour; white leaves it
    uint8_t opacity = 255;             // multiplies the picture's alpha
    bool flippedX = false;             // the picture mirrored left to right inside the quad
};

// Where the scene graph is drawn: an SDL window, an off-screen software surface for
// screenshots, or nothing at all. Nodes call its drawing operations from their draw().
//
// The contract a backend implements:
// - World space is design pixels with the origin at the bottom left and y up; the backend maps
//   it onto its output (show-all scaling, borders, flipping y for a top-down target).
// - Drawing is painter's order: each call covers what came before, blending non-premultiplied
//   RGBA "source over". A quad's top edge (node y = size.height) shows the source rect's top
//   row (its smallest y); with flippedX the source's left column lands on the quad's right edge.
//   Quads may be rotated and scaled (a general affine map): SDL_RenderGeometry with two
//   triangles handles every case; an axis-aligned one may use SDL_RenderCopyEx. Nodes send no
//   draws for what is hidden or fully transparent.
// - Clip rectangles nest: each push intersects with the current clip and each pop restores the
//   one before. The rectangle is in world space; mapped to output pixels it becomes
//   SDL_RenderSetClipRect.
// - Stencils (clipping nodes) come as a bracket:
//       beginStencil(threshold)  the draws that follow make the mask, they are not shown;
//       beginStencilContent()    the draws that follow are shown only where the mask is set;
//       endStencil()             the bracket closes and drawing goes on unmasked.
//   A mask pixel is set where a stencil draw's alpha (0..1, after tint and opacity) is above
//   the threshold; with a threshold of 1 or more there is no alpha test and everything the
//   stencil's draws cover counts. A simple way with SDL_Renderer: on beginStencil switch to a
//   cleared, transparent target texture and draw the stencil there using, per texture, a copy
//   of its picture whose alpha is already cut to 0 or 255 at the threshold (made once and kept
//   in the backend's own cache); on beginStencilContent switch to a second cleared target and
//   draw the content; on endStencil draw the mask target over the content target with a custom
//   blend mode that keeps the content's colour and alpha multiplied by the mask's alpha
//   (SDL_ComposeCustomBlendMode: source factors ZERO, destination factors SRC_ALPHA), then draw
//   the content target onto the target that was current before the bracket. What was blended
//   onto a transparent target is premultiplied by then, so that last copy blends with ONE and
//   ONE_MINUS_SRC_ALPHA rather than with plain alpha blending. A software surface
//   can do the same with plain pixel loops. Brackets may nest inside stencil content; keep a
//   stack of targets. Clip rectangles apply to whatever target is current.
class Renderer {
public:
    virtual ~Renderer() = default;

    // frame
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    // A renderer that shows nothing (a headless walk) lets a node whose drawing has no other
    // effect skip its visit.
    virtual bool showsNothing() const { return false; }

    // drawing
    virtual void drawTexturedQuad(const TexturedQuad& quad) = 0;
    // A filled rectangle (0, 0)–(size) of node space; the colour's alpha includes the node's
    // displayed opacity.
    virtual void drawSolidRect(const AffineTransform& nodeToWorld, Size size, Color4B color) = 0;

    // clipping to a rectangle of the world
    virtual void pushClipRect(const Rect& worldRect) = 0;
    virtual void popClipRect() = 0;

    // clipping to a stencil's shape
    virtual void beginStencil(float alphaThreshold) = 0;
    virtual void beginStencilContent() = 0;
    virtual void endStencil() = 0;
};

}  // namespace eng
