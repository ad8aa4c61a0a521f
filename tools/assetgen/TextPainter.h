#pragma once

#include "tools/assetgen/Canvas.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct _TTF_Font;

namespace assetgen {

// Words on buttons, signs and pages, set in Roboto with SDL2_ttf. Text is centred on the
// capital letters' middle, so a one-word button reads as centred, and it shrinks until it fits
// the room it is given. Pictures painted on several threads share one painter: the font library
// is used by one of them at a time.
class TextPainter {
public:
    enum class Weight { Thin, Regular, Bold };

    explicit TextPainter(std::string fontDir);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // False when the font library could not start or a Roboto face is missing.
    bool ready(std::string& error);

    // Lines stacked and centred on (cx, cy), at `size` pixels unless they need less to fit
    // `maxWidth` × `maxHeight`.
    void drawCentred(Canvas& canvas, const std::vector<std::string>& lines, float cx, float cy, float size,
                     float maxWidth, float maxHeight, Color color, Weight weight = Weight::Bold);
    void drawCentred(Canvas& canvas, const std::string& line, float cx, float cy, float size, float maxWidth,
                     Color color, Weight weight = Weight::Bold) {
        drawCentred(canvas, std::vector<std::string>{line}, cx, cy, size, maxWidth, size * 1.4f, color, weight);
    }
    // One line with its left end at x, centred vertically on y.
    void drawLeft(Canvas& canvas, const std::string& line, float x, float cy, float size, float maxWidth, Color color,
                  Weight weight = Weight::Regular);

private:
    _TTF_Font* font(Weight weight, int size);
    int measure(_TTF_Font* font, const std::string& line);
    void drawLine(Canvas& canvas, _TTF_Font* font, int size, const std::string& line, float left, float capMiddle,
                  Color color);

    std::mutex lock_;                                      // the font library is not thread-safe
    std::string fontDir_;                                  // where the Roboto faces are
    bool started_ = false;                                 // the font library is running
    std::map<std::pair<int, int>, _TTF_Font*> fonts_;      // open faces by (weight, size)
};

}  // namespace assetgen
