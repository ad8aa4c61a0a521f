#include "desktop/ReplayPlayer.h"

#include "desktop/BattleStateHash.h"
#include "desktop/RunReport.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "platform/SupersonicCommunicator.h"
#include "engine/WallClock.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

// Sixteen digits padded with zeros, the form a recording's hash lines use, so 255 gives
// 00000000000000ff. The buffer holds one more character for the terminator.
std::string hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// A text as a JSON string, escaped.
std::string quoted(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    // The length is passed along so that a zero byte inside the text doesn't cut it short. The
    // writer adds the surrounding quotes itself.
    w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

// Gives null and a message in `error` on any failure. The error_code form of the file check keeps
// a bad path from throwing.
std::unique_ptr<ReplayPlayer> ReplayPlayer::load(const std::string& path, bool verify, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "--replay: there is no recording at '" + path + "'";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves `in` failed. An empty file fails only the `text`
    // stream, so it passes here and is left for the parser to judge.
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

// Turns the recording into launch options. It refuses before changing anything if the command line
// also names a seed or launch, since two sources could disagree.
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
    if (recording_.version >= 2) {
        // The file answers for the network and the host.
        servesOutside_ = true;
        if (options.javaHost)
            std::fprintf(stderr, "zelbrin: the recording answers for the host; no Java host is started\n");
        options.javaHost = false;
        options.netLatency = 0;  // the recorded frames hold whatever latency there was
        // httpRequested() compares whole addresses, so the game has to be pointed at the recorded
        // origin or its requests would count as differences.
        if (!launch.promotion.empty()) options.promoServer = launch.promotion;
        // Registers a bare pointer to this object, so the player has to outlive its use by the
        // game; the destructor withdraws it.
        eng::OutsideWorld::setStandIn(this);
    }
    // A frame count given by the user wins. Otherwise the recording's end is used, but at least
    // one frame: a file ending at frame 0 still steps 1.
    if (!options.frames) options.frames = std::max<int64_t>(1, recording_.endFrame());
    if (!options.dataDir) {
        // The player's own save is not the one the recording began from, and must not change.
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "zelbrin-replay-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer
        // ending in a zero byte.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            error = "--replay: no fresh folder for the replay's save";
            return false;
        }
        // Set only for a folder made here. It stays empty when the user named a data folder, which
        // keeps the destructor from deleting that one.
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
    if (eng::OutsideWorld::standIn() == this) eng::OutsideWorld::setStandIn(nullptr);
    if (!recording_.clock.empty()) eng::WallClock::setOverride(std::nullopt);
    if (saveFolder_.empty()) return;
    std::error_code ec;
    // The error_code form reports a failed removal without throwing a filesystem error, which
    // would end the program if it left a destructor.
    std::filesystem::remove_all(saveFolder_, ec);
}

// ---------------------------------------------------------------- the frame loop

void ReplayPlayer::beforeFrame(int64_t frame) {
    eng::Director& director = eng::Director::instance();
    eng::EventDispatcher& dispatcher = director.eventDispatcher();
    // What the window queued since the last frame is no part of the recording.
    if (dispatcher.getQueuedCount() > 0) {
        // This has to come before the recorded events are queued below, or they would be dropped
        // along with the window's.
        dispatcher.dropQueued();
        if (!windowInputNoted_) {
            windowInputNoted_ = true;
            std::fprintf(stderr, "zelbrin: the window's input is set aside while a recording plays\n");
        }
    }
    while (nextClock_ < recording_.clock.size() && recording_.clock[nextClock_].frame <= frame) ++nextClock_;
    // The cursor stands one past the newest reading that has begun, hence the minus one. With
    // readings at frames 1 and 61, frame 60 still uses the first and frame 61 the second. Before
    // the first reading there is no override.
    if (nextClock_ > 0) eng::WallClock::setOverride(recording_.clock[nextClock_ - 1].second);

    const std::vector<Recording::Event>& events = recording_.events;
    while (nextEvent_ < events.size() && events[nextEvent_].frame < frame) ++nextEvent_;  // before this run began
    // Events of one frame go in file order. Touches and keys are queued for the dispatcher, while
    // background and foreground changes act on the app at once.
    for (; nextEvent_ < events.size() && events[nextEvent_].frame == frame; ++nextEvent_) {
        const Recording::Event& e = events[nextEvent_];
        if (e.isInput()) dispatcher.queueInput(e.input());
        else if (e.kind == Recording::Event::Kind::Background) app_.applicationDidEnterBackground();
        else app_.applicationWillEnterForeground();
    }
    if (servesOutside_) handOutside(frame);
    // Frames only ran in the foreground; a recording that was cut off in the background still
    // plays on.
    if (!director.isAnimating()) director.startAnimation();
}

// ---------------------------------------------------------------- the outside world

void ReplayPlayer::handOutside(int64_t frame) {
    // Posted now, they reach their callbacks in this frame's drain of the main-thread queue, as
    // they did in the recorded run.
    const auto& answers = recording_.answers;
    // Unlike events, entries from an earlier frame are still handed over here, not skipped, so a
    // replay that starts late doesn't lose them.
    for (; nextAnswer_ < answers.size() && answers[nextAnswer_].frame <= frame; ++nextAnswer_) {
        const Recording::HttpAnswer& a = answers[nextAnswer_];
        // The client may number requests differently in this run, so the recorded number is
        // translated. If recorded request 4 went out as 7 here, its answer is delivered to 7.
        auto live = liveIds_.find(a.id);
        if (live == liveIds_.end()) continue;  // never asked for: the request's check has said so
        eng::HttpClient::instance().deliverRecorded(live->second, a.answer.succeed, a.answer.code, a.answer.body,
                                                    a.answer.error);
    }
    const auto& reports = recording_.reports;
    for (; nextReport_ < reports.size() && reports[nextReport_].frame <= frame; ++nextReport_) {
        const Recording::HostReport& r = reports[nextReport_];
        if (r.name == SupersonicCommunicator::kVideoReport || r.name == SupersonicCommunicator::kInterstitialReport)
            SupersonicCommunicator::getInstance()->reportShown(r.name == SupersonicCommunicator::kVideoReport
                                                                   ? SupersonicCommunicator::kVideoReport
                                                                   : SupersonicCommunicator::kInterstitialReport);
        else if (r.name == CrossMarketing::kReferrerReport)
            CrossMarketing::saveReferrer(r.text);
        else
            std::fprintf(stderr, "zelbrin: the recording's host report '%s' at frame %lld is none this game knows\n",
                         r.name.c_str(), static_cast<long long>(r.frame));
    }
}

// Pairs the game's requests with the recorded ones by order, not by number. A pair has to agree in
// both address and frame before its answer can be delivered.
void ReplayPlayer::httpRequested(uint64_t id, const std::string& url) {
    // The frame under way is one past the total: during frame 181 the director reports 180.
    const int64_t frame = eng::Director::instance().getTotalFrames() + 1;
    const auto& requests = recording_.requests;
    if (nextRequest_ >= requests.size()) {
        differs(frame, "the game asked for " + url + ", which the recording never asked for");
        return;
    }
    // The cursor moves on even when the pair disagrees, so the next request is compared with the
    // next entry. The mismatched one gets no entry in liveIds_, and handOutside() then skips its
    // answer.
    const Recording::HttpRequest& r = requests[nextRequest_++];
    if (r.url != url || r.frame != frame) {
        differs(frame, "the game asked for " + url + " at frame " + std::to_string(frame) +
                           "; the recording asked for " + r.url + " at frame " + std::to_string(r.frame));
        return;
    }
    liveIds_[r.id] = id;
}

// Answers from the recording by call order. Only the method name has to agree, not the frame; on a
// mismatch or past the last call the game gets a default answer.
eng::OutsideWorld::HostAnswer ReplayPlayer::hostCall(const std::string& method) {
    const int64_t frame = eng::Director::instance().getTotalFrames() + 1;
    const auto& calls = recording_.hostCalls;
    if (nextHostCall_ >= calls.size()) {
        differs(frame, "the game called the host's " + method + ", which the recording never called");
        return {};
    }
    const Recording::HostCall& c = calls[nextHostCall_++];
    if (c.method != method) {
        differs(frame, "the game called the host's " + method + "; the recording called " + c.method + " at frame " +
                           std::to_string(c.frame));
        return {};
    }
    return c.answer;
}

void ReplayPlayer::differs(int64_t frame, const std::string& why) {
    // Only the first difference is kept, since later ones may just follow from it. Testing why_ as
    // well matters without verification, where differsAt_ stays unset and every later difference
    // would be printed.
    if (differsAt_ || !why_.empty()) return;
    why_ = why;
    std::fprintf(stderr, "zelbrin: the replay differs from the recording at frame %lld: %s\n",
                 static_cast<long long>(frame), why.c_str());
    // Setting this makes finished() true. Without verification the difference is only printed and
    // the replay plays on.
    if (verify_) differsAt_ = frame;
}

void ReplayPlayer::afterFrame(int64_t frame) {
    lastFrame_ = frame;
    // Strictly earlier, so a request recorded at frame 181 is reported missing after frame 182,
    // not after 181. The message still names frame 181.
    if (servesOutside_ && nextRequest_ < recording_.requests.size() &&
        recording_.requests[nextRequest_].frame < frame) {
        const Recording::HttpRequest& r = recording_.requests[nextRequest_];
        differs(r.frame, "the recording asked for " + r.url + " at frame " + std::to_string(r.frame) +
                             "; the game did not");
    }
    if (!verify_ || differsAt_) return;
    const std::vector<Recording::Checkpoint>& checkpoints = recording_.checkpoints;
    while (nextCheckpoint_ < checkpoints.size() && checkpoints[nextCheckpoint_].frame < frame) ++nextCheckpoint_;
    // Most frames have no checkpoint: after 60 is checked, frames 61 to 119 return here.
    if (nextCheckpoint_ >= checkpoints.size() || checkpoints[nextCheckpoint_].frame != frame) return;
    // Version 1 digests cover less, so the digest has to be taken with the same coverage as the
    // file's or equal games would not match.
    const uint64_t found = BattleStateHash::ofRunningGame(recording_.version >= 2);
    const uint64_t expected = checkpoints[nextCheckpoint_++].hash;
    if (found == expected) {
        ++matched_;
        return;
    }
    // why_ stays empty on this path, which is how addToReport() tells a digest mismatch from a
    // difference in the outside world.
    differsAt_ = frame;
    expected_ = expected;
    found_ = found;
    std::fprintf(stderr,
                 "zelbrin: the replay differs from the recording at frame %lld (after %lld matching checkpoints)\n",
                 static_cast<long long>(frame), static_cast<long long>(matched_));
}

// A difference ends a verified replay early; otherwise it runs until the recording's end frame has
// been stepped.
bool ReplayPlayer::finished() const { return differsAt_.has_value() || lastFrame_ >= recording_.endFrame(); }

// ---------------------------------------------------------------- the outcome

void ReplayPlayer::addToReport(RunReport& report) const {
    const auto total = static_cast<long long>(recording_.checkpoints.size());
    std::string json = "{\"frames\": " + std::to_string(lastFrame_) +
                       ", \"recorded_frames\": " + std::to_string(recording_.endFrame()) +
                       ", \"verified\": " + (verify_ ? "true" : "false");
    if (verify_) {
        json += ", \"checkpoints\": " + std::to_string(total) + ", \"matched\": " + std::to_string(matched_);
        if (differsAt_ && !why_.empty()) {
            json += ", \"result\": \"differs\", \"frame\": " + std::to_string(*differsAt_) +
                    ", \"reason\": " + quoted(why_);
        } else if (differsAt_) {
            // The digests go out as strings because many JSON readers hold numbers as doubles,
            // which lose digits above 2^53.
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
    // The closing brace is added here so that each branch above can leave the object open.
    report.sections.push_back({"replay", json + "}"});
}

// Without verification the result is 0 even if a difference was printed. With it, stopping short
// of the end fails just as a difference does, so a small frame limit can't pass as a match.
int ReplayPlayer::exitCode() const {
    if (!verify_) return 0;
    return differsAt_ || !complete() ? 1 : 0;
}
