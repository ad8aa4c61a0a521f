#pragma once

#include "tools/assetgen/PaintJob.h"

namespace assetgen {

// The emoticon bubbles beside the ship and over the bosses: a speech bubble whose tail points
// back at who speaks, a simple face with a mood, and a short word.
class FacePainter {
public:
    static bool paint(PaintJob& job);

private:
    static void face(Canvas& c, float cx, float cy, float r, const std::string& mood);
};

}  // namespace assetgen
