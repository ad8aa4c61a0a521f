#pragma once

#include "engine/RecordingAudioEngine.h"
#include "engine/RecordingMessageBox.h"
#include "engine/Vec2.h"
#include "support/LogCapture.h"
#include "support/TestAssets.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace test {

// The headless world every game test runs in: a fresh writable directory, random sources seeded
// with a fixed seed, a pinned wall clock, recorded audio, log lines and message boxes, a clean
// director, and a temporary asset folder searched before the generated asset pack. Frames are
// stepped by hand; touches are given in design coordinates and arrive with the next frame, as
// they do from the platform.
class TestWorld : public ::testing::Test {
protected:
    static constexpr uint64_t kSeed = 1;
    static constexpr int64_t kClock = 1'800'000'000;  // the wall clock's pinned second

    void SetUp() override;
    void TearDown() override;

    // time
    void stepFrames(int64_t frames);
    void stepSeconds(double seconds);  // whole frames: lround(seconds * 60)
    int64_t frame() const;             // frames completed since the world was made; inside a
                                       // frame, frame() + 1 is the one being run

    // input, delivered at the start of the next frame
    void touchBegan(eng::Vec2 at, int finger = 0);
    void touchMoved(eng::Vec2 at, int finger = 0);
    void touchEnded(eng::Vec2 at, int finger = 0);
    void touchCancelled(eng::Vec2 at, int finger = 0);
    void tap(eng::Vec2 at);                         // began and ended, one frame each
    void drag(eng::Vec2 from, eng::Vec2 to, int steps);  // began, `steps` moves, ended; a frame each
    void backKey();

    // what the world recorded
    eng::RecordingAudioEngine& audio() { return *audio_; }
    eng::RecordingMessageBox& messageBoxes() { return *messageBoxes_; }
    LogCapture& log() { return *log_; }
    TestAssets& assets() { return *assets_; }
    const std::string& dataDir() const { return dataDir_->path(); }

private:
    std::unique_ptr<TempDir> dataDir_;                   // the writable directory
    std::unique_ptr<TestAssets> assets_;                 // pictures the test makes
    std::unique_ptr<LogCapture> log_;                    // every log line of the test
    eng::RecordingAudioEngine* audio_ = nullptr;         // installed; owned by the audio engine
    eng::RecordingMessageBox* messageBoxes_ = nullptr;   // installed; owned by the message box
    int64_t startFrame_ = 0;                             // the director's frame count at SetUp
};

}  // namespace test
