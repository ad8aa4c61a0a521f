/*
 * Turns what the engine hands the game into lines of text, gathered in memory and written to the
 * file in batches. create() writes the header and then hooks into the input dispatcher, the
 * animation state and the outside world, whose callbacks all end in write(). The frame loop adds
 * clock readings and checkpoints, and addToReport() closes the recording with its end line. A
 * failed write sets a flag that is never cleared: later lines are dropped and the exit code
 * becomes 1.
 */
#include "desktop/InputRecorder.h"

#include "app/DeploymentSettings.h"
#include "desktop/BattleStateHash.h"
#include "desktop/RunReport.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/WallClock.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace {

// A run that starts from a save of its own plays differently from one that starts fresh, so
// the recording says which; the folder is made by the run anyway.
bool saveIsFresh(const Options& options) {
    std::string folder = options.dataDir ? *options.dataDir : eng::FileUtils::instance().getWritablePath();
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return true;
    // A folder that cannot be listed gives false here, so it counts as a save already in use.
    return std::filesystem::is_empty(folder, ec);
}

}  // namespace

// Everything that can fail comes before the hooks are set, so an error return leaves none of them
// pointing at a recorder that is gone.
std::unique_ptr<InputRecorder> InputRecorder::create(Options& options, std::string& error) {
    if (!options.seed) {
        std::random_device device;
        // Stored back into the options, so that GameLaunch::seedRandom finds a given seed and uses
        // the very one the header holds.
        options.seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    }
    Recording::Launch launch;
    launch.stage = options.stage;
    launch.equipped = options.equipped;
    launch.invincible = options.invincible;
    launch.freshSave = saveIsFresh(options);
    // The origin is asked for again in a replay, so the run's own goes with it.
    launch.promotion = options.promoServer ? *options.promoServer : DeploymentSettings::promotionServerUrl(false);
    if (launch.promotion.rfind("http://", 0) != 0 && launch.promotion.rfind("https://", 0) != 0)
        launch.promotion.clear();
    for (char c : launch.promotion)
        if (static_cast<unsigned char>(c) <= 0x20) launch.promotion.clear();

    const std::string& path = *options.record;
    // Written in place as it goes, so that a run that is cut off leaves what it had recorded.
    std::unique_ptr<OutputFile> file = OutputFile::open("--record", path, OutputFile::Mode::AsItGoes);
    if (!file) {
        error = "--record: '" + path + "' cannot be written";
        return nullptr;
    }
    std::unique_ptr<InputRecorder> recorder(new InputRecorder(std::move(file)));
    recorder->write(Recording::headerLines(*options.seed, launch));
    if (options.autopilot) recorder->write("# the autopilot played this run\n");
    // Written out at once: opening the file does not prove that it takes data, and this way a full
    // disk is noticed before the run starts.
    recorder->flush();
    if (recorder->writeFailed_) {
        error = "--record: '" + path + "' cannot be written";
        return nullptr;
    }

    eng::Director& director = eng::Director::instance();
    InputRecorder* self = recorder.get();
    // The hooks keep a bare pointer to the recorder, which is why its destructor has to take them
    // off. The frame is the finished count plus one, the number the loop gives the frame about to
    // be stepped: after 119 frames an input belongs to frame 120.
    director.eventDispatcher().setInputObserver([self](const eng::EventDispatcher::Input& input) {
        self->heard(Recording::Event::fromInput(eng::Director::instance().getTotalFrames() + 1, input));
    });
    eng::OutsideWorld::setListener(self);
    director.setAnimationObserver([self](bool animating) {
        Recording::Event e;
        e.frame = eng::Director::instance().getTotalFrames() + 1;
        e.kind = animating ? Recording::Event::Kind::Foreground : Recording::Event::Kind::Background;
        self->heard(e);
    });
    return recorder;
}

InputRecorder::~InputRecorder() {
    eng::Director& director = eng::Director::instance();
    director.eventDispatcher().setInputObserver(nullptr);
    director.setAnimationObserver(nullptr);
    // Cleared only while it is still this recorder, so that a listener set since then stays in
    // place.
    if (eng::OutsideWorld::listener() == this) eng::OutsideWorld::setListener(nullptr);
    flush();
}

// Const because addToReport() is const and still has the end line to write; the held text and the
// flags are mutable for that.
void InputRecorder::write(const std::string& line) const {
    if (writeFailed_ || !file_) return;
    held_ += line;
}

void InputRecorder::flush() const {
    if (writeFailed_ || !file_ || held_.empty()) return;
    if (!file_->write(held_)) {
        writeFailed_ = true;
        std::fprintf(stderr, "zelbrin: --record: writing '%s' failed; the recording is incomplete\n",
                     file_->path().c_str());
    }
    // Dropped after a failure too, as the held lines would have no file to go to.
    held_.clear();
}

void InputRecorder::heard(const Recording::Event& event) {
    write(Recording::line(event));
    // Going to the background or back shares this path; isInput() decides what the report counts
    // as an input.
    if (event.isInput()) ++events_;
}

// ---------------------------------------------------------------- the outside world

namespace {
int64_t handingFrame() { return eng::Director::instance().getTotalFrames() + 1; }
}  // namespace

void InputRecorder::httpRequested(uint64_t id, const std::string& url) {
    write(Recording::line(Recording::HttpRequest{handingFrame(), id, url}));
    // A request and its answer count separately, so one completed exchange adds two to "outside".
    ++exchanges_;
}

void InputRecorder::httpAnswered(uint64_t id, const eng::OutsideWorld::HttpAnswer& answer) {
    write(Recording::line(Recording::HttpAnswer{handingFrame(), id, answer}));
    ++exchanges_;
}

void InputRecorder::hostAnswered(const std::string& method, const eng::OutsideWorld::HostAnswer& answer) {
    write(Recording::line(Recording::HostCall{handingFrame(), method, answer}));
    ++exchanges_;
}

void InputRecorder::hostReported(const std::string& name, const std::string& text) {
    write(Recording::line(Recording::HostReport{handingFrame(), name, text}));
    ++exchanges_;
}

// ---------------------------------------------------------------- the frame loop

void InputRecorder::beforeFrame(int64_t frame) {
    int64_t second = eng::WallClock::nowSeconds();
    // Only a change is written. The last second starts at -1, so the first frame gives a reading;
    // headless, the next comes at frame 61, then 121.
    if (second != lastSecond_) {
        write(Recording::line(Recording::ClockReading{frame, second}));
        lastSecond_ = second;
    }
}

void InputRecorder::afterFrame(int64_t frame) {
    // Set before the early return, so the end line names the last frame stepped even when it falls
    // between two checkpoints.
    lastFrame_ = frame;
    if (frame % Recording::kCheckpointFrames != 0) return;
    write(Recording::line(Recording::Checkpoint{frame, BattleStateHash::ofRunningGame()}));
    ++checkpoints_;
    flush();
}

// ---------------------------------------------------------------- the outcome

void InputRecorder::addToReport(RunReport& report) const {
    // The end line is written once, however often a report is asked for, and a run that stepped no
    // frame gets none.
    if (!ended_ && lastFrame_ > 0) {
        ended_ = true;
        write(Recording::endLine(lastFrame_));
        flush();
    }
    // Built after the flush above, so "complete" also covers the end line.
    report.sections.push_back({"recording", "{\"frames\": " + std::to_string(lastFrame_) +
                                                ", \"inputs\": " + std::to_string(events_) +
                                                ", \"checkpoints\": " + std::to_string(checkpoints_) +
                                                ", \"outside\": " + std::to_string(exchanges_) +
                                                ", \"complete\": " + (writeFailed_ ? "false" : "true") + "}"});
}
