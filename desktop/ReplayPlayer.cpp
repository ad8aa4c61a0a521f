#include "desktop/ReplayPlayer.h"

#include "desktop/BattleStateHash.h"
#include "desktop/RunReport.h"
#include "engine/Director.h"
#include "engine/WallClock.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

std::string hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

}  // namespace

std::unique_ptr<ReplayPlayer> ReplayPlayer::load(const std::string& path, bool verify, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "--replay: there is no recording at '" + path + "'";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        error = "--replay: '" + path + "' cannot be read";
        return nullptr;
    }
    std::string why;
    std::optional<Recording> recording = Recording::parse(text.str(), why);
    if (!recording) {
        error = "--replay: " + path + ": " + why;
        return nullptr;
    }
    return std::unique_ptr<ReplayPlayer>(new ReplayPlayer(std::move(*recording), verify));
}

bool ReplayPlayer::applyTo(Options& options, std::string& error) {
    if (options.seed || options.stage || options.equipped || options.invincible) {
        error = "--replay takes the seed and the launch from the recording; leave out --seed, --stage, "
                "--equipped and --invincible";
        return false;
    }
    const Recording::Launch& launch = recording_.launch;
    options.seed = recording_.seed;
    options.stage = launch.stage;
    options.equipped = launch.equipped;
    options.invincible = launch.invincible;
    options.autopilot = false;
    if (!options.frames) options.frames = std::max<int64_t>(1, recording_.endFrame());
    if (!options.dataDir) {
        // The player's own save is not the one the recording began from, and must not change.
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "zelbrin-replay-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            error = "--replay: no fresh folder for the replay's save";
            return false;
        }
        saveFolder_ = buffer.data();
        options.dataDir = saveFolder_;
        if (!launch.freshSave)
            std::fprintf(stderr,
                         "zelbrin: the recording began from a save of its own; this replay begins from a fresh one "
                         "(--data-dir with a copy of that save plays it as it was)\n");
    }
    return true;
}

ReplayPlayer::~ReplayPlayer() {
    if (!recording_.clock.empty()) eng::WallClock::setOverride(std::nullopt);
    if (saveFolder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(saveFolder_, ec);
}

// ---------------------------------------------------------------- the frame loop

void ReplayPlayer::beforeFrame(int64_t frame) {
    eng::Director& director = eng::Director::instance();
    eng::EventDispatcher& dispatcher = director.eventDispatcher();
    // What the window queued since the last frame is no part of the recording.
    if (dispatcher.getQueuedCount() > 0) {
        dispatcher.dropQueued();
        if (!windowInputNoted_) {
            windowInputNoted_ = true;
            std::fprintf(stderr, "zelbrin: the window's input is set aside while a recording plays\n");
        }
    }
    while (nextClock_ < recording_.clock.size() && recording_.clock[nextClock_].frame <= frame) ++nextClock_;
    if (nextClock_ > 0) eng::WallClock::setOverride(recording_.clock[nextClock_ - 1].second);

    const std::vector<Recording::Event>& events = recording_.events;
    while (nextEvent_ < events.size() && events[nextEvent_].frame < frame) ++nextEvent_;  // before this run began
    for (; nextEvent_ < events.size() && events[nextEvent_].frame == frame; ++nextEvent_) {
        const Recording::Event& e = events[nextEvent_];
        if (e.isInput()) dispatcher.queueInput(e.input());
        else if (e.kind == Recording::Event::Kind::Background) app_.applicationDidEnterBackground();
        else app_.applicationWillEnterForeground();
    }
    // Frames only ran in the foreground; a recording that was cut off in the background still
    // plays on.
    if (!director.isAnimating()) director.startAnimation();
}

void ReplayPlayer::afterFrame(int64_t frame) {
    lastFrame_ = frame;
    if (!verify_ || differsAt_) return;
    const std::vector<Recording::Checkpoint>& checkpoints = recording_.checkpoints;
    while (nextCheckpoint_ < checkpoints.size() && checkpoints[nextCheckpoint_].frame < frame) ++nextCheckpoint_;
    if (nextCheckpoint_ >= checkpoints.size() || checkpoints[nextCheckpoint_].frame != frame) return;
    const uint64_t found = BattleStateHash::ofRunningGame();
    const uint64_t expected = checkpoints[nextCheckpoint_++].hash;
    if (found == expected) {
        ++matched_;
        return;
    }
    differsAt_ = frame;
    expected_ = expected;
    found_ = found;
    std::fprintf(stderr, "zelbrin: the replay differs from the recording at frame %lld (after %lld matching checkpoints)\n",
                 static_cast<long long>(frame), static_cast<long long>(matched_));
}

bool ReplayPlayer::finished() const { return differsAt_.has_value() || lastFrame_ >= recording_.endFrame(); }

// ---------------------------------------------------------------- the outcome

void ReplayPlayer::addToReport(RunReport& report) const {
    const auto total = static_cast<long long>(recording_.checkpoints.size());
    std::string json = "{\"frames\": " + std::to_string(lastFrame_) +
                       ", \"recorded_frames\": " + std::to_string(recording_.endFrame()) +
                       ", \"verified\": " + (verify_ ? "true" : "false");
    if (verify_) {
        json += ", \"checkpoints\": " + std::to_string(total) + ", \"matched\": " + std::to_string(matched_);
        if (differsAt_) {
            json += ", \"result\": \"differs\", \"frame\": " + std::to_string(*differsAt_) + ", \"expected\": \"" +
                    hex(expected_) + "\", \"found\": \"" + hex(found_) + "\"";
        } else if (complete()) {
            json += ", \"result\": \"matched\"";
            std::fprintf(stderr, "zelbrin: the replay matched all %lld checkpoints of the recording\n", total);
        } else {
            json += ", \"result\": \"incomplete\"";
            std::fprintf(stderr,
                         "zelbrin: the replay stopped at frame %lld, before the recording's end; %lld of %lld "
                         "checkpoints matched\n",
                         static_cast<long long>(lastFrame_), static_cast<long long>(matched_), total);
        }
    }
    report.sections.push_back({"replay", json + "}"});
}

int ReplayPlayer::exitCode() const {
    if (!verify_) return 0;
    return differsAt_ || !complete() ? 1 : 0;
}
