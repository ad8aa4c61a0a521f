#pragma once

#include <cstdint>
#include <vector>

namespace eng {

// The off-screen output's pixels (32-bit ARGB, straight alpha), drawn on directly by our own
// loops. SDL's software rasteriser spends more on each call (queueing it, recomputing its blit
// for every change of tint, clipping through three layers) than on the pixels of a small
// sprite; a battle draws thousands of those a frame. Every operation leaves exactly the pixels
// SDL's own blit or fill would, so a frame looks the same whichever of the two drew a sprite.
//
// Every operation is cut to a clip box as well as to the canvas, so that the same list of
// draws can be run on separate bands of rows, by separate threads, with the same result.
class SoftwareCanvas {
public:
    struct Box {  // pixels, half-open
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Where each row of a picture is not fully transparent: a frame around the screen or a ring
    // is mostly clear inside, and a blend need not even read the clear stretches.
    struct RowRuns {
        std::vector<uint32_t> first;  // per row, where its runs start in `runs`; one more at the end
        std::vector<uint16_t> runs;   // pairs of columns, from and past, of pixels to blend
    };
    // A picture to blend: rows of 32-bit pixels, `pitch` pixels apart.
    struct Picture {
        const uint32_t* pixels = nullptr;
        int pitch = 0;       // pixels from one row to the next
        int width = 0, height = 0;
        bool rgba = false;   // bytes R, G, B, A (the engine's own pictures) rather than ARGB words
        const RowRuns* runs = nullptr;  // when known: blends of it at its own size skip the clear stretches
    };
    // What a blend multiplies the picture by, as SDL's colour and alpha modulation does.
    struct Modulation {
        uint8_t r = 255, g = 255, b = 255, a = 255;
        bool none() const { return (r & g & b & a) == 255; }
    };

    uint32_t* pixels = nullptr;  // not owned
    int pitch = 0;               // pixels from one row to the next
    int width = 0, height = 0;

    // The pixels SDL's software rasteriser fills for a rectangle given in floats: its corner
    // and its size each cut to whole pixels, at least one pixel across.
    static Box filledBy(float x, float y, float w, float h);

    // The runs of a picture's rows; clear stretches shorter than a few pixels are kept in.
    static RowRuns runsOf(const Picture& picture);

    // drawing
    // The part (sx, sy, w, h) of `picture` blended source-over with its top left at (x, y).
    void blend(const Picture& picture, int sx, int sy, int w, int h, int x, int y, Modulation mod, Box clip) const;
    // The part (sx, sy, sw, sh) of `picture` stretched over `to`, each pixel taking the picture's
    // pixel under its centre (stepped in 16.16 fixed point, as SDL steps). SDL blends while it
    // stretches with its tinting arithmetic, tint or not; stretching first into a picture of its
    // own (as it does for one reaching past the output's edge) it blends as `blend` does:
    // `asStretched` picks the first.
    void blendScaled(const Picture& picture, int sx, int sy, int sw, int sh, Box to, Modulation mod,
                     bool asStretched, Box clip) const;
    // The part (sx, sy, sw, sh) of `picture` turned `degrees` clockwise about the middle of the
    // rectangle (x, y, w, h) it is shown in, mirrored first if asked, and blended as `blend`
    // does. The picture is stretched to the rectangle's whole pixels and turned pixel by pixel
    // the way SDL's software rasteriser turns it, so the same pixels land; turns by a multiple
    // of a quarter, which SDL takes a path of its own for, are not drawn here (false).
    bool blendTurned(const Picture& picture, int sx, int sy, int sw, int sh, float x, float y, float w, float h,
                     double degrees, bool flipX, bool flipY, Modulation mod, Box clip) const;
    static bool turnsByQuarters(double degrees);  // SDL's own test
    // The turned picture itself, as SDL turns it before blending it: `box` is where it lies from
    // the rectangle's whole-pixel corner, `out` its pixels (ARGB, clear where the picture is not).
    static bool turnedPicture(const Picture& picture, int sx, int sy, int sw, int sh, float w, float h, double degrees,
                              bool flipX, bool flipY, std::vector<uint32_t>& out, Box& box);

    // The box filled with a colour: replacing what is there when opaque, blended otherwise.
    void fill(Box box, uint8_t r, uint8_t g, uint8_t b, uint8_t a, Box clip) const;

private:
    Box cut(Box box, Box clip) const;
};

}  // namespace eng
