#include "engine/SdlRenderer.h"

#include "engine/CanvasBands.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SdlTextureCopies.h"
#include "engine/SoftwareCanvas.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

// A texture's pictures on the SDL side: the picture itself and, for each part of it a stencil
// has used, a copy of that part whose alpha is cut to fully on or off at the stencil's threshold.
struct SdlRenderer::Uploaded {
    struct Mask {
        SDL_Rect src{0, 0, 0, 0};     // the part of the texture, its pixels
        float cut = -1.0f;            // the alpha it was cut at
        SDL_Texture* texture = nullptr;
    };
    SDL_Texture* picture = nullptr;
    std::vector<Mask> masks;          // made on first use as a stencil; an atlas page has one per picture
    bool smooth = true;               // the picture is filtered when scaled
    std::unique_ptr<SoftwareCanvas::RowRuns> runs;  // a large picture's clear stretches, found on first use
};

namespace {

// Pictures go up in the layout every SDL renderer blends fastest.
constexpr Uint32 kPictureFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_Texture* makePicture(SDL_Renderer* renderer, int width, int height, const uint8_t* rgba, bool smooth) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, kPictureFormat, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    std::vector<uint8_t> converted(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, kPictureFormat, converted.data(),
                      width * 4);
    SDL_UpdateTexture(texture, nullptr, converted.data(), width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture;
}

SDL_Color vertexColor(Color3B tint, uint8_t alpha) { return SDL_Color{tint.r, tint.g, tint.b, alpha}; }

// The quad's corners with the part `source` of a tw x th texture laid on them, mirrored when the
// quad is flipped, in the order the two triangles {0, 1, 2} and {0, 2, 3} take them.
void quadVertices(const float (&xs)[4], const float (&ys)[4], const Rect& source, float tw, float th, bool flippedX,
                  SDL_Color color, SDL_Vertex (&out)[4]) {
    float u0 = source.getMinX() / tw, u1 = source.getMaxX() / tw;
    float vTop = source.getMinY() / th, vBottom = source.getMaxY() / th;
    if (flippedX) std::swap(u0, u1);
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {vBottom, vBottom, vTop, vTop};
    for (int i = 0; i < 4; ++i) out[i] = SDL_Vertex{SDL_FPoint{xs[i], ys[i]}, color, SDL_FPoint{us[i], vs[i]}};
}

}  // namespace

// ---------------------------------------------------------------- pixel boxes

SdlRenderer::PixelBox SdlRenderer::PixelBox::intersect(const PixelBox& o) const {
    PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.empty()) return {};
    return r;
}

SdlRenderer::PixelBox SdlRenderer::PixelBox::unite(const PixelBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

Color4B SdlRenderer::Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// ---------------------------------------------------------------- creation

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
    if (!window) {
        ENG_LOG("SdlRenderer: no window to draw into");
        return nullptr;
    }
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? Uint32{SDL_RENDERER_PRESENTVSYNC} : 0u);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        // Without drawing into textures the game still shows; only stencils go unmasked.
        ENG_LOG("SdlRenderer: no renderer that draws into textures (%s); trying without", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, vsync ? Uint32{SDL_RENDERER_PRESENTVSYNC} : 0u);
    }
    if (!renderer) {
        ENG_LOG("SdlRenderer: the window gives no renderer: %s", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr, window));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        ENG_LOG("SdlRenderer: off-screen size %d x %d is not usable", width, height);
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kPictureFormat);
    if (!surface) {
        ENG_LOG("SdlRenderer: no off-screen surface of %d x %d: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        ENG_LOG("SdlRenderer: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface, nullptr));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window)
    : renderer_(renderer), surface_(surface), window_(window) {
    if (surface_ && surface_->format->format == kPictureFormat && SDL_MUSTLOCK(surface_) == 0) {
        canvas_.pixels = static_cast<uint32_t*>(surface_->pixels);
        canvas_.pitch = surface_->pitch / 4;
        canvas_.width = surface_->w;
        canvas_.height = surface_->h;
        bands_ = std::make_unique<CanvasBands>(canvas_);
    }
    SDL_RendererInfo info;
    // The software rasteriser filters a scaled, blended picture through scratch surfaces, one
    // per draw; pictures stay sharp there and the frame stays quick.
    bool software = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    smoothPictures_ = !software;
    // Only the software rasteriser pays for scaling and tinting pixel by pixel; a graphics
    // card does both for free.
    if (software) {
        copies_ = std::make_unique<SdlTextureCopies>(renderer_);
        // Turned copies keep to their own bounds, so they never push an upright copy out.
        turnedCopies_ = std::make_unique<SdlTextureCopies>(renderer_, kMaxTurnedCopies, kMaxTurnedPixels);
    }
    refreshOutputSize();
}

SdlRenderer::~SdlRenderer() {
    Texture::releaseBackendHandlesOf(this);
    copies_.reset();
    turnedCopies_.reset();
    releaseTargets();
    if (composeTexture_) SDL_DestroyTexture(composeTexture_);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::string SdlRenderer::driverName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

// ---------------------------------------------------------------- output geometry

void SdlRenderer::refreshOutputSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        w = surface_ ? surface_->w : 1;
        h = surface_ ? surface_->h : 1;
    }
    Size design = Director::instance().getDesignResolution();
    if (w != outputWidth_ || h != outputHeight_ || design.height != designHeight_ ||
        viewport_.size.width / scale_ != design.width) {
        releaseTargets();  // scratch targets match the output's size
    }
    outputWidth_ = w;
    outputHeight_ = h;
    designHeight_ = design.height;
    viewport_ = Director::instance().viewportFor(w, h);
    scale_ = viewport_.size.width / design.width;
    viewportBox_ = PixelBox{static_cast<int>(std::lround(viewport_.getMinX())),
                            static_cast<int>(std::lround(viewport_.getMinY())),
                            static_cast<int>(std::lround(viewport_.getMaxX())),
                            static_cast<int>(std::lround(viewport_.getMaxY()))};
}

SdlRenderer::PixelBox SdlRenderer::boxOf(const float (&xs)[4], const float (&ys)[4]) const {
    float x0 = std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]));
    float x1 = std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]));
    float y0 = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
    float y1 = std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]));
    // Far-off nodes (a bullet thousands of pixels away) must not overflow the integer box.
    auto clampPx = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    PixelBox box{clampPx(std::floor(x0)), clampPx(std::floor(y0)), clampPx(std::ceil(x1)), clampPx(std::ceil(y1))};
    return box.intersect(currentClip());
}

// ---------------------------------------------------------------- frame

// ---------------------------------------------------------------- batches and counting

void SdlRenderer::counted(const void* texture) {
    ++counts_.drawCalls;
    if (drawnYet_ && texture != lastDrawnFrom_) ++counts_.textureSwitches;
    drawnYet_ = true;
    lastDrawnFrom_ = texture;
}

void SdlRenderer::gather(SDL_Texture* texture, const SDL_Vertex (&corners)[4]) {
    if (!batchVertices_.empty() && texture != batchTexture_) flushBatch();
    batchTexture_ = texture;
    const int first = static_cast<int>(batchVertices_.size());
    batchVertices_.insert(batchVertices_.end(), std::begin(corners), std::end(corners));
    for (int i : {0, 1, 2, 0, 2, 3}) batchIndices_.push_back(first + i);
}

void SdlRenderer::settleCanvas() {
    if (bands_) bands_->flush();
}

void SdlRenderer::flushBatch() {
    settleCanvas();  // what our own loops gathered lands before anything SDL draws or reads
    if (batchVertices_.empty()) return;
    SDL_RenderGeometry(renderer_, batchTexture_, batchVertices_.data(), static_cast<int>(batchVertices_.size()),
                       batchIndices_.data(), static_cast<int>(batchIndices_.size()));
    counted(batchTexture_);
    batchVertices_.clear();
    batchIndices_.clear();
}

// ---------------------------------------------------------------- frame

void SdlRenderer::beginFrame() {
    flushBatch();
    counts_ = {};
    drawnYet_ = false;
    lastDrawnFrom_ = nullptr;
    if (!stencils_.empty()) ENG_LOG("SdlRenderer: %zu stencil brackets were left open", stencils_.size());
    if (!clips_.empty()) ENG_LOG("SdlRenderer: %zu clip rectangles were left pushed", clips_.size());
    refreshOutputSize();
    stencils_.clear();
    clips_.clear();
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, nullptr);
    applyClip();
    // The output is cleared when the first draw comes, unless that draw covers it all.
    clearPending_ = true;
    if (copies_) copies_->nextFrame();
    if (turnedCopies_) turnedCopies_->nextFrame();
    inFrame_ = true;
}

void SdlRenderer::endFrame() {
    settleClear();
    while (!stencils_.empty()) {
        ENG_LOG("SdlRenderer: a stencil bracket was not closed; closing it");
        if (stencils_.back().drawingMask) beginStencilContent();
        endStencil();
    }
    flushBatch();
    inFrame_ = false;
    lastCounts_ = counts_;
    takeRequestedScreenshots();
    SDL_RenderFlush(renderer_);
}

void SdlRenderer::present() {
    if (window_) SDL_RenderPresent(renderer_);
}

// ---------------------------------------------------------------- textures

// On the software rasteriser a picture goes up only when SDL is to draw it (turned, mirrored,
// into a stencil's target): our own loops read the texture's pixels where they are. Atlas pages
// never go up there whole; each picture of a page that SDL draws goes up on its own.
SdlRenderer::Uploaded* SdlRenderer::uploadedFor(const Texture& texture) {
    if (auto* uploaded = static_cast<Uploaded*>(texture.getBackendHandle(this))) return uploaded;
    auto* uploaded = new Uploaded{nullptr, {}, smoothPictures_, nullptr};
    if (!copies_ && !pictureFor(*uploaded, texture)) {
        delete uploaded;
        return nullptr;
    }
    // The slot belongs to the texture, which the engine treats as immutable once made; the
    // backend only caches its own copy there.
    auto release = [copies = copies_.get(), turned = turnedCopies_.get()](void* handle) {
        auto* dead = static_cast<Uploaded*>(handle);
        if (copies) copies->releaseCopiesOf(dead);
        if (turned) turned->releaseCopiesOf(dead);
        if (dead->picture) SDL_DestroyTexture(dead->picture);
        for (const Uploaded::Mask& mask : dead->masks) SDL_DestroyTexture(mask.texture);
        delete dead;
    };
    const_cast<Texture&>(texture).setBackendHandle(this, uploaded, release);
    return uploaded;
}

SDL_Texture* SdlRenderer::pictureFor(Uploaded& uploaded, const Texture& texture) {
    if (uploaded.picture) return uploaded.picture;
    uploaded.picture = makePicture(renderer_, texture.getPixelsWide(), texture.getPixelsHigh(),
                                   texture.getPixels().data(), smoothPictures_);
    if (!uploaded.picture)
        ENG_LOG("SdlRenderer: cannot upload \"%s\" (%d x %d): %s", texture.getKey().c_str(), texture.getPixelsWide(),
                texture.getPixelsHigh(), SDL_GetError());
    return uploaded.picture;
}

SoftwareCanvas::Picture SdlRenderer::canvasPictureOf(const Texture& texture) {
    const Texture& page = texture.getPage();
    const auto* pixels = reinterpret_cast<const uint32_t*>(page.getPixels().data());
    return {pixels + static_cast<std::ptrdiff_t>(texture.getPageY()) * page.getPixelsWide() + texture.getPageX(),
            page.getPixelsWide(), texture.getPixelsWide(), texture.getPixelsHigh(), true};
}

// Only the part of the texture the stencil shows is cut: on an atlas page that is one picture
// of many.
SDL_Texture* SdlRenderer::maskPictureFor(Uploaded& uploaded, const Texture& texture, const SDL_Rect& src, float cut) {
    auto same = [&](const Uploaded::Mask& m) {
        return m.src.x == src.x && m.src.y == src.y && m.src.w == src.w && m.src.h == src.h;
    };
    auto found = std::find_if(uploaded.masks.begin(), uploaded.masks.end(), same);
    if (found != uploaded.masks.end() && found->cut == cut) return found->texture;
    if (found == uploaded.masks.end()) found = uploaded.masks.insert(uploaded.masks.end(), Uploaded::Mask{src});
    if (found->texture) SDL_DestroyTexture(found->texture);
    found->texture = nullptr;
    found->cut = cut;
    if (src.w <= 0 || src.h <= 0) return nullptr;
    std::vector<uint8_t> cutPixels(static_cast<std::size_t>(src.w) * static_cast<std::size_t>(src.h) * 4);
    uint8_t* out = cutPixels.data();
    for (int y = src.y; y < src.y + src.h; ++y)
        for (int x = src.x; x < src.x + src.w; ++x, out += 4) {
            const uint8_t* p = texture.pixelAt(x, y);
            bool set = p && static_cast<float>(p[3]) / 255.0f > cut;
            out[0] = out[1] = out[2] = 255;
            out[3] = set ? 255 : 0;
        }
    found->texture = makePicture(renderer_, src.w, src.h, cutPixels.data(), false);
    return found->texture;
}

// ---------------------------------------------------------------- drawing

std::optional<SdlRenderer::Placement> SdlRenderer::placementOf(const AffineTransform& m, Size size,
                                                               bool flippedX) const {
    // On the output, y runs down: the node's x axis and its downward axis (the picture's rows)
    // become these two directions.
    float exX = scale_ * m.a, exY = -scale_ * m.b;
    float edX = -scale_ * m.c, edY = scale_ * m.d;
    float lenX = std::hypot(exX, exY), lenD = std::hypot(edX, edY);
    Placement p;
    if (lenX == 0.0f || lenD == 0.0f) return p;  // squashed flat: nothing to see
    if (std::fabs(exX * edX + exY * edY) > 1e-3f * lenX * lenD) return std::nullopt;  // skewed
    p.width = lenX * size.width;
    p.height = lenD * size.height;
    Vec2 mid = m.apply(Vec2(size.width * 0.5f, size.height * 0.5f));
    p.centreX = outX(mid.x);
    p.centreY = outY(mid.y);
    bool flipH = flippedX, flipV = false;
    if (std::fabs(exY) <= 1e-4f * lenX && std::fabs(edX) <= 1e-4f * lenD) {
        p.degrees = 0.0;
        flipH = (exX < 0.0f) != flippedX;
        flipV = edY < 0.0f;
    } else {
        double theta = std::atan2(static_cast<double>(exY), static_cast<double>(exX));
        p.degrees = theta * 180.0 / 3.14159265358979323846;
        flipV = -std::sin(theta) * edX + std::cos(theta) * edY < 0.0;
    }
    p.flip = static_cast<SDL_RendererFlip>((flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0));
    p.visible = true;
    return p;
}

void SdlRenderer::drawTexturedQuad(const TexturedQuad& quad) {
    if (!quad.texture || !inFrame_) return;
    if (quad.texture->isRegion() && !copies_) {
        // A picture on an atlas page is drawn from the page, so that its neighbours there can
        // go out with it.
        TexturedQuad onPage = quad;
        onPage.texture = &quad.texture->getPage();
        onPage.source.origin = quad.source.origin + Vec2(static_cast<float>(quad.texture->getPageX()),
                                                         static_cast<float>(quad.texture->getPageY()));
        drawTexturedQuad(onPage);
        return;
    }
    settleClear();
    const AffineTransform& m = quad.nodeToWorld;
    const Vec2 corners[4] = {{0, 0}, {quad.size.width, 0}, {quad.size.width, quad.size.height}, {0, quad.size.height}};
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 w = m.apply(corners[i]);
        xs[i] = outX(w.x);
        ys[i] = outY(w.y);
    }
    PixelBox box = boxOf(xs, ys);
    if (box.empty()) return;

    bool asMask = !stencils_.empty() && stencils_.back().drawingMask;
    SDL_Texture* picture = nullptr;
    Uploaded* uploaded = nullptr;
    SDL_Color color = vertexColor(quad.tint, quad.opacity);
    // The part of `picture` shown, in its pixels, and the picture's size: a mask holds only the
    // part it was cut from.
    Rect source = quad.source;
    float tw = static_cast<float>(quad.texture->getPixelsWide());
    float th = static_cast<float>(quad.texture->getPixelsHigh());
    if (asMask) {
        float threshold = stencils_.back().threshold;
        color = SDL_Color{255, 255, 255, 255};
        if (threshold >= 1.0f) {
            // With no alpha test the whole quad counts: a plain white shape.
            drawShape(m, quad.size, xs, ys, color);
            noteDrawn(box);
            return;
        }
        // The alpha that counts is the picture's times the opacity, so the cut moves up as
        // the opacity goes down.
        float opacity = static_cast<float>(quad.opacity) / 255.0f;
        float cut = opacity > 0.0f ? threshold / opacity : 2.0f;
        if (cut >= 1.0f) return;  // nothing of it can reach the threshold
        uploaded = uploadedFor(*quad.texture);
        if (!uploaded) return;
        SDL_Rect part{static_cast<int>(std::floor(quad.source.getMinX())),
                      static_cast<int>(std::floor(quad.source.getMinY())), 0, 0};
        part.x = std::clamp(part.x, 0, quad.texture->getPixelsWide());
        part.y = std::clamp(part.y, 0, quad.texture->getPixelsHigh());
        part.w = std::clamp(static_cast<int>(std::ceil(quad.source.getMaxX())), part.x, quad.texture->getPixelsWide()) -
                 part.x;
        part.h = std::clamp(static_cast<int>(std::ceil(quad.source.getMaxY())), part.y, quad.texture->getPixelsHigh()) -
                 part.y;
        picture = maskPictureFor(*uploaded, *quad.texture, part, cut);
        if (!picture) return;
        source.origin = Vec2(quad.source.getMinX() - static_cast<float>(part.x),
                             quad.source.getMinY() - static_cast<float>(part.y));
        tw = static_cast<float>(part.w);
        th = static_cast<float>(part.h);
    } else {
        uploaded = uploadedFor(*quad.texture);
        if (!uploaded) return;
        picture = uploaded->picture;
    }
    if (!picture && !copies_) return;

    // A graphics card draws every quad, turned or skewed, as two triangles of one batch.
    if (!copies_) {
        SDL_Vertex vertices[4];
        quadVertices(xs, ys, source, tw, th, quad.flippedX, color, vertices);
        gather(picture, vertices);
        noteDrawn(box);
        return;
    }

    // On the software rasteriser rectangles, upright or turned, go as copies: exact, and
    // quicker than triangles, which it maps pictures onto with visible seams when they are
    // large and mirrored across the diagonal at a quarter turn. Only a skewed quad, which no
    // copy can draw, goes as two triangles.
    std::optional<Placement> placed = placementOf(m, quad.size, quad.flippedX);
    if (placed && !placed->visible) return;
    if (placed) {
        SDL_Rect src{static_cast<int>(std::lround(source.getMinX())),
                     static_cast<int>(std::lround(source.getMinY())),
                     static_cast<int>(std::lround(source.size.width)),
                     static_cast<int>(std::lround(source.size.height))};
        if (!asMask && placed->degrees == 0.0 && drawPreparedCopy(quad, uploaded, src, *placed)) {
            noteDrawn(box);
            return;
        }
        SDL_FRect dst{placed->centreX - placed->width * 0.5f, placed->centreY - placed->height * 0.5f, placed->width,
                      placed->height};
        if (!asMask && placed->degrees == 0.0 && placed->flip == SDL_FLIP_NONE &&
            drawDirect(*quad.texture, src, dst, color)) {
            counted(&quad.texture->getPage());
            noteDrawn(box);
            return;
        }
        // What is left is SDL's to draw, from the picture itself.
        if (!picture) picture = pictureFor(*uploaded, *quad.texture);
        if (!picture) return;
        if (turnedCopies_ && !asMask && placed->degrees != 0.0 &&
            drawTurnedCopy(quad, uploaded, picture, src, dst, *placed)) {
            noteDrawn(box);
            return;
        }
        // A picture turned by other than quarters, seen at this turn and size for the first
        // time (a splash growing), is turned by our own loop, to SDL's pixels.
        if (!asMask && placed->degrees != 0.0 && onCanvas() &&
            bands_->blendTurned(canvasPictureOf(*quad.texture), quad.texture, src.x, src.y, src.w, src.h, dst.x, dst.y,
                                dst.w, dst.h, placed->degrees, (placed->flip & SDL_FLIP_HORIZONTAL) != 0,
                                (placed->flip & SDL_FLIP_VERTICAL) != 0,
                                SoftwareCanvas::Modulation{color.r, color.g, color.b, color.a}, canvasClip())) {
            counted(&quad.texture->getPage());
            noteDrawn(box);
            return;
        }
        SDL_SetTextureColorMod(picture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(picture, color.a);
        settleCanvas();
        if (placed->degrees == 0.0 && placed->flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, picture, &src, &dst);
        else
            SDL_RenderCopyExF(renderer_, picture, &src, &dst, placed->degrees, nullptr, placed->flip);
        counted(picture);
        noteDrawn(box);
        return;
    }

    if (!picture) picture = pictureFor(*uploaded, *quad.texture);
    if (!picture) return;
    SDL_Vertex vertices[4];
    quadVertices(xs, ys, source, tw, th, quad.flippedX, color, vertices);
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    settleCanvas();
    SDL_RenderGeometry(renderer_, picture, vertices, 4, kIndices, 6);
    counted(picture);
    noteDrawn(box);
}

// An upright picture that is scaled, tinted, faded or mirrored goes out as a ready-made copy
// of exactly the pixels it covers, which the software rasteriser blends many times faster than
// it scales and tints. Sizes are whole output pixels, which is what SDL draws anyway.
bool SdlRenderer::drawPreparedCopy(const TexturedQuad& quad, const void* source, const SDL_Rect& src,
                                   const Placement& placed) {
    SdlTextureCopies::Key key;
    key.width = std::max(1, static_cast<int>(std::lround(std::min(placed.width, 1.0e6f))));
    key.height = std::max(1, static_cast<int>(std::lround(std::min(placed.height, 1.0e6f))));
    key.flipX = (placed.flip & SDL_FLIP_HORIZONTAL) != 0;
    key.flipY = (placed.flip & SDL_FLIP_VERTICAL) != 0;
    bool plain = key.width == src.w && key.height == src.h && !key.flipX && !key.flipY &&
                 quad.tint == Color3B::white() && quad.opacity == 255;
    if (plain) return false;  // already the quickest blit there is
    // SDL fades a picture through its slow path even at its own size, so the opacity goes
    // into the copy too. A steady opacity is copied like any tint; a fade, which takes a new
    // opacity every frame, is never asked for twice and so stays on the direct path.
    key.opacity = quad.opacity;
    key.source = source;
    key.srcX = src.x, key.srcY = src.y, key.srcW = src.w, key.srcH = src.h;
    key.tint = quad.tint;
    // A copy larger than the whole output would mostly be drawn off it.
    if (int64_t{key.width} * key.height > int64_t{outputWidth_} * outputHeight_) return false;
    const SdlTextureCopies::Copy* copy = copies_->copyFor(*quad.texture, key);
    if (!copy) return false;
    // The copy starts at the first pixel whose centre the quad covers.
    auto firstPixel = [](float centre, int extent) {
        float from = std::clamp(centre - static_cast<float>(extent) * 0.5f, -1.0e6f, 1.0e6f);
        return static_cast<int>(std::ceil(from - 0.5f));
    };
    const int x = firstPixel(placed.centreX, key.width), y = firstPixel(placed.centreY, key.height);
    if (onCanvas()) {
        bands_->blend(pictureOf(*copy), nullptr, 0, 0, copy->width, copy->height, x, y, {}, canvasClip());
    } else {
        SDL_Texture* texture = copies_->textureOf(*copy);
        if (!texture) return false;
        SDL_Rect dst{x, y, key.width, key.height};
        settleCanvas();
        SDL_RenderCopy(renderer_, texture, nullptr, &dst);
    }
    counted(copy);
    return true;
}

// A turned picture that keeps its turn and size from one frame to the next (a splash fading
// out) is blended from SDL's own turned surface, kept from before, with the tint and opacity
// applied as SDL would apply them to the surface it turns anew.
bool SdlRenderer::drawTurnedCopy(const TexturedQuad& quad, const void* source, SDL_Texture* picture,
                                 const SDL_Rect& src, const SDL_FRect& dst, const Placement& placed) {
    SdlTextureCopies::Key key;
    key.source = source;
    key.srcX = src.x, key.srcY = src.y, key.srcW = src.w, key.srcH = src.h;
    key.degrees = placed.degrees;
    key.turnedWidth = dst.w;
    key.turnedHeight = dst.h;
    key.flipX = (placed.flip & SDL_FLIP_HORIZONTAL) != 0;
    key.flipY = (placed.flip & SDL_FLIP_VERTICAL) != 0;
    const SdlTextureCopies::Copy* copy = turnedCopies_->turnedCopyFor(picture, *quad.texture, key);
    if (!copy) return false;
    // SDL puts a turned picture at the whole pixel its corner's coordinates truncate to.
    auto corner = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    const SDL_Rect& shown = copy->shown;
    SDL_Rect at{corner(dst.x) + shown.x, corner(dst.y) + shown.y, shown.w, shown.h};
    if (onCanvas()) {
        SoftwareCanvas::Modulation mod{quad.tint.r, quad.tint.g, quad.tint.b, quad.opacity};
        bands_->blend(pictureOf(*copy), nullptr, 0, 0, copy->width, copy->height, at.x, at.y, mod, canvasClip());
    } else {
        SDL_Texture* texture = turnedCopies_->textureOf(*copy);
        if (!texture) return false;
        SDL_SetTextureColorMod(texture, quad.tint.r, quad.tint.g, quad.tint.b);
        SDL_SetTextureAlphaMod(texture, quad.opacity);
        settleCanvas();
        SDL_RenderCopy(renderer_, texture, nullptr, &at);
    }
    counted(copy);
    return true;
}

// ---------------------------------------------------------------- the off-screen output drawn on directly

bool SdlRenderer::onCanvas() {
    if (!canvas_.pixels || SDL_GetRenderTarget(renderer_)) return false;
    SDL_RenderFlush(renderer_);  // whatever SDL still holds lands first
    return true;
}

SoftwareCanvas::Box SdlRenderer::canvasClip() const {
    PixelBox clip = currentClip();
    return {clip.x0, clip.y0, clip.x1, clip.y1};
}

SoftwareCanvas::Picture SdlRenderer::pictureOf(const SdlTextureCopies::Copy& copy) {
    return {copy.argb.data(), copy.width, copy.width, copy.height, false};
}

// SDL takes a float rectangle's corner and size each cut to whole pixels and blits the picture
// unscaled when that gives its own size. Otherwise it stretches it: into a picture of its own
// first when the rectangle reaches past the output's edge, straight onto the output when not.
// Our loops follow it in each case; only a stretch that a smaller clip cuts, whose edges SDL
// works out in floating point, is left to SDL.
bool SdlRenderer::drawDirect(const Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color color) {
    auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    const int x = whole(dst.x), y = whole(dst.y), w = whole(dst.w), h = whole(dst.h);
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > tw || src.y + src.h > th) return false;
    if (w <= 0 || h <= 0 || !canvas_.pixels) return false;
    const SoftwareCanvas::Box to{x, y, x + w, y + h};
    const SoftwareCanvas::Box clip = canvasClip();
    const bool unscaled = w == src.w && h == src.h;
    const bool pastEdge = to.x0 < 0 || to.y0 < 0 || to.x1 > canvas_.width || to.y1 > canvas_.height;
    const bool insideClip = to.x0 >= clip.x0 && to.y0 >= clip.y0 && to.x1 <= clip.x1 && to.y1 <= clip.y1;
    if (!unscaled && !pastEdge && !insideClip) return false;
    if (!onCanvas()) return false;
    SoftwareCanvas::Picture picture = canvasPictureOf(texture);
    const SoftwareCanvas::Modulation mod{color.r, color.g, color.b, color.a};
    // A large picture drawn at its own size (a frame around the screen) skips its clear middle.
    constexpr int kRunsFrom = 256 * 256;
    if (unscaled && tw * th >= kRunsFrom)
        if (auto* uploaded = static_cast<Uploaded*>(texture.getBackendHandle(this))) {
            if (!uploaded->runs)
                uploaded->runs = std::make_unique<SoftwareCanvas::RowRuns>(SoftwareCanvas::runsOf(picture));
            picture.runs = uploaded->runs.get();
        }
    if (unscaled)
        bands_->blend(picture, &texture, src.x, src.y, src.w, src.h, x, y, mod, clip);
    else
        bands_->blendScaled(picture, &texture, src.x, src.y, src.w, src.h, to, mod, !pastEdge, clip);
    return true;
}

void SdlRenderer::drawShape(const AffineTransform& m, Size size, const float (&xs)[4], const float (&ys)[4],
                            SDL_Color color) {
    std::optional<Placement> placed = placementOf(m, size, false);
    if (placed && !placed->visible) return;
    if (!copies_) {
        // On a graphics card an opaque fill blends to exactly its own colour: it joins the batch.
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i) vertices[i] = SDL_Vertex{SDL_FPoint{xs[i], ys[i]}, color, SDL_FPoint{0, 0}};
        gather(nullptr, vertices);
        return;
    }
    if (placed && placed->degrees == 0.0) {
        SDL_FRect rect{placed->centreX - placed->width * 0.5f, placed->centreY - placed->height * 0.5f, placed->width,
                       placed->height};
        // An opaque fill blended over what is there leaves exactly its own colour, alpha
        // included; the software rasteriser blends pixel by pixel but fills whole rows at once,
        // and a screen's opaque backdrop is the largest thing a frame draws.
        const bool opaque = color.a == 255;
        if (onCanvas()) {
            bands_->fill(SoftwareCanvas::filledBy(rect.x, rect.y, rect.w, rect.h), color.r, color.g, color.b, color.a,
                         canvasClip());
            counted(nullptr);
            return;
        }
        settleCanvas();
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(renderer_, &rect);
        counted(nullptr);
        if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    settleCanvas();
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) vertices[i] = SDL_Vertex{SDL_FPoint{xs[i], ys[i]}, color, SDL_FPoint{0, 0}};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, vertices, 4, kIndices, 6);
    counted(nullptr);
}

// A frame's first draw is most often the screen's opaque backdrop, which covers the whole
// output: clearing it first would fill every pixel twice, and on the software rasteriser each
// fill of the output is as costly as a hundred splashes.
void SdlRenderer::settleClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    flushBatch();
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    if (!target && onCanvas()) {
        bands_->fill({0, 0, canvas_.width, canvas_.height}, 0, 0, 0, 255, {0, 0, canvas_.width, canvas_.height});
        counted(nullptr);
        return;
    }
    if (target) SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);  // the borders
    SDL_RenderClear(renderer_);
    counted(nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (target) SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, nullptr);
    applyClip();
}

// Whether an upright opaque fill surely reaches every output pixel: one from the very corner,
// or one reaching past every edge by more than any rounding of its corner could take away.
bool SdlRenderer::fillsOutput(const AffineTransform& m, Size size, Color4B color, bool asMask) const {
    if (!copies_ || asMask || color.a != 255 || !stencils_.empty() || SDL_GetRenderTarget(renderer_)) return false;
    PixelBox clip = currentClip();
    if (clip.x0 > 0 || clip.y0 > 0 || clip.x1 < outputWidth_ || clip.y1 < outputHeight_) return false;
    std::optional<Placement> placed = placementOf(m, size, false);
    if (!placed || !placed->visible || placed->degrees != 0.0) return false;
    float x = placed->centreX - placed->width * 0.5f, y = placed->centreY - placed->height * 0.5f;
    auto covers = [](float from, float extent, int whole) {
        return (from == 0.0f && extent >= static_cast<float>(whole)) ||
               (from <= -1.0f && from + extent >= static_cast<float>(whole) + 2.0f);
    };
    return covers(x, placed->width, outputWidth_) && covers(y, placed->height, outputHeight_);
}

void SdlRenderer::drawSolidRect(const AffineTransform& nodeToWorld, Size size, Color4B color) {
    if (!inFrame_ || color.a == 0) return;
    bool asMask = !stencils_.empty() && stencils_.back().drawingMask;
    if (asMask) {
        float threshold = stencils_.back().threshold;
        if (threshold < 1.0f && !(static_cast<float>(color.a) / 255.0f > threshold)) return;
        color = {255, 255, 255, 255};
    }
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 w = nodeToWorld.apply(corners[i]);
        xs[i] = outX(w.x);
        ys[i] = outY(w.y);
    }
    PixelBox box = boxOf(xs, ys);
    if (box.empty()) return;
    if (clearPending_) {
        if (fillsOutput(nodeToWorld, size, color, asMask))
            clearPending_ = false;  // an opaque fill of every pixel leaves nothing of the clear
        else
            settleClear();
    }
    drawShape(nodeToWorld, size, xs, ys, SDL_Color{color.r, color.g, color.b, color.a});
    noteDrawn(box);
}

// ---------------------------------------------------------------- clip rectangles

SdlRenderer::PixelBox SdlRenderer::currentClip() const { return clips_.empty() ? viewportBox_ : clips_.back(); }

void SdlRenderer::applyClip() {
    flushBatch();  // what was gathered was cut to the clip it was drawn under
    PixelBox box = currentClip();
    // An empty SDL clip rectangle would switch clipping off; nothing is drawn then anyway,
    // since every draw is cut to the clip first.
    if (box.empty()) return;
    SDL_Rect rect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderer::pushClipRect(const Rect& worldRect) {
    float x0 = outX(worldRect.getMinX()), x1 = outX(worldRect.getMaxX());
    float y0 = outY(worldRect.getMaxY()), y1 = outY(worldRect.getMinY());
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    PixelBox box{static_cast<int>(std::lround(std::clamp(x0, -1.0e6f, 1.0e6f))),
                 static_cast<int>(std::lround(std::clamp(y0, -1.0e6f, 1.0e6f))),
                 static_cast<int>(std::lround(std::clamp(x1, -1.0e6f, 1.0e6f))),
                 static_cast<int>(std::lround(std::clamp(y1, -1.0e6f, 1.0e6f)))};
    clips_.push_back(box.intersect(currentClip()));
    applyClip();
}

void SdlRenderer::popClipRect() {
    if (clips_.empty()) {
        ENG_LOG("SdlRenderer: popClipRect without a clip rectangle; ignored");
        return;
    }
    clips_.pop_back();
    applyClip();
}

// ---------------------------------------------------------------- stencils

SDL_Texture* SdlRenderer::currentTarget() const { return SDL_GetRenderTarget(renderer_); }

void SdlRenderer::switchTarget(SDL_Texture* target) {
    flushBatch();
    SDL_SetRenderTarget(renderer_, target);
    // SDL resets the clip with every change of target.
    SDL_RenderSetClipRect(renderer_, nullptr);
    applyClip();
}

SdlRenderer::TargetPair& SdlRenderer::targetsAtDepth(std::size_t depth) {
    while (targets_.size() <= depth) targets_.push_back({});
    TargetPair& pair = targets_[depth];
    auto make = [&]() -> SDL_Texture* {
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, kPictureFormat, SDL_TEXTUREACCESS_TARGET, outputWidth_, outputHeight_);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_Texture* before = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, t);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer_, before);
        return t;
    };
    if (!pair.mask) pair.mask = make();
    if (!pair.content) pair.content = make();
    if (!pair.mask || !pair.content) {
        static bool told = false;
        if (!told)
            ENG_LOG("SdlRenderer: no drawing into textures (%s); stencils show their content unmasked", SDL_GetError());
        told = true;
    }
    return pair;
}

void SdlRenderer::releaseTargets() {
    for (TargetPair& pair : targets_) {
        if (pair.mask) SDL_DestroyTexture(pair.mask);
        if (pair.content) SDL_DestroyTexture(pair.content);
    }
    targets_.clear();
}

void SdlRenderer::noteDrawn(const PixelBox& box) {
    if (stencils_.empty()) return;
    StencilLevel& level = stencils_.back();
    if (level.drawingMask)
        level.maskBox = level.maskBox.unite(box);
    else
        level.contentBox = level.contentBox.unite(box);
}

void SdlRenderer::beginStencil(float alphaThreshold) {
    settleClear();
    StencilLevel level;
    level.threshold = alphaThreshold;
    level.outer = currentTarget();
    level.usable = inFrame_;
    if (level.usable) {
        TargetPair& pair = targetsAtDepth(stencils_.size());
        level.usable = pair.mask && pair.content;
    }
    stencils_.push_back(level);
    if (level.usable) switchTarget(targets_[stencils_.size() - 1].mask);
}

void SdlRenderer::beginStencilContent() {
    if (stencils_.empty() || !stencils_.back().drawingMask) {
        ENG_LOG("SdlRenderer: stencil content without a stencil; ignored");
        return;
    }
    StencilLevel& level = stencils_.back();
    level.drawingMask = false;
    if (level.usable) switchTarget(targets_[stencils_.size() - 1].content);
}

void SdlRenderer::endStencil() {
    if (stencils_.empty()) {
        ENG_LOG("SdlRenderer: endStencil without a stencil; ignored");
        return;
    }
    if (stencils_.back().drawingMask) {
        ENG_LOG("SdlRenderer: a stencil closed before its content; nothing shown");
        stencils_.back().drawingMask = false;
    }
    StencilLevel level = stencils_.back();
    std::size_t depth = stencils_.size() - 1;
    stencils_.pop_back();
    if (!level.usable) {
        // Without scratch targets the stencil's draws went nowhere and the content went
        // straight to the output: it is shown unmasked.
        noteDrawn(level.contentBox);
        return;
    }
    TargetPair& pair = targets_[depth];
    PixelBox shown = composeStencil(level, pair.mask, pair.content);
    clearBox(pair.mask, level.maskBox);
    clearBox(pair.content, level.contentBox);
    switchTarget(level.outer);
    noteDrawn(shown);
}

void SdlRenderer::clearBox(SDL_Texture* target, const PixelBox& box) {
    if (box.empty()) return;
    flushBatch();
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_Rect rect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    SDL_RenderFillRect(renderer_, &rect);
    counted(nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// The content was blended onto a transparent target, so its colours are premultiplied by its
// alpha. Masked, each pixel keeps its colour and takes the mask's share of its alpha; the
// result goes back to straight alpha so it blends onto the outer target like any picture.
// Done on the CPU because the software rasteriser has no custom blend modes, and only over
// the box where both the mask and the content drew.
SdlRenderer::PixelBox SdlRenderer::composeStencil(const StencilLevel& level, SDL_Texture* mask, SDL_Texture* content) {
    flushBatch();
    PixelBox box = level.maskBox.intersect(level.contentBox);
    if (box.empty()) return {};
    int w = box.x1 - box.x0, h = box.y1 - box.y0;
    SDL_Rect rect{box.x0, box.y0, w, h};
    std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<Uint32> maskPx(count), contentPx(count);
    SDL_SetRenderTarget(renderer_, mask);
    if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_ARGB8888, maskPx.data(), w * 4) != 0) return {};
    SDL_SetRenderTarget(renderer_, content);
    if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_ARGB8888, contentPx.data(), w * 4) != 0) return {};
    for (std::size_t i = 0; i < count; ++i) {
        Uint32 m = maskPx[i] >> 24;
        Uint32 p = contentPx[i];
        Uint32 a = p >> 24;
        Uint32 shownAlpha = (a * m + 127) / 255;
        if (shownAlpha == 0) {
            contentPx[i] = 0;
            continue;
        }
        auto straight = [a](Uint32 premultiplied) { return std::min<Uint32>(255, (premultiplied * 255 + a / 2) / a); };
        Uint32 r = straight((p >> 16) & 0xff), g = straight((p >> 8) & 0xff), b = straight(p & 0xff);
        contentPx[i] = (shownAlpha << 24) | (r << 16) | (g << 8) | b;
    }
    if (!composeTexture_ || composeWidth_ < w || composeHeight_ < h) {
        if (composeTexture_) SDL_DestroyTexture(composeTexture_);
        composeWidth_ = std::max(composeWidth_, w);
        composeHeight_ = std::max(composeHeight_, h);
        composeTexture_ =
            SDL_CreateTexture(renderer_, kPictureFormat, SDL_TEXTUREACCESS_STREAMING, composeWidth_, composeHeight_);
        if (!composeTexture_) return {};
        SDL_SetTextureBlendMode(composeTexture_, SDL_BLENDMODE_BLEND);
    }
    SDL_Rect src{0, 0, w, h};
    SDL_UpdateTexture(composeTexture_, &src, contentPx.data(), w * 4);
    switchTarget(level.outer);
    SDL_RenderCopy(renderer_, composeTexture_, &src, &rect);
    counted(composeTexture_);
    return box;
}

// ---------------------------------------------------------------- screenshots

void SdlRenderer::requestScreenshot(std::string path) { pendingShots_.push_back(std::move(path)); }

std::optional<SdlRenderer::Image> SdlRenderer::readDesignArea() {
    PixelBox box = viewportBox_.intersect(PixelBox{0, 0, outputWidth_, outputHeight_});
    if (box.empty()) return std::nullopt;
    Image image;
    image.width = box.x1 - box.x0;
    image.height = box.y1 - box.y0;
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    flushBatch();
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_Rect rect{box.x0, box.y0, image.width, image.height};
    int rc = SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4);
    SDL_SetRenderTarget(renderer_, before);
    if (before) applyClip();
    if (rc != 0) {
        ENG_LOG("SdlRenderer: cannot read the frame back: %s", SDL_GetError());
        return std::nullopt;
    }
    // What the game left uncovered reads as opaque black, as it looks on screen.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

bool SdlRenderer::savePng(const Image& image, const std::string& path) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        ENG_LOG("SdlRenderer: cannot wrap the picture for \"%s\": %s", path.c_str(), SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        ENG_LOG("SdlRenderer: cannot save \"%s\": %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

namespace {

// An SDL stream that appends whatever is written to a byte vector.
size_t appendToVector(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
}

Sint64 vectorSize(SDL_RWops* stream) {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1)->size());
}

Sint64 vectorSeek(SDL_RWops* stream, Sint64 offset, int whence) {
    // Only asked where it stands; a PNG is written front to back.
    return whence == RW_SEEK_CUR && offset == 0 ? vectorSize(stream) : -1;
}

int closeVectorStream(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

std::optional<std::vector<uint8_t>> SdlRenderer::encodePng(const Image& image) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        ENG_LOG("SdlRenderer: cannot wrap a picture: %s", SDL_GetError());
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) {
        SDL_FreeSurface(surface);
        return std::nullopt;
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = vectorSize;
    stream->seek = vectorSeek;
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = appendToVector;
    stream->close = closeVectorStream;
    stream->hidden.unknown.data1 = &bytes;
    int rc = IMG_SavePNG_RW(surface, stream, 1);
    SDL_FreeSurface(surface);
    if (rc != 0) {
        ENG_LOG("SdlRenderer: cannot encode a picture: %s", IMG_GetError());
        return std::nullopt;
    }
    return bytes;
}

void SdlRenderer::takeRequestedScreenshots() {
    if (pendingShots_.empty()) return;
    std::vector<std::string> paths = std::move(pendingShots_);
    pendingShots_.clear();
    std::optional<Image> image = readDesignArea();
    if (!image) return;
    for (const std::string& path : paths)
        if (screenshotWriter_ ? screenshotWriter_(*image, path) : savePng(*image, path)) savedShots_.push_back(path);
}

std::vector<std::string> SdlRenderer::takeSavedScreenshots() {
    std::vector<std::string> saved = std::move(savedShots_);
    savedShots_.clear();
    return saved;
}

}  // namespace eng
