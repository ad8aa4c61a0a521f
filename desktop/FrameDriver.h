#pragma once

#include <cstdint>

struct RunReport;
namespace eng {
class SdlRenderer;
}

// Something that takes part in every frame of a run beside the game, in a window or headless:
// the autopilot's finger, the recorder of inputs, the replay that feeds them back, the film. It
// may queue input before a frame, read the game after it and ask for the frame's picture; its
// own work is not counted as the frame's cost. Frames are the director's, counted from 1.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;

    // the frame loop
    virtual void beforeFrame(int64_t /*frame*/) {}  // the frame about to be stepped
    virtual void afterFrame(int64_t /*frame*/) {}   // the frame just stepped
    virtual bool finished() const { return false; } // true ends the run after this frame
    virtual void runEnded() {}                      // after the last frame, before the report

    // pictures
    virtual bool wantsPicture(int64_t /*frame*/) const { return false; }  // the frame must be drawn
    // A frame it wanted, drawn and not yet shown: its pixels can be read from `renderer`.
    virtual void pictureDrawn(int64_t /*frame*/, eng::SdlRenderer& /*renderer*/) {}

    // the run's outcome
    virtual void addToReport(RunReport& /*report*/) const {}
    virtual int exitCode() const { return 0; }  // non-zero when the run failed by this driver's measure
};
