#pragma once

#include "engine/Color4B.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace test {

// Writes a PNG of one colour, so tests make the pictures they load instead of keeping art.
bool makeTestImage(const std::string& path, int width, int height, eng::Color4B rgba);
// Writes a PNG whose pixel (x, y), counted from the top-left, is pixel(x, y).
bool makeTestImage(const std::string& path, int width, int height,
                   const std::function<eng::Color4B(int x, int y)>& pixel);
// The bytes of such a PNG, as a download would deliver them.
std::vector<uint8_t> testImageBytes(int width, int height, eng::Color4B rgba);
// The PNG bytes of a surface of any layout (empty when it cannot be encoded); the surface stays
// the caller's.
std::vector<uint8_t> pngBytesOf(SDL_Surface* surface);

}  // namespace test
