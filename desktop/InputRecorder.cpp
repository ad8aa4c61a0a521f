#include "desktop/InputRecorder.h"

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
    return std::filesystem::is_empty(folder, ec);
}

}  // namespace

std::unique_ptr<InputRecorder> InputRecorder::create(Options& options, std::string& error) {
    if (!options.seed) {
        std::random_device device;
        options.seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    }
    Recording::Launch launch;
    launch.stage = options.stage;
    launch.equipped = options.equipped;
    launch.invincible = options.invincible;
    launch.freshSave = saveIsFresh(options);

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
    recorder->flush();
    if (recorder->writeFailed_) {
        error = "--record: '" + path + "' cannot be written";
        return nullptr;
    }

    eng::Director& director = eng::Director::instance();
    InputRecorder* self = recorder.get();
    director.eventDispatcher().setInputObserver([self](const eng::EventDispatcher::Input& input) {
        self->heard(Recording::Event::fromInput(eng::Director::instance().getTotalFrames() + 1, input));
    });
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
    flush();
}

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
    held_.clear();
}

void InputRecorder::heard(const Recording::Event& event) {
    write(Recording::line(event));
    if (event.isInput()) ++events_;
}

// ---------------------------------------------------------------- the frame loop

void InputRecorder::beforeFrame(int64_t frame) {
    int64_t second = eng::WallClock::nowSeconds();
    if (second != lastSecond_) {
        write(Recording::line(Recording::ClockReading{frame, second}));
        lastSecond_ = second;
    }
}

void InputRecorder::afterFrame(int64_t frame) {
    lastFrame_ = frame;
    if (frame % Recording::kCheckpointFrames != 0) return;
    write(Recording::line(Recording::Checkpoint{frame, BattleStateHash::ofRunningGame()}));
    ++checkpoints_;
    flush();
}

// ---------------------------------------------------------------- the outcome

void InputRecorder::addToReport(RunReport& report) const {
    if (!ended_ && lastFrame_ > 0) {
        ended_ = true;
        write(Recording::endLine(lastFrame_));
        flush();
    }
    report.sections.push_back({"recording", "{\"frames\": " + std::to_string(lastFrame_) +
                                                ", \"inputs\": " + std::to_string(events_) +
                                                ", \"checkpoints\": " + std::to_string(checkpoints_) +
                                                ", \"complete\": " + (writeFailed_ ? "false" : "true") + "}"});
}
