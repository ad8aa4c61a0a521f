#pragma once

#include "engine/RefPtr.h"
#include "engine/SoftwareCanvas.h"
#include "engine/Texture.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

// The off-screen output's draws, gathered and then drawn by several threads at once, each over
// bands of rows of its own. Every band runs the same draws in the same order, cut to its rows,
// so the picture is the one a single thread leaves, pixel for pixel, however many threads there
// are. The owner flushes before anything else reads or draws on the output (SDL, a screenshot).
//
// A gathered draw keeps its texture alive until it is drawn; the pixels of a kept copy stay
// put for the frame (copies used in a frame are never evicted in it). A flush of few pixels is
// drawn on the calling thread: waking the others would cost more than it saves.
class CanvasBands {
public:
    static constexpr std::size_t kThreadedPixels = 96 * 1024;  // a flush smaller than this stays on one thread
    static constexpr int kMostThreads = 4;                     // what a phone's fast cores give
    static constexpr int kBandsPerThread = 4;                  // bands are shared out as threads come free

    // `threads` 0: as many as the machine has cores, at most kMostThreads; 1: the calling thread only.
    explicit CanvasBands(SoftwareCanvas& canvas, int threads = 0);
    ~CanvasBands();
    CanvasBands(const CanvasBands&) = delete;
    CanvasBands& operator=(const CanvasBands&) = delete;

    // gathering: as SoftwareCanvas's operations of the same names; `keep` is the texture whose
    // pixels the picture is (null for a kept copy)
    void blend(const SoftwareCanvas::Picture& picture, const Texture* keep, int sx, int sy, int w, int h, int x, int y,
               SoftwareCanvas::Modulation mod, SoftwareCanvas::Box clip);
    void blendScaled(const SoftwareCanvas::Picture& picture, const Texture* keep, int sx, int sy, int sw, int sh,
                     SoftwareCanvas::Box to, SoftwareCanvas::Modulation mod, bool asStretched,
                     SoftwareCanvas::Box clip);
    void fill(SoftwareCanvas::Box box, uint8_t r, uint8_t g, uint8_t b, uint8_t a, SoftwareCanvas::Box clip);
    // false (and nothing gathered) for a turn SoftwareCanvas leaves to SDL
    bool blendTurned(const SoftwareCanvas::Picture& picture, const Texture* keep, int sx, int sy, int sw, int sh,
                     float x, float y, float w, float h, double degrees, bool flipX, bool flipY,
                     SoftwareCanvas::Modulation mod, SoftwareCanvas::Box clip);

    // drawing
    void flush();  // draws everything gathered, in order
    bool pending() const { return !draws_.empty(); }
    int threads() const { return threads_; }

private:
    struct Draw {
        enum class Kind : uint8_t { Blend, BlendScaled, Fill, Turned } kind = Kind::Blend;
        SoftwareCanvas::Picture picture;
        int sx = 0, sy = 0, sw = 0, sh = 0;  // the part of the picture
        SoftwareCanvas::Box to;              // where it lands (a blend's top left, or the whole box)
        SoftwareCanvas::Modulation mod;      // a fill's colour
        bool asStretched = false;
        float x = 0, y = 0, w = 0, h = 0;    // a turned picture's rectangle before turning
        double degrees = 0;
        bool flipX = false, flipY = false;
        SoftwareCanvas::Box clip;
        RefPtr<Texture> keep;                // the texture whose pixels are read
    };

    // Keeps a draw for the flush and counts the pixels it may touch; with a part of a picture.
    Draw& gather(Draw::Kind kind, SoftwareCanvas::Box box, SoftwareCanvas::Modulation mod, SoftwareCanvas::Box clip);
    Draw& gatherPart(Draw::Kind kind, const SoftwareCanvas::Picture& picture, const Texture* keep, int sx, int sy,
                     int sw, int sh, SoftwareCanvas::Box to, SoftwareCanvas::Modulation mod, SoftwareCanvas::Box clip);
    void drawBand(int band, int bands) const;   // every gathered draw, cut to one band's rows
    void shareOut(int bands);                   // the calling thread's part of a threaded flush
    void work();                                // a helper thread's loop

    SoftwareCanvas& canvas_;
    int threads_ = 1;                   // the calling thread included
    std::vector<Draw> draws_;           // gathered since the last flush
    std::size_t pixels_ = 0;            // that the gathered draws may touch
    std::vector<std::thread> helpers_;  // started on the first threaded flush
    std::mutex mutex_;
    std::condition_variable wake_;      // a new flush for the helpers, or the end
    std::condition_variable finished_;  // the last band of a flush is drawn
    uint64_t round_ = 0;                // flushes handed to the helpers so far
    int bands_ = 0;                     // of the current threaded flush
    std::atomic<int> nextBand_{0};      // the next band nobody took yet
    std::atomic<int> doneBands_{0};     // bands of the current flush drawn
    bool stopping_ = false;
};

}  // namespace eng
