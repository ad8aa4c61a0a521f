#pragma once

#include "app/AppDelegate.h"
#include "desktop/FrameDriver.h"
#include "desktop/Options.h"
#include "desktop/Recording.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Plays a recording back (--replay FILE): the run starts from the recorded seed and launch, and
// every recorded input is handed to the game at the frame it was handed then, while the
// window's own input is set aside. With --verify the battle's digest is compared with the
// recorded one every 60 frames, and the first that differs ends the run with its frame. The
// run stops at the recording's last frame.
class ReplayPlayer : public FrameDriver {
public:
    // Reads the recording. Nothing, and the reason in `error`, when it cannot be read.
    static std::unique_ptr<ReplayPlayer> load(const std::string& path, bool verify, std::string& error);
    // Before the seeding: the options take the recording's seed and launch, the run's length,
    // and (unless --data-dir names one) a fresh save folder of the player's own. false, with
    // the reason, when the command line asks for a launch of its own.
    bool applyTo(Options& options, std::string& error);
    ~ReplayPlayer() override;

    const Recording& recording() const { return recording_; }

    // the frame loop
    void beforeFrame(int64_t frame) override;
    void afterFrame(int64_t frame) override;
    bool finished() const override;

    // the run's outcome
    void addToReport(RunReport& report) const override;
    int exitCode() const override;

private:
    ReplayPlayer(Recording recording, bool verify) : recording_(std::move(recording)), verify_(verify) {}
    bool complete() const { return matched_ == static_cast<int64_t>(recording_.checkpoints.size()); }

    Recording recording_;
    bool verify_ = false;                   // compare the digests
    std::size_t nextEvent_ = 0;             // the first event not yet handed over
    std::size_t nextCheckpoint_ = 0;        // the first digest not yet compared
    std::size_t nextClock_ = 0;             // the first clock reading not yet in force
    int64_t lastFrame_ = 0;                 // the latest frame stepped
    int64_t matched_ = 0;                   // digests that agreed
    std::optional<int64_t> differsAt_;      // the first frame whose digest differed
    uint64_t expected_ = 0;                 // that frame's recorded digest ...
    uint64_t found_ = 0;                    // ... and the replay's
    bool windowInputNoted_ = false;         // the window's input was set aside and that was said
    std::string saveFolder_;                // a fresh save made for the replay, removed after it
    AppDelegate app_;                       // the window's trips away and back go through it, as they did
};
