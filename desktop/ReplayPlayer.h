#pragma once

#include "app/AppDelegate.h"
#include "desktop/FrameDriver.h"
#include "desktop/Options.h"
#include "desktop/Recording.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Plays a recording back (--replay FILE): the run starts from the recorded seed and launch, and
// every recorded input is handed to the game at the frame it was handed then, while the
// window's own input is set aside. A recording of version 2 also stands in for the network and
// the host: every HTTP answer, host result and host report comes from the file at its frame,
// nothing goes out and no Java host is started, and the game must ask for the same addresses
// in the same order at the same frames. With --verify the game's digest is compared with the
// recorded one every 60 frames; the first that differs, or the first request that does, ends
// the run with its frame. The run stops at the recording's last frame.
class ReplayPlayer : public FrameDriver, public eng::OutsideWorld::StandIn {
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

    // standing in for the outside world
    void httpRequested(uint64_t id, const std::string& url) override;
    eng::OutsideWorld::HostAnswer hostCall(const std::string& method) override;

private:
    void differs(int64_t frame, const std::string& why);  // a divergence that is no digest
    void handOutside(int64_t frame);                      // the frame's recorded answers and reports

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
    std::string why_;                       // what differed, when it was no digest
    bool servesOutside_ = false;            // version 2: the file answers for the network and the host
    std::size_t nextRequest_ = 0;           // the first recorded request the game has not asked yet
    std::size_t nextAnswer_ = 0;            // the first recorded answer not yet handed over
    std::size_t nextHostCall_ = 0;          // the first recorded host call not yet made
    std::size_t nextReport_ = 0;            // the first recorded host report not yet handed over
    std::map<uint64_t, uint64_t> liveIds_;  // recorded request number -> this run's
    bool windowInputNoted_ = false;         // the window's input was set aside and that was said
    std::string saveFolder_;                // a fresh save made for the replay, removed after it
    AppDelegate app_;                       // the window's trips away and back go through it, as they did
};
