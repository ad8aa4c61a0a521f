#include "desktop/RunDrivers.h"

#include "desktop/Autopilot.h"
#include "desktop/DemoScript.h"
#include "desktop/InputRecorder.h"
#include "desktop/ReplayPlayer.h"
#include "desktop/SoakFinger.h"
#include "desktop/SoakWatch.h"
#include "desktop/VideoCapture.h"

bool RunDrivers::prepare(Options& options, std::string& error) {
    if (options.replay) {
        std::unique_ptr<ReplayPlayer> player = ReplayPlayer::load(*options.replay, options.verify, error);
        if (!player || !player->applyTo(options, error)) return false;
        drivers_.push_back(std::move(player));
    }
    // The demo has an autopilot of its own, which flies whenever the demo's script does not.
    if (options.demoDir) drivers_.push_back(std::make_unique<DemoScript>(*options.demoDir));
    else if (options.autopilot) drivers_.push_back(std::make_unique<Autopilot>());
    if (options.record) {
        std::unique_ptr<InputRecorder> recorder = InputRecorder::create(options, error);
        if (!recorder) return false;
        drivers_.push_back(std::move(recorder));
    }
    if (options.soakCheck) {
        if (!options.autopilot) drivers_.push_back(std::make_unique<SoakFinger>());
        drivers_.push_back(std::make_unique<SoakWatch>());
    }
    // Last, so that the film's sound and picture are those of the frame as the others left it.
    if (options.video) {
        std::unique_ptr<VideoCapture> capture = VideoCapture::create(options, error);
        if (!capture) return false;
        drivers_.push_back(std::move(capture));
    }
    return true;
}

std::vector<FrameDriver*> RunDrivers::list() const {
    std::vector<FrameDriver*> out;
    for (const auto& driver : drivers_) out.push_back(driver.get());
    return out;
}

int RunDrivers::exitCode() const {
    for (const auto& driver : drivers_)
        if (int code = driver->exitCode()) return code;
    return 0;
}
