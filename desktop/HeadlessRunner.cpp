#include "desktop/HeadlessRunner.h"

#include "app/MessageBoxLook.h"
#include "desktop/OutputFile.h"
#include "desktop/RunRecorder.h"
#include "engine/Director.h"
#include "engine/InGameMessageBox.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/NullRenderer.h"
#include "engine/PendingWork.h"
#include "engine/SdlRenderer.h"
#include "engine/WallClock.h"

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

std::optional<RunReport> HeadlessRunner::run(uint64_t seed) {
    eng::Director& director = eng::Director::instance();
    std::map<int64_t, std::vector<std::string>> shots;  // frame -> paths
    for (const Options::Screenshot& shot : options_.screenshots) shots[shot.frame].push_back(shot.path);

    std::unique_ptr<eng::SdlRenderer> pictures;
    if (!shots.empty() || options_.drawAll || options_.video) {
        pictures = eng::SdlRenderer::createOffscreen(options_.renderWidth, options_.renderHeight);
        if (!pictures) return std::nullopt;
    }
    eng::NullRenderer walker;
    // Touches (none come headless) would map through a window of the picture's size.
    director.setWindowSize(options_.renderWidth, options_.renderHeight);

    const int64_t startSecond = static_cast<int64_t>(std::time(nullptr));
    const int64_t frames = options_.headlessFrames();
    RunRecorder recorder;
    if (options_.frameLog && !recorder.logFramesTo(*options_.frameLog)) return std::nullopt;
    std::vector<std::string> written;
    // Boxes are drawn over the game as in the window, so that a picture shows them.
    auto previousBoxes = eng::MessageBox::install(std::make_unique<eng::InGameMessageBox>(MessageBoxLook::style()));
    for (int64_t frame = 1; frame <= frames; ++frame) {
        const int64_t stepping = director.getTotalFrames() + 1;
        auto shot = shots.find(frame);
        bool wanted = false;
        for (FrameDriver* driver : drivers_) wanted = driver->wantsPicture(stepping) || wanted;
        bool drawn = pictures && (options_.drawAll || shot != shots.end() || wanted);
        director.setRenderer(drawn ? static_cast<eng::Renderer*>(pictures.get()) : &walker);
        eng::WallClock::setOverride(startSecond + (frame - 1) / 60);

        // What the last frame asked of the outside (the network, the host) is answered before
        // this one, as a player's device would have it by then.
        eng::PendingWork::instance().waitUntilSettled();
        for (FrameDriver* driver : drivers_) driver->beforeFrame(stepping);
        auto before = std::chrono::steady_clock::now();
        director.stepFrame();
        auto after = std::chrono::steady_clock::now();
        recorder.frameDone(after - before);
        if (drawn) {
            const eng::SdlRenderer::FrameCounts& counts = pictures->lastFrameCounts();
            recorder.frameDrawn(pictures->driverName(), counts.drawCalls, counts.textureSwitches);
        }
        bool finished = false;
        for (FrameDriver* driver : drivers_) {
            driver->afterFrame(stepping);
            finished = driver->finished() || finished;
        }

        // Read back outside the timed step: a picture is no part of what a frame costs.
        if (drawn && wanted)
            for (FrameDriver* driver : drivers_)
                if (driver->wantsPicture(stepping)) driver->pictureDrawn(stepping, *pictures);
        if (shot != shots.end()) {
            if (auto image = pictures->readDesignArea())
                for (const std::string& path : shot->second)
                    if (OutputFile::writeScreenshot(path, eng::SdlRenderer::encodePng(*image))) written.push_back(path);
        }
        if (finished) break;
    }
    director.setRenderer(nullptr);
    recorder.finishFrameLog();
    for (FrameDriver* driver : drivers_) driver->runEnded();
    RunReport report = recorder.report("headless", seed);
    report.screenshots = std::move(written);
    for (FrameDriver* driver : drivers_) driver->addToReport(report);
    eng::WallClock::setOverride(std::nullopt);
    eng::MessageBox::install(std::move(previousBoxes));
    return report;
}
