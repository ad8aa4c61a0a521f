/*
 * Records draws and replays them over horizontal bands of the canvas. With one thread nothing is
 * recorded: each call goes straight to the canvas. Otherwise the gathering calls fill the list,
 * and flush replays it, alone for few pixels or together with helper threads that take band
 * numbers from a shared counter. The list is only changed between flushes, so the threads read it
 * without a lock during one.
 */
#include "engine/CanvasBands.h"

#include <algorithm>
#include <cmath>

namespace eng {

CanvasBands::CanvasBands(SoftwareCanvas& canvas, int threads) : canvas_(canvas) {
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1. A
    // positive argument is taken as given, even above kMostThreads.
    if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads);
    threads_ = threads;
}

CanvasBands::~CanvasBands() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so a helper that has just tested its condition but does not sleep
        // yet cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

// ---------------------------------------------------------------- gathering

CanvasBands::Draw& CanvasBands::gather(Draw::Kind kind, SoftwareCanvas::Box box, SoftwareCanvas::Modulation mod,
                                       SoftwareCanvas::Box clip) {
    Draw& d = draws_.emplace_back();
    d.kind = kind;
    d.to = box;
    d.mod = mod;
    d.clip = clip;
    // Only the overlap of box and clip counts: a box 100 wide and 50 high under a clip covering
    // columns 20 to 60 and all its rows adds 40 * 50 = 2000. Overlapping draws each add their
    // share, as each costs time.
    const int w = std::min(box.x1, clip.x1) - std::max(box.x0, clip.x0);
    const int h = std::min(box.y1, clip.y1) - std::max(box.y0, clip.y0);
    if (w > 0 && h > 0) pixels_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    return d;
}

CanvasBands::Draw& CanvasBands::gatherPart(Draw::Kind kind, const SoftwareCanvas::Picture& picture,
                                           const Texture* keep, int sx, int sy, int sw, int sh,
                                           SoftwareCanvas::Box to, SoftwareCanvas::Modulation mod,
                                           SoftwareCanvas::Box clip) {
    Draw& d = gather(kind, to, mod, clip);
    d.picture = picture;
    d.sx = sx, d.sy = sy, d.sw = sw, d.sh = sh;
    d.keep = const_cast<Texture*>(keep);
    return d;
}

void CanvasBands::blend(const SoftwareCanvas::Picture& picture, const Texture* keep, int sx, int sy, int w, int h,
                        int x, int y, SoftwareCanvas::Modulation mod, SoftwareCanvas::Box clip) {
    if (threads_ <= 1) {
        canvas_.blend(picture, sx, sy, w, h, x, y, mod, clip);
        return;
    }
    gatherPart(Draw::Kind::Blend, picture, keep, sx, sy, w, h, {x, y, x + w, y + h}, mod, clip);
}

void CanvasBands::blendScaled(const SoftwareCanvas::Picture& picture, const Texture* keep, int sx, int sy, int sw,
                              int sh, SoftwareCanvas::Box to, SoftwareCanvas::Modulation mod, bool asStretched,
                              SoftwareCanvas::Box clip) {
    if (threads_ <= 1) {
        canvas_.blendScaled(picture, sx, sy, sw, sh, to, mod, asStretched, clip);
        return;
    }
    gatherPart(Draw::Kind::BlendScaled, picture, keep, sx, sy, sw, sh, to, mod, clip).asStretched = asStretched;
}

void CanvasBands::fill(SoftwareCanvas::Box box, uint8_t r, uint8_t g, uint8_t b, uint8_t a, SoftwareCanvas::Box clip) {
    if (threads_ <= 1) {
        canvas_.fill(box, r, g, b, a, clip);
        return;
    }
    gather(Draw::Kind::Fill, box, {r, g, b, a}, clip);
}

bool CanvasBands::blendTurned(const SoftwareCanvas::Picture& picture, const Texture* keep, int sx, int sy, int sw,
                              int sh, float x, float y, float w, float h, double degrees, bool flipX, bool flipY,
                              SoftwareCanvas::Modulation mod, SoftwareCanvas::Box clip) {
    if (SoftwareCanvas::turnsByQuarters(degrees)) return false;
    // Checked now, since the caller needs the answer at once and drawBand ignores what the canvas
    // returns later. The negated comparisons also turn away a NaN size.
    if (sx < 0 || sy < 0 || sx + sw > picture.width || sy + sh > picture.height || !(w <= 16384.0f) || !(h <= 16384.0f))
        return false;
    if (threads_ <= 1)
        return canvas_.blendTurned(picture, sx, sy, sw, sh, x, y, w, h, degrees, flipX, flipY, mod, clip);
    // Turned, the picture stays within its diagonal's reach of its middle.
    const float reach = std::hypot(w, h) * 0.5f + 2.0f, mx = x + w * 0.5f, my = y + h * 0.5f;
    // Clamped before the cast, because converting a float outside int's range is undefined. The
    // cast cuts towards zero, so -3.5 gives -3; the extra pixel on each side of the box makes up
    // for that.
    auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    const SoftwareCanvas::Box around = {whole(mx - reach) - 1, whole(my - reach) - 1, whole(mx + reach) + 1,
                                        whole(my + reach) + 1};
    // The surrounding box serves to count pixels and skip bands; the drawing itself uses the
    // unturned rectangle stored below.
    Draw& d = gatherPart(Draw::Kind::Turned, picture, keep, sx, sy, sw, sh, around, mod, clip);
    d.x = x, d.y = y, d.w = w, d.h = h;
    d.degrees = degrees;
    d.flipX = flipX, d.flipY = flipY;
    return true;
}

// ---------------------------------------------------------------- drawing

void CanvasBands::drawBand(int band, int bands) const {
    const int rows = canvas_.height;
    // Neighbouring bands compute their common edge by the same formula, so no row is missed or
    // drawn twice: 1080 rows in 16 bands give 0 to 67, then 67 to 135. The product is 64-bit so
    // that it cannot overflow before the division.
    const int y0 = static_cast<int>(static_cast<int64_t>(rows) * band / bands);
    const int y1 = static_cast<int>(static_cast<int64_t>(rows) * (band + 1) / bands);
    for (const Draw& d : draws_) {
        // Only the clip is narrowed. Position and source part stay whole, so a scaled or turned
        // picture is sampled alike in every band.
        SoftwareCanvas::Box clip{d.clip.x0, std::max(d.clip.y0, y0), d.clip.x1, std::min(d.clip.y1, y1)};
        if (clip.y1 <= clip.y0 || d.to.y1 <= clip.y0 || d.to.y0 >= clip.y1) continue;
        switch (d.kind) {
            case Draw::Kind::Blend:
                canvas_.blend(d.picture, d.sx, d.sy, d.sw, d.sh, d.to.x0, d.to.y0, d.mod, clip);
                break;
            case Draw::Kind::BlendScaled:
                canvas_.blendScaled(d.picture, d.sx, d.sy, d.sw, d.sh, d.to, d.mod, d.asStretched, clip);
                break;
            case Draw::Kind::Fill:
                canvas_.fill(d.to, d.mod.r, d.mod.g, d.mod.b, d.mod.a, clip);
                break;
            case Draw::Kind::Turned:
                canvas_.blendTurned(d.picture, d.sx, d.sy, d.sw, d.sh, d.x, d.y, d.w, d.h, d.degrees, d.flipX, d.flipY,
                                    d.mod, clip);
                break;
        }
    }
}

void CanvasBands::flush() {
    if (draws_.empty()) return;
    if (pixels_ < kThreadedPixels) {
        drawBand(0, 1);
    } else {
        // The calling thread takes bands too, so four threads mean three helpers and 16 bands.
        if (helpers_.empty())
            for (int i = 1; i < threads_; ++i) helpers_.emplace_back([this] { work(); });
        const int bands = threads_ * kBandsPerThread;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bands_ = bands;
            // Reset before nextBand_: a helper still looping from the last flush may take a band
            // as soon as that counter returns to 0, and its finished band must not be wiped from
            // the count. The release store also lets such a helper see the gathered draws.
            doneBands_.store(0, std::memory_order_relaxed);
            nextBand_.store(0, std::memory_order_release);
            ++round_;
        }
        wake_.notify_all();
        shareOut(bands);
        // Waiting for the bands, not for the helpers: one the machine keeps from running finds
        // nothing left to take when it wakes, and no frame waits for it.
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return doneBands_.load(std::memory_order_acquire) == bands; });
    }
    // Reached only when no band is still being drawn; clearing earlier would pull draws and
    // textures from under a helper.
    draws_.clear();
    pixels_ = 0;
}

void CanvasBands::shareOut(int bands) {
    // Each fetch_add hands a band number to one thread alone; a number at or past the end means
    // nothing is left.
    for (int band = nextBand_.fetch_add(1, std::memory_order_acq_rel); band < bands;
         band = nextBand_.fetch_add(1, std::memory_order_acq_rel)) {
        drawBand(band, bands);
        if (doneBands_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
            // Taking the mutex keeps the notification from falling between flush's test of the
            // count and its going to sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            finished_.notify_one();
        }
    }
}

void CanvasBands::work() {
    // The last round joined. A helper that starts late or sleeps through several flushes sees a
    // different number and joins just the current one.
    uint64_t seen = 0;
    for (;;) {
        int bands = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
            if (stopping_) return;
            seen = round_;
            bands = bands_;
        }
        shareOut(bands);
    }
}

}  // namespace eng
