/*
 * Gathers measurements of a run and turns them into a RunReport. Callers feed it through frameDone
 * after a simulated step and frameDrawn after a drawn one; both append samples that report later
 * reduces to medians, peaks and a frame rate. Scene lookups go through shownScene, so the peaks,
 * the frame log and the report agree on which battle is running. Log lines wait in memory until a
 * chunk is full or finishFrameLog writes the rest.
 */
#include "desktop/RunRecorder.h"

#include "battle/GameScene.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TransitionScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/resource.h>

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// During a slide the scene that comes in is what the player is heading to.
eng::Scene* shownScene() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (auto* transition = dynamic_cast<eng::TransitionScene*>(scene))
        if (transition->getInScene()) return transition->getInScene();
    // Reached for an ordinary scene, for a transition that has no incoming scene, and with null
    // when nothing runs, so callers must test the result.
    return scene;
}

// __cxa_demangle returns a malloc'ed buffer, so the unique_ptr releases it with std::free instead
// of delete. When demangling fails the raw type name is returned, so the caller still gets a name.
std::string demangled(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

constexpr std::size_t kFrameLogChunk = 64 * 1024;  // bytes of frame lines held before they are written

// Picks one sample by nearest rank, without interpolation: for 4 samples the median index is 0.5 *
// 3 + 0.5 = 2, the upper of the middle two; for 101 samples p99 takes index 99. The vector is
// taken by value so that sorting leaves the caller's samples in frame order.
int64_t percentile(std::vector<uint32_t> sorted, double share) {
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    auto index = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

// Looks at direct children of the shown scene and stops at the first GameScene; one nested deeper
// would not be found. The scene keeps ownership of the result.
GameScene* RunRecorder::runningBattle() {
    eng::Scene* scene = shownScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* battle = dynamic_cast<GameScene*>(child)) return battle;
    return nullptr;
}

std::string RunRecorder::sceneName() {
    eng::Scene* scene = shownScene();
    if (!scene) return "";
    // A scene without children is named by its own class. typeid on the dereferenced pointer
    // yields the dynamic class, not the eng::Scene or eng::Node base.
    if (scene->getChildren().empty()) return demangled(typeid(*scene));
    eng::Node* first = scene->getChildren().front();
    return demangled(typeid(*first));
}

void RunRecorder::frameDone(std::chrono::nanoseconds simulation) {
    // Counted before the log line is built, so the first line carries frame number 1.
    ++frames_;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(simulation).count();
    // Whole microseconds are kept: 1,234,567 ns is stored as 1234, while the log line prints
    // 1234.567. The clamp keeps an overlong step from wrapping round to a small number.
    micros_.push_back(static_cast<uint32_t>(std::clamp<int64_t>(us, 0, UINT32_MAX)));
    GameScene* battle = runningBattle();
    if (frameLog_) {
        char line[96];
        int n = std::snprintf(line, sizeof line, "%lld %zu %.3f\n", static_cast<long long>(frames_),
                              battle ? battle->field.bullets.size() : std::size_t{0},
                              static_cast<double>(simulation.count()) / 1000.0);
        // snprintf returns the length it wanted, not what fitted, and a negative number on error.
        // The clamp turns those into at most 95 characters and 0, so append stays inside the
        // buffer.
        frameLines_.append(line, static_cast<std::size_t>(std::clamp<int>(n, 0, sizeof line - 1)));
        if (frameLines_.size() >= kFrameLogChunk) {
            frameLog_->write(frameLines_);
            frameLines_.clear();
        }
    }
    // Outside a battle the peaks stay as they are, and a new battle does not reset them, so they
    // cover the whole run.
    if (battle) {
        peaks_.bullets = std::max(peaks_.bullets, battle->field.bullets.size());
        peaks_.energies = std::max(peaks_.energies, battle->field.energies.size());
        peaks_.items = std::max(peaks_.items, battle->field.items.size());
        peaks_.bosses = std::max(peaks_.bosses, battle->field.bosses.size());
    }
}

void RunRecorder::frameDrawn(const std::string& renderer, int drawCalls, int textureSwitches,
                             std::optional<std::chrono::nanoseconds> withPresent) {
    renderer_ = renderer;
    auto now = std::chrono::steady_clock::now();
    // Must be tested before the push below, since an empty vector is what marks the first drawn
    // frame.
    if (drawCalls_.empty()) firstDrawn_ = now;
    lastDrawn_ = now;
    drawCalls_.push_back(static_cast<uint32_t>(std::max(0, drawCalls)));
    switches_.push_back(static_cast<uint32_t>(std::max(0, textureSwitches)));
    if (withPresent) {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(*withPresent).count();
        presentMicros_.push_back(static_cast<uint32_t>(std::clamp<int64_t>(us, 0, UINT32_MAX)));
    }
}

bool RunRecorder::logFramesTo(const std::string& path) {
    frameLog_ = OutputFile::open("--frame-log", path);
    return frameLog_ != nullptr;
}

void RunRecorder::finishFrameLog() {
    // A second call returns here, which lets the destructor call this after an explicit finish.
    if (!frameLog_) return;
    frameLog_->write(frameLines_);
    frameLines_.clear();
    frameLog_->close();
    frameLog_.reset();
}

RunReport RunRecorder::report(const std::string& mode, uint64_t seed) const {
    RunReport r;
    r.mode = mode;
    r.seed = seed;
    r.frames = frames_;
    r.scene = sceneName();
    int topStage = 0, nowStage = 0, coin = 0, effectSound = 0;
    // The statement yields four columns, so all four need a variable though two go into the
    // report. If the read fails, stage and coins stay absent and appear as null in the JSON.
    if (SaveDatabase::read(SaveStatements::kSelectTitleInfo, topStage, nowStage, coin, effectSound)) {
        r.stage = nowStage;
        r.coins = coin;
    }
    r.deaths = GameEvents::count(GameEvents::kGameOver);
    r.peaks = peaks_;
    r.frameMicros.p50 = percentile(micros_, 0.50);
    r.frameMicros.p99 = percentile(micros_, 0.99);
    r.frameMicros.max = micros_.empty() ? 0 : *std::max_element(micros_.begin(), micros_.end());
    struct rusage usage {};
    // Linux gives ru_maxrss in kilobytes. On failure the field keeps its 0.
    if (getrusage(RUSAGE_SELF, &usage) == 0) r.peakRssKb = usage.ru_maxrss;
    if (GameScene* battle = runningBattle()) {
        eng::Vec2 p = battle->getMyShipPosition();
        r.ship = RunReport::ShipPosition{p.x, p.y};
    }
    r.events = GameEvents::events();
    // A run that drew nothing gets no drawing section. The test also guarantees that the vectors
    // passed to spread have an element for max_element to point at.
    if (!drawCalls_.empty()) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        auto spread = [&w](const char* key, const std::vector<uint32_t>& values, bool p99) {
            w.Key(key);
            w.StartObject();
            w.Key("p50");
            w.Int64(percentile(values, 0.50));
            if (p99) {
                w.Key("p99");
                w.Int64(percentile(values, 0.99));
            }
            w.Key("max");
            w.Uint(*std::max_element(values.begin(), values.end()));
            w.EndObject();
        };
        w.StartObject();
        w.Key("renderer");
        w.String(renderer_.c_str(), static_cast<rapidjson::SizeType>(renderer_.size()));
        w.Key("frames");
        w.Uint64(drawCalls_.size());
        spread("draw_calls", drawCalls_, false);
        spread("texture_switches", switches_, false);
        if (!presentMicros_.empty()) {
            spread("frame_with_present_us", presentMicros_, true);
            double seconds = std::chrono::duration<double>(lastDrawn_ - firstDrawn_).count();
            w.Key("fps");
            // n frames enclose n - 1 intervals, so 61 frames over one second give 60 fps. A single
            // frame has no interval and reports 0 instead of dividing by zero.
            w.Double(seconds > 0 ? static_cast<double>(presentMicros_.size() - 1) / seconds : 0.0);
        }
        w.EndObject();
        r.sections.push_back({"drawing", std::string(buffer.GetString(), buffer.GetSize())});
    }
    return r;
}
