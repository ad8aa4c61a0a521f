#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Look.h"
#include "tools/assetgen/TextPainter.h"

#include <string>

namespace assetgen {

// One picture to paint: its look, the canvas of the stated size, the text painter, and where a
// painter reports what it could not do.
struct PaintJob {
    const Look& look;     // keyword and parameters from the manifest
    Canvas& canvas;       // already sized, fully transparent
    TextPainter& text;    // Roboto at any size
    std::string& error;   // set when the look cannot be painted
    float w;              // canvas width
    float h;              // canvas height
};

}  // namespace assetgen
