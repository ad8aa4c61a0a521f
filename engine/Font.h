#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

struct _TTF_Font;  // SDL2_ttf's font, kept opaque so that users of the engine never see SDL

namespace eng {

// One TrueType face opened at one pixel size; labels measure and draw their text with it.
class Font : public Ref {
public:
    // The face in the file at `path` (a full path) at `pixelSize`; null and a log line when the
    // file cannot be opened as a font.
    static Font* create(const std::string& path, int pixelSize);
    bool init(const std::string& path, int pixelSize);

    // metrics
    const std::string& getPath() const { return path_; }
    int getPixelSize() const { return pixelSize_; }
    int getLineHeight() const { return lineHeight_; }  // distance from one line to the next
    int measureWidth(const std::string& utf8Line) const;

    // glyphs: one line as white pixels whose alpha is the glyphs' coverage, rows top down;
    // false for an empty line or text the font cannot lay out
    bool renderLine(const std::string& utf8Line, std::vector<uint8_t>& rgba, int& width, int& height) const;

    Font() = default;

protected:
    ~Font() override;

private:
    std::string path_;           // the font file
    int pixelSize_ = 0;          // the size it was opened at
    int lineHeight_ = 0;         // line skip of the face at that size
    _TTF_Font* font_ = nullptr;  // the open face
};

}  // namespace eng
