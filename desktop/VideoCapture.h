#pragma once

#include "desktop/EncoderThread.h"
#include "desktop/FrameDriver.h"
#include "desktop/Options.h"
#include "desktop/OutputFile.h"
#include "desktop/ProgressBar.h"
#include "engine/AudioEngine.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class MixingAudioEngine;
}

// The film of a run (--video): the pictures of the frames it keeps and the game's own sound,
// mixed offline one frame's worth after each frame, encoded as the run goes.
//
// At 60 frames per second every game frame is a film frame. At fewer, film frame k shows the
// moment k / fps: the game frame on screen then, the one whose 1/60 s contains it (at 30 every
// other frame, at 24 frames 1, 3, 6, 8, 11, 13, ...), so the film keeps the game's pace and a
// film frame is never more than a game frame late. The sound has every game frame.
//
// While it films, the mixing audio engine is the game's audio engine; what the game can ask
// of it is what the silent engine of a headless run answers, so filming changes no run.
class VideoCapture : public FrameDriver {
public:
    // Before the game starts: opens the file (failing here, with the reason in `error`, when it
    // cannot be written) and installs the mixer as the audio engine.
    static std::unique_ptr<VideoCapture> create(const Options& options, std::string& error);
    ~VideoCapture() override;  // closes the film if the run did not, and puts the audio engine back
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    // the frame loop
    void afterFrame(int64_t frame) override;  // the frame's sound
    bool wantsPicture(int64_t frame) const override { return filmed(frame, fps_); }
    void pictureDrawn(int64_t frame, eng::SdlRenderer& renderer) override;
    void runEnded() override;  // the last packets and the index

    // the run's outcome
    void addToReport(RunReport& report) const override;
    // A film that failed is among the failed outputs, which end the run in failure.

    // Whether game frame `frame` (from 1) is a frame of a film at `fps`.
    static bool filmed(int64_t frame, int fps);
    // The mixed sound is also handed here, frame by frame (a window plays it on the speakers).
    void listen(std::function<void(const float* stereo, int frames)> listener) { listener_ = std::move(listener); }

private:
    using Clock = std::chrono::steady_clock;

    VideoCapture() = default;
    void fail(const std::string& reason);

    std::string path_;                  // as the user gave it
    std::unique_ptr<OutputFile> file_;  // the film's file, written in place
    int fps_ = 60;
    bool headless_ = false;
    std::unique_ptr<EncoderThread> encoder_;           // made at the first picture, which gives the size
    std::unique_ptr<eng::AudioEngine> previousAudio_;  // put back at the end
    eng::MixingAudioEngine* mixer_ = nullptr;          // the installed audio engine while filming
    std::vector<float> frameSound_;                    // one frame's mix
    std::vector<float> earlySound_;                    // mixed before the first picture opened the encoder
    std::function<void(const float*, int)> listener_;
    std::optional<ProgressBar> progress_;  // long headless runs
    int64_t soundFrames_ = 0;              // game frames whose sound was mixed
    Clock::duration encoding_{};           // the run's wall time spent on the film: reading pictures,
                                           // mixing, waiting for the encoder, finishing
    int64_t pictures_ = 0;                 // what the finished film holds
    int width_ = 0, height_ = 0;
    std::string videoCodec_, audioCodec_;
    bool ended_ = false;
    bool failed_ = false;
    std::string error_;  // why the film is missing or incomplete
};
