/*
 * Turns text into a textured quad in two stages that run at different times. layout() splits and
 * measures as soon as the text or the open font changes, so the content size is right when the
 * setter returns. renderTexture() waits until getTexture() finds textureDirty_ set, which draw()
 * asks for only when the label will show. font_ has to be set before layout() runs; initWithTTF()
 * sees to that by failing when there is no font.
 */
#include "engine/Label.h"

#include "engine/FontCache.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Rounds to the nearest whole pixel, halves away from zero: 12.5 gives 13. Anything that rounds
// below 1, negative sizes included, gives 1.
int pixelSizeFor(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }
}  // namespace

// A label whose init fails is released here and the caller gets null; otherwise it is handed to
// autorelease(), so a caller that wants to keep it must hold its own reference.
Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize) {
    auto* label = new Label();
    if (!label->initWithTTF(text, fontFile, fontSize)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    if (!Node::init()) return false;
    Font* font = FontCache::instance().getFont(fontFile, pixelSizeFor(fontSize));
    if (!font) {
        ENG_LOG("Label: no font \"%s\" for \"%s\"", fontFile.c_str(), text.c_str());
        return false;
    }
    font_ = font;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    text_ = text;
    setAnchorPoint({0.5f, 0.5f});
    layout();
    return true;
}

// ---------------------------------------------------------------- text

void Label::setString(const std::string& text) {
    // An unchanged text keeps its picture, so setting the same string every frame costs only a
    // comparison.
    if (text == text_) return;
    text_ = text;
    layout();
}

bool Label::setFont(const std::string& fontFile, float fontSize) {
    Font* font = FontCache::instance().getFont(fontFile, pixelSizeFor(fontSize));
    if (!font) {
        ENG_LOG("Label: no font \"%s\", keeping \"%s\"", fontFile.c_str(), fontFile_.c_str());
        return false;
    }
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    // Sizes 19.8 and 20.2 both ask for 20 pixels. When the cache returns the font already in use,
    // only the recorded name and size change and the picture stays valid.
    if (font != font_.get()) {
        font_ = font;
        layout();
    }
    return true;
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    // Alignment moves lines within the widest one but changes no measure, so the picture is redone
    // without a new layout.
    textureDirty_ = true;
}

void Label::layout() {
    lines_.clear();
    lineWidths_.clear();
    std::size_t from = 0;
    // Each newline adds a line, even at the end: "a\n" gives "a" and an empty line. An empty text
    // gives one empty line, so lines_ is never empty and the label stays one line high.
    while (true) {
        std::size_t brk = text_.find('\n', from);
        lines_.push_back(text_.substr(from, brk == std::string::npos ? std::string::npos : brk - from));
        if (brk == std::string::npos) break;
        from = brk + 1;
    }
    int widest = 0;
    for (const std::string& line : lines_) {
        lineWidths_.push_back(font_->measureWidth(line));
        widest = std::max(widest, lineWidths_.back());
    }
    setContentSize({static_cast<float>(widest),
                    static_cast<float>(font_->getLineHeight() * static_cast<int>(lines_.size()))});
    textureDirty_ = true;
}

// ---------------------------------------------------------------- drawing

void Label::renderTexture() {
    // Cleared before the early return below, so a text with nothing to show is not tried again at
    // each draw.
    textureDirty_ = false;
    texture_ = nullptr;
    int width = static_cast<int>(contentSize_.width);
    int lineHeight = font_->getLineHeight();
    int height = lineHeight * static_cast<int>(lines_.size());
    if (width <= 0 || height <= 0) return;

    // White everywhere, ink only in the alpha: a filtering backend then blends no dark fringe
    // into the glyphs' edges.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    for (std::size_t a = 3; a < pixels.size(); a += 4) pixels[a] = 0;
    std::vector<uint8_t> glyphs;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        int lineW = 0, lineH = 0;
        // A line that yields no glyphs is skipped, but its row stays reserved because y0 follows
        // the index.
        if (!font_->renderLine(lines_[i], glyphs, lineW, lineH)) continue;
        // With a picture 100 wide and a line of 40, Center gives 30 and Right 60.
        int x0 = 0;
        if (alignment_ == TextHAlignment::Center) x0 = (width - lineW) / 2;
        else if (alignment_ == TextHAlignment::Right) x0 = width - lineW;
        int y0 = lineHeight * static_cast<int>(i);
        // Only the part of the line inside the picture; lines that touch keep the stronger ink.
        int xFrom = std::max(0, -x0), xTo = std::min(lineW, width - x0);
        // x0 goes negative when a line renders wider than the picture: at width 40 and lineW 44,
        // Center gives -2, so columns 2 to 41 are copied. Glyph rows taller than lineHeight run
        // into the next line's rows, and on the last line they are cut at the bottom edge.
        int yFrom = std::max(0, -y0), yTo = std::min(lineH, height - y0);
        for (int y = yFrom; y < yTo; ++y) {
            const uint8_t* src = glyphs.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(lineW) +
                                                  static_cast<std::size_t>(xFrom)) * 4;
            uint8_t* dst = pixels.data() + (static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(width) +
                                            static_cast<std::size_t>(x0 + xFrom)) * 4;
            // Only the alpha is taken over, which keeps the picture white for draw() to tint.
            for (int x = xFrom; x < xTo; ++x, src += 4, dst += 4) dst[3] = std::max(dst[3], src[3]);
        }
    }
    texture_ = Texture::create(width, height, std::move(pixels), "label:" + text_);
}

Texture* Label::getTexture() {
    if (textureDirty_) renderTexture();
    return texture_.get();
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // Nothing reads the text's picture in a walk that shows nothing: it is not rendered for it
    // (a headless run's score and timer labels change every few frames).
    if (renderer.showsNothing()) return;
    // The two alphas multiply and the division truncates: 128 with 128 gives 64, while 15 with 16
    // gives 0. Testing the result before getTexture() spares an invisible label its rendering.
    uint8_t opacity = static_cast<uint8_t>(displayedOpacity_ * textColor_.a / 255);
    if (opacity == 0) return;
    Texture* texture = getTexture();
    if (!texture) return;
    TexturedQuad quad;
    quad.texture = texture;
    quad.nodeToWorld = nodeToWorld;
    quad.size = contentSize_;
    quad.source = Rect(Vec2(), texture->getContentSize());
    // The glyphs are white, so the tint is the colour seen. Channels multiply like the alphas; 255
    // on one side leaves the other unchanged.
    quad.tint = Color3B(static_cast<uint8_t>(displayedColor_.r * textColor_.r / 255),
                        static_cast<uint8_t>(displayedColor_.g * textColor_.g / 255),
                        static_cast<uint8_t>(displayedColor_.b * textColor_.b / 255));
    quad.opacity = opacity;
    renderer.drawTexturedQuad(quad);
}

}  // namespace eng
