/*
 * Draws pictures and filled boxes onto a 32-bit ARGB pixel buffer on the CPU, four pixels at a
 * time where SSE2 is available. A call that blends a picture checks or cuts its source rectangle,
 * cuts the destination to the canvas and the clip, then runs a row loop ending in the plain or the
 * modulated blend. The two blends round differently, so the choice between them shows in the
 * pixels, and vector and single-pixel forms have to change together. Pitches count pixels, not
 * bytes. Scratch tables are thread-local and are reused by later calls on the same thread.
 */
#include "engine/SoftwareCanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {

// The engine's pictures keep bytes R, G, B, A; the canvas holds ARGB words (bytes B, G, R, A on
// a little-endian machine): red and blue change places.
inline uint32_t argbOf(uint32_t rgbaWord) {
    // Alpha and green stay in place while the outer two colour bytes swap: 0x44332211 becomes
    // 0x44112233.
    return (rgbaWord & 0xff00ff00u) | ((rgbaWord >> 16) & 0xffu) | ((rgbaWord & 0xffu) << 16);
}

// An unmodulated blend. Each channel takes (s * a >> 8) + (d * (255 - a) >> 8), and the alpha
// (255 * a >> 8) + (da * (255 - a) >> 8); fully transparent pixels leave the canvas alone and
// opaque ones replace it. Red and blue go through one multiply each way.
inline uint32_t blendPlain(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const uint32_t ia = 255 - a;
    // Red and blue sit 16 bits apart, and a byte times at most 254 fits in 16 bits, so neither
    // product runs into the other. The mask drops the fraction bits that red's product shifts down
    // towards blue. With a = 128, a source red of 200 over 100 gives 100 + 49 = 149.
    const uint32_t rb = (((s & 0xff00ffu) * a >> 8) & 0xff00ffu) + (((d & 0xff00ffu) * ia >> 8) & 0xff00ffu);
    const uint32_t g = (((s >> 8) & 0xffu) * a >> 8) + (((d >> 8) & 0xffu) * ia >> 8);
    // Both terms round down, so a half-transparent pixel (a = 128) over an opaque canvas leaves an
    // alpha of 127 + 126 = 253.
    const uint32_t alpha = (255 * a >> 8) + ((d >> 24) * ia >> 8);
    return (alpha << 24) | rb | (g << 8);
}

// A tinted or faded blend: the colour and alpha are multiplied by the modulation, the colour by
// the alpha, and the result laid over the canvas, each step divided by 255 and rounded down.
inline uint32_t blendModulated(uint32_t s, uint32_t d, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
    // Picture alpha and modulation alpha combine first, because the faded alpha decides whether
    // the pixel is skipped, copied or mixed: 128 faded by 128 gives 64.
    uint32_t sa = (s >> 24) * ma / 255;
    if (sa == 0) return d;
    uint32_t sr = ((s >> 16) & 0xffu) * mr / 255, sg = ((s >> 8) & 0xffu) * mg / 255, sb = (s & 0xffu) * mb / 255;
    if (sa == 255) return 0xff000000u | (sr << 16) | (sg << 8) | sb;
    // The colour is premultiplied here, so the canvas share can simply be added. A tinted red of
    // 100 at alpha 64 becomes 25, and over a canvas red of 100 it gives 25 + 191 * 100 / 255 = 99.
    sr = sr * sa / 255, sg = sg * sa / 255, sb = sb * sa / 255;
    const uint32_t ia = 255 - sa;
    const uint32_t dr = sr + ia * ((d >> 16) & 0xffu) / 255;
    const uint32_t dg = sg + ia * ((d >> 8) & 0xffu) / 255;
    const uint32_t db = sb + ia * (d & 0xffu) / 255;
    // The sum cannot pass 255, since sa and ia add up to 255 and the canvas share is at most ia.
    // The same bound holds for the colours, so no channel carries into its neighbour when they are
    // packed. An opaque canvas stays opaque.
    const uint32_t da = sa + ia * (d >> 24) / 255;
    return (da << 24) | (dr << 16) | (dg << 8) | db;
}

#if defined(__SSE2__)

// Four pixels at a time, in 16-bit lanes, with the same arithmetic as the single-pixel forms
// above: x / 255 rounded down is (x + 1 + (x >> 8)) >> 8 for every product of two bytes.
inline __m128i div255(__m128i x) {
    // The largest product, 255 * 255 = 65025, makes the sum 65280, which still fits an unsigned
    // 16-bit lane and gives 255. Around the first step, 254 gives 255 >> 8 = 0 and 255 gives 256
    // >> 8 = 1. The shifts must be logical, as products above 32767 have the lane's top bit set.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

inline __m128i argbOf4(__m128i s) {
    // The vector form of argbOf: the mask keeps alpha and green, and the two shifts exchange the
    // other bytes within each 32-bit pixel.
    const __m128i mask = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m128i low = _mm_set1_epi32(0xff);
    return _mm_or_si128(_mm_and_si128(s, mask), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(s, 16), low),
                                                             _mm_slli_epi32(_mm_and_si128(s, low), 16)));
}

// Each pixel's alpha in all four of its 16-bit lanes, for the two pixels of one half.
inline __m128i alphaLanes(__m128i half) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(half, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// All four pixels go through the mixing arithmetic, and comparison masks then put back the results
// for alpha 0 and 255, which blendPlain returns early.
inline __m128i blendPlain4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a32 = _mm_srli_epi32(s, 24);
    const __m128i none = _mm_cmpeq_epi32(a32, zero);
    const __m128i whole = _mm_cmpeq_epi32(a32, _mm_set1_epi32(255));
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i all = _mm_set1_epi16(255);
    auto half = [&](__m128i sh, __m128i dh) {
        const __m128i a = alphaLanes(sh);
        const __m128i sm = _mm_or_si128(a, alphaLane);  // the alpha lane takes 255, the colours a
        // The canvas weight is 255 - a in all four lanes, alpha included, just as blendPlain uses
        // ia for colour and alpha alike.
        const __m128i dm = _mm_sub_epi16(all, a);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sh, sm), 8), _mm_srli_epi16(_mm_mullo_epi16(dh, dm), 8));
    };
    // The bytes are widened to 16 bits in a low and a high half of two pixels each, then packed
    // back in the same order. Sums stay within a byte, so the saturating pack changes nothing.
    __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                   half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    // These selections are needed for exact results: shifting by 8 instead of dividing by 255
    // would turn an opaque source byte of 255 into 254, and would darken the canvas in the same
    // way under a clear pixel.
    out = _mm_or_si128(_mm_and_si128(whole, s), _mm_andnot_si128(whole, out));
    return _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, out));
}

// Needs no masks for clear and opaque pixels, unlike blendPlain4. Division by 255 is exact at both
// ends: at alpha 0 the source adds nothing and the canvas is multiplied by 255 / 255, and at alpha
// 255 the canvas share is 0.
inline __m128i blendModulated4(__m128i s, __m128i d, __m128i mod) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i all = _mm_set1_epi16(255);
    auto half = [&](__m128i sh, __m128i dh) {
        const __m128i t = div255(_mm_mullo_epi16(sh, mod));          // tinted colour, faded alpha
        const __m128i a = alphaLanes(t);
        // Colour lanes are multiplied by the pixel's alpha, but the alpha lane by 255, so that
        // division by 255 returns it unchanged rather than squared.
        const __m128i m = _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLane);
        const __m128i p = div255(_mm_mullo_epi16(t, m));             // colour times alpha
        return _mm_add_epi16(p, div255(_mm_mullo_epi16(dh, _mm_sub_epi16(all, a))));
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
}

#endif

// One source pixel (RGBA bytes or already ARGB) blended onto one canvas pixel.
template <bool Rgba, bool Modulated>
inline void blendInto(uint32_t source, uint32_t& canvas, SoftwareCanvas::Modulation mod) {
    // Conversion comes before blending because both blends expect ARGB. The template flags are
    // constants, so neither choice costs a test per pixel.
    const uint32_t s = Rgba ? argbOf(source) : source;
    if constexpr (Modulated)
        canvas = blendModulated(s, canvas, mod.r, mod.g, mod.b, mod.a);
    else
        canvas = blendPlain(s, canvas);
}

#if defined(__SSE2__)
// Four source pixels blended onto four canvas pixels, which need not be aligned.
template <bool Rgba, bool Modulated>
inline void blendInto4(__m128i s, uint32_t* canvas, __m128i mod16) {
    if (Rgba) s = argbOf4(s);
    __m128i* at = reinterpret_cast<__m128i*>(canvas);
    if constexpr (Modulated)
        _mm_storeu_si128(at, blendModulated4(s, _mm_loadu_si128(at), mod16));
    else
        _mm_storeu_si128(at, blendPlain4(s, _mm_loadu_si128(at)));
}
#endif

// Blends a w x h block whose source and canvas pixels correspond one to one. The caller has
// already cut the block to both buffers, as nothing is checked here. In the SSE2 build a row 10
// wide takes two groups of four and then two single pixels.
template <bool Rgba, bool Modulated>
void blendRows(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h,
               SoftwareCanvas::Modulation mod) {
#if defined(__SSE2__)
    // The arguments run from the highest lane down, which gives B, G, R, A from the lowest lane
    // up, matching the bytes of an unpacked ARGB pixel.
    const __m128i mod16 = _mm_set_epi16(mod.a, mod.r, mod.g, mod.b, mod.a, mod.r, mod.g, mod.b);
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = 0; y < h; ++y, src += srcPitch, dst += dstPitch) {
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w; x += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            // Clear stretches (a sprite's corners, a ring's middle) leave the canvas alone.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) continue;
            blendInto4<Rgba, Modulated>(s, dst + x, mod16);
        }
#endif
        for (; x < w; ++x) {
            blendInto<Rgba, Modulated>(src[x], dst[x], mod);
        }
    }
}

// Which of `from` source pixels output pixel `i` of `to` shows: the one under its centre.
inline int sampleAt(int i, int from, int to) {
    // Needs a positive `to`. Enlarging 4 pixels to 8 gives a step of 32768 (half a pixel), and
    // outputs 0 to 7 read 0, 0, 1, 1, 2, 2, 3, 3. Shrinking 8 to 4 reads 1, 3, 5, 7. The step is
    // rounded down, so the last output pixel still reads inside `from`.
    const int64_t step = (int64_t{from} << 16) / to;
    return static_cast<int>((step / 2 + step * i) >> 16);
}

// Blends a stretched picture with nearest-pixel sampling. `columns` already holds absolute picture
// columns, worked out once for all rows, while the source row is looked up per output row.
// `firstRow` counts the rows of the full output box cut off above, which keeps the sampling
// unchanged by clipping.
template <bool Rgba, bool Modulated>
void blendSampledRows(const SoftwareCanvas::Picture& picture, int sy, int sh, int toH, int firstRow, const int* columns,
                      uint32_t* dst, int dstPitch, int w, int h, SoftwareCanvas::Modulation mod) {
#if defined(__SSE2__)
    const __m128i mod16 = _mm_set_epi16(mod.a, mod.r, mod.g, mod.b, mod.a, mod.r, mod.g, mod.b);
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = 0; y < h; ++y, dst += dstPitch) {
        const uint32_t* row =
            picture.pixels + static_cast<std::ptrdiff_t>(sy + sampleAt(firstRow + y, sh, toH)) * picture.pitch;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w; x += 4) {
            // The four pixels may come from scattered or repeated columns, so they are fetched one
            // by one. The arguments go from the highest lane down, hence x + 3 first.
            __m128i s = _mm_set_epi32(static_cast<int>(row[columns[x + 3]]), static_cast<int>(row[columns[x + 2]]),
                                      static_cast<int>(row[columns[x + 1]]), static_cast<int>(row[columns[x]]));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) continue;
            blendInto4<Rgba, Modulated>(s, dst + x, mod16);
        }
#endif
        for (; x < w; ++x) {
            blendInto<Rgba, Modulated>(row[columns[x]], dst[x], mod);
        }
    }
}

}  // namespace

SoftwareCanvas::Box SoftwareCanvas::filledBy(float x, float y, float w, float h) {
    // Clamping comes before the cast because converting a float outside the range of int is
    // undefined. The cast drops the fraction towards zero.
    auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    const int x0 = whole(x), y0 = whole(y);
    // Position and size are cut to whole pixels separately, and a size is at least 1: x = 10.7
    // with w = 5.9 fills columns 10 to 14, and with w = 0.4 just column 10.
    return Box{x0, y0, x0 + std::max(whole(w), 1), y0 + std::max(whole(h), 1)};
}

// Lists, for each row, the column ranges worth blending, so that blend can pass over clear areas
// without reading them. The runs of row y lie between first[y] and first[y + 1], as pairs of start
// and exclusive end. They describe the pixels as they are now, so changed pixels need new runs.
SoftwareCanvas::RowRuns SoftwareCanvas::runsOf(const Picture& picture) {
    constexpr int kGap = 8;  // a clear stretch shorter than this is blended through
    RowRuns out;
    out.first.reserve(static_cast<std::size_t>(picture.height) + 1);
    for (int y = 0; y < picture.height; ++y) {
        out.first.push_back(static_cast<uint32_t>(out.runs.size()));
        const uint32_t* row = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.pitch;
        int x = 0;
        while (x < picture.width) {
            while (x < picture.width && (row[x] >> 24) == 0) ++x;
            // The rest of the row is clear, so no run is opened for it.
            if (x == picture.width) break;
            const int start = x;
            // Tracks the last pixel that is not clear, so a run ends there and not in the clear
            // pixels scanned after it. With pixels set at 3, 10 and 20, the row gives the runs 3
            // to 11 and 20 to 21, ends excluded.
            int lastSet = x;
            for (; x < picture.width && x - lastSet < kGap; ++x)
                if (row[x] >> 24) lastSet = x;
            out.runs.push_back(static_cast<uint16_t>(start));
            out.runs.push_back(static_cast<uint16_t>(lastSet + 1));
            x = lastSet + 1;
        }
    }
    // One entry more than there are rows, so the last row's end can be read like the others.
    out.first.push_back(static_cast<uint32_t>(out.runs.size()));
    return out;
}

SoftwareCanvas::Box SoftwareCanvas::cut(Box box, Box clip) const {
    // Intersects the box, the clip and the canvas. A box from -5 to 20 on a canvas 15 wide becomes
    // 0 to 15.
    Box r{std::max({box.x0, clip.x0, 0}), std::max({box.y0, clip.y0, 0}), std::min({box.x1, clip.x1, width}),
          std::min({box.y1, clip.y1, height})};
    // A miss in either direction returns the default box, so callers need to test just the
    // columns.
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return {};
    return r;
}

void SoftwareCanvas::blend(const Picture& picture, int sx, int sy, int w, int h, int x, int y, Modulation mod,
                           Box clip) const {
    // The part shown is first cut to the picture, then to the canvas and the clip.
    if (sx < 0) w += sx, x -= sx, sx = 0;
    // Cutting rows off the top moves the target down by as many: sy = -3, h = 10, y = 5 becomes sy
    // = 0, h = 7, y = 8. The order matters, since sy is still needed until it is cleared last.
    if (sy < 0) h += sy, y -= sy, sy = 0;
    w = std::min(w, picture.width - sx);
    h = std::min(h, picture.height - sy);
    if (w <= 0 || h <= 0) return;
    Box shown = cut(Box{x, y, x + w, y + h}, clip);
    if (shown.x1 <= shown.x0) return;
    // Whatever the canvas or clip cut off at the left and top is skipped in the source as well, so
    // the visible pixels keep their place.
    const uint32_t* src = picture.pixels + static_cast<std::ptrdiff_t>(sy + shown.y0 - y) * picture.pitch +
                          (sx + shown.x0 - x);
    uint32_t* dst = pixels + static_cast<std::ptrdiff_t>(shown.y0) * pitch + shown.x0;
    const int cw = shown.x1 - shown.x0, ch = shown.y1 - shown.y0;
    const bool plain = mod.none();
    if (picture.runs) {
        // Row by row, only the runs that are not clear, cut to the columns shown.
        const int from = sx + shown.x0 - x, to = from + cw;
        for (int row = 0; row < ch; ++row) {
            const int py = sy + shown.y0 - y + row;
            const uint32_t* srcRow = picture.pixels + static_cast<std::ptrdiff_t>(py) * picture.pitch;
            // Shifted back by `from`, so that one picture column indexes both the source and the
            // canvas row.
            uint32_t* dstRow = dst + static_cast<std::ptrdiff_t>(row) * pitch - from;
            // Runs are indexed by the row in the whole picture, not in the part shown, because
            // runsOf covers the full picture.
            const uint16_t* run = picture.runs->runs.data() + picture.runs->first[static_cast<std::size_t>(py)];
            const uint16_t* end = picture.runs->runs.data() + picture.runs->first[static_cast<std::size_t>(py) + 1];
            for (; run != end; run += 2) {
                // For columns 5 to 12 shown, end excluded, a run from 3 to 9 is blended from 5 to
                // 9. A run wholly outside leaves a >= b and is passed over.
                const int a = std::max<int>(run[0], from), b = std::min<int>(run[1], to);
                if (a >= b) continue;
                if (picture.rgba) {
                    if (plain)
                        blendRows<true, false>(srcRow + a, 0, dstRow + a, 0, b - a, 1, mod);
                    else
                        blendRows<true, true>(srcRow + a, 0, dstRow + a, 0, b - a, 1, mod);
                } else {
                    if (plain)
                        blendRows<false, false>(srcRow + a, 0, dstRow + a, 0, b - a, 1, mod);
                    else
                        blendRows<false, true>(srcRow + a, 0, dstRow + a, 0, b - a, 1, mod);
                }
            }
        }
        return;
    }
    // The pixel format and the kind of blend are settled once here, so each of the four loops is
    // built without those tests inside.
    if (picture.rgba) {
        if (plain)
            blendRows<true, false>(src, picture.pitch, dst, pitch, cw, ch, mod);
        else
            blendRows<true, true>(src, picture.pitch, dst, pitch, cw, ch, mod);
    } else {
        if (plain)
            blendRows<false, false>(src, picture.pitch, dst, pitch, cw, ch, mod);
        else
            blendRows<false, true>(src, picture.pitch, dst, pitch, cw, ch, mod);
    }
}

void SoftwareCanvas::blendScaled(const Picture& picture, int sx, int sy, int sw, int sh, Box to, Modulation mod,
                                 bool asStretched, Box clip) const {
    const int toW = to.x1 - to.x0, toH = to.y1 - to.y0;
    if (toW <= 0 || toH <= 0 || sw <= 0 || sh <= 0) return;
    // A source rectangle that leaves the picture is refused and draws nothing. It is not cut as in
    // blend, since a smaller source would change the scale.
    if (sx < 0 || sy < 0 || sx + sw > picture.width || sy + sh > picture.height) return;
    Box shown = cut(to, clip);
    if (shown.x1 <= shown.x0) return;
    const int w = shown.x1 - shown.x0, h = shown.y1 - shown.y0;
    thread_local std::vector<int> columnsOf;  // the picture's column for each output column
    columnsOf.resize(static_cast<std::size_t>(w));
    // Sampling is measured from the full target box, not from the visible part, so clipping never
    // shifts the picture. With 4 columns stretched to 8 and the first two cut off, the first
    // visible column reads sx + 1.
    for (int x = 0; x < w; ++x) columnsOf[static_cast<std::size_t>(x)] = sx + sampleAt(shown.x0 - to.x0 + x, sw, toW);
    uint32_t* dst = pixels + static_cast<std::ptrdiff_t>(shown.y0) * pitch + shown.x0;
    const int firstRow = shown.y0 - to.y0;
    // `asStretched` takes the modulated arithmetic even without a tint, which gives slightly
    // different values: white at alpha 128 over black gives 127 in the plain blend, but 128 when
    // divided by 255.
    const bool modulated = asStretched || !mod.none();
    const int* columns = columnsOf.data();
    if (picture.rgba) {
        if (modulated)
            blendSampledRows<true, true>(picture, sy, sh, toH, firstRow, columns, dst, pitch, w, h, mod);
        else
            blendSampledRows<true, false>(picture, sy, sh, toH, firstRow, columns, dst, pitch, w, h, mod);
    } else {
        if (modulated)
            blendSampledRows<false, true>(picture, sy, sh, toH, firstRow, columns, dst, pitch, w, h, mod);
        else
            blendSampledRows<false, false>(picture, sy, sh, toH, firstRow, columns, dst, pitch, w, h, mod);
    }
}

bool SoftwareCanvas::turnsByQuarters(double degrees) {
    // Truncation changes nothing just when the quotient is whole, so 0, 180, -90 and 450 pass,
    // while 45 gives 0.5 against 0 and does not. Both turning methods leave such angles to their
    // callers.
    return static_cast<double>(static_cast<int>(degrees / 90)) == degrees / 90;
}

namespace {

// How SDL turns a picture stretched to w x h whole pixels: the box the turned picture fills,
// found by turning the centres of its corner pixels about the middle, and for each of the box's
// pixels a step through the stretched picture in 16.16 fixed point from the pixel's centre.
struct Turn {
    int fw = 0, fh = 0;                          // the stretched picture's whole pixels
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;  // the turned box, from the rectangle's corner
    int isin = 0, icos = 0;                      // a step along the box's rows, in the stretched picture
    int fixedX = 0, fixedY = 0;                  // the middle, 16.16
    double cx = 0, cy = 0;                       // the middle
    const std::vector<int>* columns = nullptr;   // the picture's column for each stretched column
    const std::vector<int>* rows = nullptr;      // and its row for each stretched row

    // Prepares the turn and must succeed before walkRow is used. False means an empty source or
    // target, or a side over 16384, a limit that keeps sizes in 16.16 within an int.
    bool set(int sx, int sy, int sw, int sh, float w, float h, double degrees, bool flipX, bool flipY) {
        fw = static_cast<int>(std::clamp(w, -1.0e6f, 1.0e6f));
        fh = static_cast<int>(std::clamp(h, -1.0e6f, 1.0e6f));
        if (fw <= 0 || fh <= 0 || sw <= 0 || sh <= 0 || fw > 16384 || fh > 16384) return false;
        // The middle comes from the unrounded size, so a width of 5.5 turns about 2.75 although 5
        // whole pixels are sampled.
        cx = static_cast<double>(w / 2.0f), cy = static_cast<double>(h / 2.0f);
        const double radians = degrees * (3.14159265358979323846 / 180.0);
        const double sine = std::sin(radians), cosine = std::cos(radians);
        const double cornersX[4] = {0.5 - cx, fw - 0.5 - cx, fw - 0.5 - cx, 0.5 - cx};
        const double cornersY[4] = {0.5 - cy, 0.5 - cy, fh - 0.5 - cy, fh - 0.5 - cy};
        double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
        for (int i = 0; i < 4; ++i) {
            const double tx = cornersX[i] * cosine - cornersY[i] * sine, ty = cornersX[i] * sine + cornersY[i] * cosine;
            minX = std::min(minX, tx), maxX = std::max(maxX, tx), minY = std::min(minY, ty), maxY = std::max(maxY, ty);
        }
        // Rounding outwards keeps the turned corner centres inside the box. A 10 x 10 square at 45
        // degrees has them 6.36 from the middle at 5, so the box runs from -2 to 12 and is 14
        // wide.
        boxX = static_cast<int>(std::floor(minX + cx)), boxY = static_cast<int>(std::floor(minY + cy));
        boxW = static_cast<int>(std::ceil(maxX + cx)) - boxX, boxH = static_cast<int>(std::ceil(maxY + cy)) - boxY;
        // The sine is negated because walkRow goes backwards, from a pixel of the turned box to
        // the stretched picture.
        isin = static_cast<int>(-sine * 65536.0), icos = static_cast<int>(cosine * 65536.0);
        fixedX = static_cast<int>(cx * 65536.0), fixedY = static_cast<int>(cy * 65536.0);
        // These tables are shared by the turns set on this thread, and `columns` and `rows` point
        // into them. One Turn must therefore be finished with before the next is set.
        thread_local std::vector<int> columnsOf, rowsOf;
        columnsOf.resize(static_cast<std::size_t>(fw));
        rowsOf.resize(static_cast<std::size_t>(fh));
        // Mirroring is built into the tables, so it happens before the turn: with fw = 4, flipped
        // column 0 samples where column 3 would.
        for (int i = 0; i < fw; ++i)
            columnsOf[static_cast<std::size_t>(i)] = sx + sampleAt(flipX ? fw - 1 - i : i, sw, fw);
        for (int j = 0; j < fh; ++j)
            rowsOf[static_cast<std::size_t>(j)] = sy + sampleAt(flipY ? fh - 1 - j : j, sh, fh);
        columns = &columnsOf, rows = &rowsOf;
        return true;
    }

    // Calls `at(column, pixel)` for each pixel of the box's row `y`, columns from..to (both from
    // the box's top left), that lands inside the picture.
    template <class At>
    void walkRow(const SoftwareCanvas::Picture& picture, int y, int from, int to, At&& at) const {
        const double fromX = static_cast<double>(boxX) + 0.5 - cx;
        const double fromY = static_cast<double>(boxY + y) + 0.5 - cy;
        // Starts at the centre of the box's first column, turned back about the middle. Taking off
        // half a pixel (1 << 15) makes a position of n + 0.5 give index n. Adding from * icos
        // jumps straight to the first wanted column.
        int stepX = static_cast<int>((icos * fromX - isin * fromY) + fixedX - (1 << 15)) + from * icos;
        int stepY = static_cast<int>((isin * fromX + icos * fromY) + fixedY - (1 << 15)) + from * isin;
        for (int x = from; x < to; ++x, stepX += icos, stepY += isin) {
            // The shift rounds down, so a position just left of the picture gives -1, where a
            // division would give 0. As an unsigned number -1 is huge, so one comparison rejects
            // both sides.
            const int dx = stepX >> 16, dy = stepY >> 16;
            if (static_cast<unsigned>(dx) >= static_cast<unsigned>(fw) ||
                static_cast<unsigned>(dy) >= static_cast<unsigned>(fh))
                continue;
            const uint32_t s =
                picture.pixels[static_cast<std::ptrdiff_t>((*rows)[static_cast<std::size_t>(dy)]) * picture.pitch +
                               (*columns)[static_cast<std::size_t>(dx)]];
            at(x, picture.rgba ? argbOf(s) : s);
        }
    }
};

}  // namespace

// False means nothing was drawn and the turn is left to the caller. True means it is done, even
// when nothing was visible.
bool SoftwareCanvas::blendTurned(const Picture& picture, int sx, int sy, int sw, int sh, float x, float y, float w,
                                 float h, double degrees, bool flipX, bool flipY, Modulation mod, Box clip) const {
    if (turnsByQuarters(degrees)) return false;
    if (sx < 0 || sy < 0 || sx + sw > picture.width || sy + sh > picture.height) return false;
    // Written as a negation so that NaN is refused too. Oversized targets leave here, so a failing
    // set() below can be taken to mean an empty one.
    if (!(w <= 16384.0f) || !(h <= 16384.0f)) return false;
    Turn turn;
    if (!turn.set(sx, sy, sw, sh, w, h, degrees, flipX, flipY)) return true;  // nothing to show
    const int fx = static_cast<int>(std::clamp(x, -1.0e6f, 1.0e6f)),
              fy = static_cast<int>(std::clamp(y, -1.0e6f, 1.0e6f));
    const int left = fx + turn.boxX, top = fy + turn.boxY;
    const Box shown = cut(Box{left, top, left + turn.boxW, top + turn.boxH}, clip);
    if (shown.x1 <= shown.x0) return true;
    const bool modulated = !mod.none();
    for (int oy = shown.y0; oy < shown.y1; ++oy) {
        // The row starts at the box's left edge, which may lie off the canvas; the columns walked
        // are limited to the visible ones.
        uint32_t* row = pixels + static_cast<std::ptrdiff_t>(oy) * pitch + left;
        turn.walkRow(picture, oy - top, shown.x0 - left, shown.x1 - left, [&](int bx, uint32_t s) {
            row[bx] = modulated ? blendModulated(s, row[bx], mod.r, mod.g, mod.b, mod.a) : blendPlain(s, row[bx]);
        });
    }
    return true;
}

// Renders the turned picture into a buffer of its own, unblended, with `box` relative to the
// corner of the unturned rectangle. Unlike blendTurned, it returns false for an empty target as
// well. On false, `out` and `box` keep their old contents.
bool SoftwareCanvas::turnedPicture(const Picture& picture, int sx, int sy, int sw, int sh, float w, float h,
                                   double degrees, bool flipX, bool flipY, std::vector<uint32_t>& out, Box& box) {
    if (turnsByQuarters(degrees)) return false;
    if (sx < 0 || sy < 0 || sx + sw > picture.width || sy + sh > picture.height) return false;
    if (!(w <= 16384.0f) || !(h <= 16384.0f)) return false;
    Turn turn;
    if (!turn.set(sx, sy, sw, sh, w, h, degrees, flipX, flipY)) return false;
    box = {turn.boxX, turn.boxY, turn.boxX + turn.boxW, turn.boxY + turn.boxH};
    // Pixels the turned picture does not reach stay 0, which is fully transparent. The others are
    // stored as ARGB whatever the source format, so a Picture made from `out` must not be marked
    // rgba.
    out.assign(static_cast<std::size_t>(turn.boxW) * static_cast<std::size_t>(turn.boxH), 0);
    for (int y = 0; y < turn.boxH; ++y) {
        uint32_t* row = out.data() + static_cast<std::ptrdiff_t>(y) * turn.boxW;
        turn.walkRow(picture, y, 0, turn.boxW, [&](int bx, uint32_t s) { row[bx] = s; });
    }
    return true;
}

void SoftwareCanvas::fill(Box box, uint8_t r, uint8_t g, uint8_t b, uint8_t a, Box clip) const {
    Box shown = cut(box, clip);
    if (shown.x1 <= shown.x0 || a == 0) return;
    uint32_t* row = pixels + static_cast<std::ptrdiff_t>(shown.y0) * pitch;
    if (a == 255) {
        // An opaque fill ignores what lies beneath, so whole spans are simply overwritten.
        const uint32_t colour = 0xff000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
        for (int y = shown.y0; y < shown.y1; ++y, row += pitch) std::fill(row + shown.x0, row + shown.x1, colour);
        return;
    }
    // A translucent fill: the colour premultiplied once, then laid over each pixel.
    const uint32_t pr = uint32_t{r} * a / 255, pg = uint32_t{g} * a / 255, pb = uint32_t{b} * a / 255;
    // The canvas keeps this share of itself. Red 200 at alpha 128 is premultiplied to 100, and
    // over a canvas red of 50 it gives 100 + 127 * 50 / 255 = 124.
    const uint32_t ia = 255u - a;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lay = _mm_set_epi16(static_cast<short>(a), static_cast<short>(pr), static_cast<short>(pg),
                                      static_cast<short>(pb), static_cast<short>(a), static_cast<short>(pr),
                                      static_cast<short>(pg), static_cast<short>(pb));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(ia));
#endif
    for (int y = shown.y0; y < shown.y1; ++y, row += pitch) {
        int x = shown.x0;
#if defined(__SSE2__)
        for (; x + 4 <= shown.x1; x += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(row + x);
            const __m128i d = _mm_loadu_si128(at);
            // No lane passes 255, as a premultiplied colour is at most a and the kept share at
            // most 255 - a.
            const __m128i lo = _mm_add_epi16(lay, div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep)));
            const __m128i hi = _mm_add_epi16(lay, div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep)));
            _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < shown.x1; ++x) {
            const uint32_t d = row[x];
            // Handles the pixels left over from the groups of four, or the whole row without SSE2,
            // with the same rounding, so no seam shows between the two.
            row[x] = ((a + ia * (d >> 24) / 255) << 24) | ((pr + ia * ((d >> 16) & 0xffu) / 255) << 16) |
                     ((pg + ia * ((d >> 8) & 0xffu) / 255) << 8) | (pb + ia * (d & 0xffu) / 255);
        }
    }
}

}  // namespace eng
