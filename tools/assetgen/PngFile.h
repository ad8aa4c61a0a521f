#pragma once

#include "tools/assetgen/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Writes a canvas as an RGBA PNG through SDL2_image. The file appears whole or not at all: it is
// written beside its place and renamed into it.
class PngFile {
public:
    static bool save(const Canvas& canvas, const std::string& path, std::string& error);
    // Straight-alpha RGBA8 pixels, rows from the top.
    static bool save(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path,
                     std::string& error);
};

}  // namespace assetgen
