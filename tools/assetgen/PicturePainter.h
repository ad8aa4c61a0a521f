#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/TextPainter.h"

#include <string>

namespace assetgen {

// Paints one picture row: hands the look to the painter family that knows its keyword.
class PicturePainter {
public:
    // False, with `error`, when no family knows the keyword or its parameters are wrong.
    static bool paint(const ManifestRow& row, TextPainter& text, Canvas& canvas, std::string& error);
};

}  // namespace assetgen
