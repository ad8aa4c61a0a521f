#pragma once

#include "engine/Renderer.h"
#include "engine/SdlTextureCopies.h"
#include "engine/SoftwareCanvas.h"

#include <SDL_render.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace eng {

// Draws the scene graph with SDL's 2-D renderer, either into a window or into an off-screen
// software surface that needs no display (headless runs, screenshots, tests). Both use the same
// drawing code; only where the pixels end up differs.
//
// The 1242 x 2208 design area fills the output as far as its aspect allows, centred, with black
// borders; nothing the game draws spills into the borders. Pictures are uploaded the first time
// they are drawn and kept in the texture's backend slot. On the software rasteriser, upright
// pictures that are scaled, tinted, faded or mirrored are drawn from ready-made copies, and a
// turned picture seen again at the same turn and size from a kept copy of SDL's own turn.
class CanvasBands;

class SdlRenderer : public Renderer {
public:
    // The design area's pixels as drawn, rows from the top, RGBA.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;  // width * height * 4 bytes
        Color4B at(int x, int y) const;  // transparent black outside the picture
    };

    // Off-screen size of headless runs: half the design size in each direction, big enough to
    // read every label in a screenshot and quick to fill.
    static constexpr int kHeadlessWidth = 621;
    static constexpr int kHeadlessHeight = 1104;
    // A busy fight leaves some 150 splashes fading at once, each at its own turn.
    static constexpr std::size_t kMaxTurnedCopies = 512;
    static constexpr std::size_t kMaxTurnedPixels = 2u << 20;  // 8 MB

    // What one frame sent to SDL: calls that draw (copies, geometry, fills, clears) and how
    // often the texture they draw from changed from one call to the next (a fill draws from
    // none).
    struct FrameCounts {
        int drawCalls = 0;
        int textureSwitches = 0;
    };

    // creation: null (and a log line) when SDL cannot give a renderer
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync);
    static std::unique_ptr<SdlRenderer> createOffscreen(int width = kHeadlessWidth, int height = kHeadlessHeight);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // frame
    void beginFrame() override;
    void endFrame() override;  // finishes the drawing and takes the requested screenshots
    // A window shows the last frame drawn (and may wait for the display's refresh); kept out
    // of endFrame so that the wait is no part of a frame's cost.
    void present();

    // drawing
    void drawTexturedQuad(const TexturedQuad& quad) override;
    void drawSolidRect(const AffineTransform& nodeToWorld, Size size, Color4B color) override;

    // clipping
    void pushClipRect(const Rect& worldRect) override;
    void popClipRect() override;
    void beginStencil(float alphaThreshold) override;
    void beginStencilContent() override;
    void endStencil() override;

    // output
    int outputWidth() const { return outputWidth_; }
    int outputHeight() const { return outputHeight_; }
    Rect designViewport() const { return viewport_; }  // output pixels, origin top left
    std::string driverName() const;
    // gathers quads into geometry calls (not on the software rasteriser)
    bool batchesQuads() const { return !copies_; }
    const FrameCounts& lastFrameCounts() const { return lastCounts_; }  // of the last finished frame
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    // The prepared copies that upright pictures are drawn from on the software rasteriser;
    // null on a renderer that scales and tints in hardware.
    const SdlTextureCopies* preparedCopies() const { return copies_.get(); }
    // turned pictures kept as SDL turned them
    const SdlTextureCopies* turnedCopies() const { return turnedCopies_.get(); }

    // pictures of the design area
    // Saved at the end of the next frame drawn (a window's picture is gone once shown).
    void requestScreenshot(std::string path);
    std::vector<std::string> takeSavedScreenshots();  // the requested pictures written since the last call
    // The design area as the last finished frame left it; in a window only until the frame
    // is presented, after which its buffer is undefined.
    std::optional<Image> readDesignArea();
    static bool savePng(const Image& image, const std::string& path);
    static std::optional<std::vector<uint8_t>> encodePng(const Image& image);  // the PNG file's bytes
    // Who writes the requested screenshots (savePng unless set): the program hands its own
    // output files in here.
    using ScreenshotWriter = std::function<bool(const Image& image, const std::string& path)>;
    void setScreenshotWriter(ScreenshotWriter writer) { screenshotWriter_ = std::move(writer); }

private:
    struct Uploaded;      // a texture's pictures on the SDL side
    struct PixelBox {     // output pixels, half-open
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        PixelBox intersect(const PixelBox& o) const;
        PixelBox unite(const PixelBox& o) const;
    };
    struct StencilLevel {  // one open stencil bracket
        float threshold = 0;          // mask pixels are set above this alpha
        bool drawingMask = true;      // before beginStencilContent
        bool usable = true;           // scratch targets exist; otherwise the content shows unmasked
        SDL_Texture* outer = nullptr; // the target drawn to before the bracket (null: the output)
        PixelBox maskBox;             // what the mask's draws touched
        PixelBox contentBox;          // what the content's draws touched
    };
    struct Placement {    // a quad that is a rectangle on the output, upright or turned
        bool visible = false;      // false: squashed to nothing
        float centreX = 0, centreY = 0;  // output pixels
        float width = 0, height = 0;     // before turning
        double degrees = 0;        // clockwise on the output; exactly 0 when upright
        SDL_RendererFlip flip = SDL_FLIP_NONE;
    };
    struct TargetPair {   // the two scratch targets of one nesting depth, kept clear between uses
        SDL_Texture* mask = nullptr;
        SDL_Texture* content = nullptr;
    };

    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window);

    // output geometry
    void refreshOutputSize();
    float outX(float worldX) const { return viewport_.origin.x + worldX * scale_; }
    float outY(float worldY) const { return viewport_.origin.y + (designHeight_ - worldY) * scale_; }
    PixelBox boxOf(const float (&xs)[4], const float (&ys)[4]) const;  // clipped to the current clip
    PixelBox currentClip() const;

    // drawing
    std::optional<Placement> placementOf(const AffineTransform& m, Size size, bool flippedX) const;  // none when skewed
    void drawShape(const AffineTransform& m, Size size, const float (&xs)[4], const float (&ys)[4], SDL_Color color);
    bool drawPreparedCopy(const TexturedQuad& quad, const void* source, const SDL_Rect& src, const Placement& placed);
    void settleClear();  // the frame's clear, if still owed
    bool fillsOutput(const AffineTransform& m, Size size, Color4B color, bool asMask) const;
    bool drawTurnedCopy(const TexturedQuad& quad, const void* source, SDL_Texture* picture, const SDL_Rect& src,
                        const SDL_FRect& dst, const Placement& placed);
    // An upright, unmirrored picture blended onto the off-screen output by our own loops, as SDL
    // would blit or stretch it; false when SDL is to draw it.
    bool drawDirect(const Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color color);

    // the off-screen output drawn on directly
    bool onCanvas();  // drawing goes to the off-screen output, which our own loops reach
    void settleCanvas();  // draws what our own loops gathered, before SDL draws or reads
    SoftwareCanvas::Box canvasClip() const;
    static SoftwareCanvas::Picture pictureOf(const SdlTextureCopies::Copy& copy);

    // textures
    Uploaded* uploadedFor(const Texture& texture);
    SDL_Texture* pictureFor(Uploaded& uploaded, const Texture& texture);  // uploaded on first use
    static SoftwareCanvas::Picture canvasPictureOf(const Texture& texture);  // its pixels where they lie (on its page)
    SDL_Texture* maskPictureFor(Uploaded& uploaded, const Texture& texture, const SDL_Rect& src, float threshold);

    // batches and counting
    void gather(SDL_Texture* texture, const SDL_Vertex (&corners)[4]);  // a quad for the batch
    void flushBatch();                  // sends what was gathered
    void counted(const void* texture);  // notes one draw call from `texture` (null: none)

    // clipping and targets
    void applyClip();
    void noteDrawn(const PixelBox& box);
    SDL_Texture* currentTarget() const;
    void switchTarget(SDL_Texture* target);
    TargetPair& targetsAtDepth(std::size_t depth);
    void releaseTargets();
    void clearBox(SDL_Texture* target, const PixelBox& box);
    PixelBox composeStencil(const StencilLevel& level, SDL_Texture* mask, SDL_Texture* content);  // what it drew

    // screenshots
    void takeRequestedScreenshots();

    SDL_Renderer* renderer_ = nullptr;  // owned
    SDL_Surface* surface_ = nullptr;    // owned: the off-screen output, or null for a window
    SDL_Window* window_ = nullptr;      // not owned; null off-screen
    SoftwareCanvas canvas_;             // surface_'s pixels; empty for a window
    std::unique_ptr<CanvasBands> bands_;  // draws on canvas_, gathered and shared among threads
    int outputWidth_ = 0;               // output pixels across
    int outputHeight_ = 0;              // output pixels down
    Rect viewport_;                     // the design area on the output, origin top left
    float scale_ = 1.0f;                // output pixels per design pixel
    float designHeight_ = 0.0f;         // for flipping y
    PixelBox viewportBox_;              // the viewport in whole pixels: the outermost clip
    std::vector<PixelBox> clips_;       // pushed clip rectangles, each inside the one before
    std::vector<StencilLevel> stencils_;    // open brackets, innermost last
    std::vector<TargetPair> targets_;       // scratch targets by depth
    SDL_Texture* composeTexture_ = nullptr; // streaming texture for a masked result
    int composeWidth_ = 0, composeHeight_ = 0;
    bool smoothPictures_ = true;              // scaled pictures are filtered (not on the software rasteriser)
    std::unique_ptr<SdlTextureCopies> copies_;  // the software rasteriser's ready-made pictures
    std::unique_ptr<SdlTextureCopies> turnedCopies_;  // and its turned ones
    SDL_Texture* batchTexture_ = nullptr;     // what the gathered quads draw from (null: fills)
    std::vector<SDL_Vertex> batchVertices_;   // four corners per quad gathered
    std::vector<int> batchIndices_;           // two triangles per quad
    FrameCounts counts_;                      // of the frame being drawn
    FrameCounts lastCounts_;                  // of the last finished frame
    const void* lastDrawnFrom_ = nullptr;     // the picture of the frame's last draw call
    bool drawnYet_ = false;                   // the frame has made a draw call
    bool inFrame_ = false;                    // between beginFrame and endFrame
    bool clearPending_ = false;               // the output is still to be cleared this frame
    std::vector<std::string> pendingShots_;   // saved at the end of the next frame
    std::vector<std::string> savedShots_;     // written, not yet collected
    ScreenshotWriter screenshotWriter_;       // empty: savePng
};

}  // namespace eng
