#pragma once

#include "engine/Color4B.h"
#include "engine/Font.h"
#include "engine/Node.h"
#include "engine/RefPtr.h"
#include "engine/Texture.h"

#include <string>
#include <vector>

namespace eng {

// Where the lines of a multi-line label sit against the widest one.
enum class TextHAlignment { Left, Center, Right };

// Text in a TrueType font. "\n" breaks lines. Its content size is the text's measure: the
// widest line across, the line height times the number of lines down; it is anchored at its
// centre. The text is turned into a picture of white glyphs only when it is drawn, and again
// only after the text, the font or the alignment changed; colour and opacity tint that picture.
class Label : public Node {
public:
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize);
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize);

    // text
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    std::size_t getLineCount() const { return lines_.size(); }
    // Another face or size; false (and a log line) keeps the current one when the file is missing.
    bool setFont(const std::string& fontFile, float fontSize);
    const std::string& getFontFile() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }

    // look
    void setTextColor(Color4B color) { textColor_ = color; }  // glyph colour, times the node colour
    Color4B getTextColor() const { return textColor_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return alignment_; }

    // drawing
    Texture* getTexture();  // the rendered text, made now if it is out of date; null for no text
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    void layout();         // splits the text and measures it
    void renderTexture();  // draws the lines into a fresh texture

    std::string text_;                  // as set, with its line breaks
    std::vector<std::string> lines_;    // text_ split at "\n"
    std::vector<int> lineWidths_;       // measured width of each line, pixels
    std::string fontFile_;              // the asset name it was asked for
    float fontSize_ = 0;                // as asked for; the face is opened at the nearest pixel size
    RefPtr<Font> font_;                 // the open face
    Color4B textColor_{255, 255, 255, 255};
    TextHAlignment alignment_ = TextHAlignment::Left;
    RefPtr<Texture> texture_;           // the rendered text, or null before the first draw
    bool textureDirty_ = true;          // texture_ no longer matches the text
};

}  // namespace eng
