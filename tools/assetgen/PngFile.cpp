/*
 * Wraps RGBA pixels in an SDL surface, saves it as a PNG under a partial name and renames that
 * into place; the canvas overload only converts and passes on.
 */
#include "tools/assetgen/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <vector>

namespace assetgen {

bool PngFile::save(const Canvas& canvas, const std::string& path, std::string& error) {
    return save(canvas.rgba8(), canvas.width(), canvas.height(), path, error);
}

bool PngFile::save(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path,
                   std::string& error) {
    std::vector<uint8_t> pixels = rgba;  // SDL wants a writable buffer
    // The surface borrows `pixels`, so that vector must outlive it; a row is width * 4 bytes, with
    // no padding.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("cannot make a surface: ") + SDL_GetError();
        return false;
    }
    std::string partial = path + ".partial";
    bool ok = IMG_SavePNG(surface, partial.c_str()) == 0;
    if (!ok) error = std::string("cannot write ") + partial + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot move " + partial + " into place";
        ok = false;
    }
    // Reached after a failed save or a failed rename, so the partial file is dropped in both
    // cases.
    if (!ok) std::remove(partial.c_str());
    return ok;
}

}  // namespace assetgen
