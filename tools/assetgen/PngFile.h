#pragma once

#include "tools/assetgen/Canvas.h"

#include <string>

namespace assetgen {

// Writes a canvas as an RGBA PNG through SDL2_image. The file appears whole or not at all: it is
// written beside its place and renamed into it.
class PngFile {
public:
    static bool save(const Canvas& canvas, const std::string& path, std::string& error);
};

}  // namespace assetgen
