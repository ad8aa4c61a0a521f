/*
 * Turns each drawing call into a Call entry stamped with the clip and stencil nesting of that
 * moment, and filters the list when a test asks. The stamp is taken inside record(), so whether a
 * method changes the nesting before or after calling it decides how its own entry is counted.
 * Starting a frame drops the entries but leaves the nesting as it is, so pushes and pops have to
 * balance.
 */
#include "support/RecordingRenderer.h"

#include "engine/Texture.h"

namespace test {

// The reference points into calls_, and the next record() may move the entries, so callers fill it
// in at once and do not keep it.
RecordingRenderer::Call& RecordingRenderer::record(Kind kind) {
    Call& call = calls_.emplace_back();
    call.kind = kind;
    call.stencilDepth = static_cast<int>(masking_.size());
    // The innermost bracket alone decides whether a call counts as mask or as content.
    call.stencilMask = !masking_.empty() && masking_.back();
    call.clipDepth = clipDepth_;
    return call;
}

void RecordingRenderer::drawTexturedQuad(const eng::TexturedQuad& quad) {
    Call& call = record(Kind::Quad);
    call.texture = quad.texture;
    call.textureKey = quad.texture ? quad.texture->getKey() : "";
    call.size = quad.size;
    call.centre = quad.nodeToWorld.apply({quad.size.width * 0.5f, quad.size.height * 0.5f});
    call.worldBox = quad.nodeToWorld.applyToRect({0, 0, quad.size.width, quad.size.height});
    call.source = quad.source;
    call.tint = quad.tint;
    call.opacity = quad.opacity;
    call.flippedX = quad.flippedX;
}

void RecordingRenderer::drawSolidRect(const eng::AffineTransform& nodeToWorld, eng::Size size, eng::Color4B color) {
    Call& call = record(Kind::SolidRect);
    call.size = size;
    call.centre = nodeToWorld.apply({size.width * 0.5f, size.height * 0.5f});
    call.worldBox = nodeToWorld.applyToRect({0, 0, size.width, size.height});
    call.color = color;
    call.opacity = color.a;
}

void RecordingRenderer::pushClipRect(const eng::Rect& worldRect) {
    record(Kind::PushClip).clip = worldRect;
    ++clipDepth_;
}

void RecordingRenderer::popClipRect() {
    // Lowered before recording so that a pop carries the same depth as its push: for a single
    // rectangle the push has 0, the quads inside 1 and the pop 0.
    --clipDepth_;
    record(Kind::PopClip);
}

void RecordingRenderer::beginStencil(float alphaThreshold) {
    record(Kind::BeginStencil).threshold = alphaThreshold;
    masking_.push_back(true);
}

void RecordingRenderer::beginStencilContent() {
    // The flag flips before the entry is made, so the entry itself already counts as content,
    // still at the depth of its bracket.
    if (!masking_.empty()) masking_.back() = false;
    record(Kind::BeginStencilContent);
}

void RecordingRenderer::endStencil() {
    if (!masking_.empty()) masking_.pop_back();
    record(Kind::EndStencil);
}

std::vector<RecordingRenderer::Call> RecordingRenderer::quads() const {
    std::vector<Call> out;
    for (const Call& call : calls_)
        if (call.kind == Kind::Quad) out.push_back(call);
    return out;
}

std::vector<RecordingRenderer::Call> RecordingRenderer::shownQuads() const {
    std::vector<Call> out;
    for (const Call& call : calls_)
        if (call.kind == Kind::Quad && !call.stencilMask) out.push_back(call);
    return out;
}

std::vector<std::string> RecordingRenderer::shownTextureKeys() const {
    std::vector<std::string> keys;
    for (const Call& call : shownQuads()) keys.push_back(call.textureKey);
    return keys;
}

}  // namespace test
