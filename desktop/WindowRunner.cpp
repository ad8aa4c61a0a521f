/*
 * Runs the game in a window at 60 steps per second of real time. Elapsed time is banked and paid
 * out in whole frames, so a slow display leads to several steps in one pass, of which normally
 * only the last is drawn and shown. Around each step the frame drivers are called in a fixed
 * order: beforeFrame, the step, afterFrame, then pictureDrawn for those that want the picture. The
 * audio engine and message boxes are swapped in before the game starts and put back on the way
 * out, whether or not it started.
 */
#include "desktop/WindowRunner.h"

#include "app/AppDelegate.h"
#include "app/MessageBoxLook.h"
#include "desktop/GameLaunch.h"
#include "desktop/OutputFile.h"
#include "desktop/RunRecorder.h"
#include "desktop/VideoCapture.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/InGameMessageBox.h"
#include "engine/MessageBox.h"
#include "engine/MixingAudioEngine.h"
#include "engine/SdlAudioEngine.h"
#include "engine/SdlPlatform.h"
#include "engine/SdlRenderer.h"
#include "engine/SdlSoundQueue.h"
#include "engine/SdlWindow.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/WallClock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

std::optional<RunReport> WindowRunner::run(AppDelegate& app, uint64_t seed) {
    using Clock = std::chrono::steady_clock;
    // The desktop names the application, so the engine's title for an unnamed one never shows.
    auto window = eng::SdlWindow::create(kApplicationName);
    if (!window) {
        std::fprintf(stderr, "zelbrin: no window can be opened (%s); --headless runs without one\n",
                     eng::SdlWindow::lastError().c_str());
        return std::nullopt;
    }
    if (eng::Texture* icon = eng::TextureCache::instance().addImage(kIconPicture)) window->setIcon(*icon);
    if (options_.sizeGiven) SDL_SetWindowSize(window->sdlWindow(), options_.renderWidth, options_.renderHeight);
    auto renderer = eng::SdlRenderer::createForWindow(window->sdlWindow(), true);
    if (!renderer) {
        std::fprintf(stderr, "zelbrin: the window gives no renderer (%s)\n", eng::SdlWindow::lastError().c_str());
        // Neither the audio engine nor the message boxes have been replaced yet, so leaving here
        // has nothing to put back.
        return std::nullopt;
    }
    renderer->setScreenshotWriter([](const eng::SdlRenderer::Image& image, const std::string& path) {
        return OutputFile::writeScreenshot(path, eng::SdlRenderer::encodePng(image));
    });
    eng::Director& director = eng::Director::instance();
    director.setWindowSize(window->width(), window->height());
    // A film mixes the sound itself, through the audio engine it installed; the speakers play
    // what it mixes.
    std::unique_ptr<eng::AudioEngine> previousAudio;
    std::unique_ptr<eng::SdlSoundQueue> speakers;
    VideoCapture* film = nullptr;
    for (FrameDriver* driver : drivers_)
        if (auto* capture = dynamic_cast<VideoCapture*>(driver)) film = capture;
    if (film) {
        speakers = eng::SdlSoundQueue::open(eng::MixingAudioEngine::kRate);
        // Without speakers the film still gets its sound, since the mixing does not depend on a
        // listener. The lambda refers to the local `speakers`, so it must be removed before this
        // function returns.
        if (speakers) film->listen([&speakers](const float* stereo, int frames) { speakers->play(stereo, frames); });
    } else {
        previousAudio = eng::AudioEngine::install(eng::SdlAudioEngine::createOrSilent());
    }
    auto previousBoxes = eng::MessageBox::install(std::make_unique<eng::InGameMessageBox>(MessageBoxLook::style()));

    eng::SdlPlatform platform({[&app] { app.applicationDidEnterBackground(); },
                               [&app] { app.applicationWillEnterForeground(); }, nullptr},
                              window->width(), window->height());
    std::optional<RunReport> report;
    if (GameLaunch::startGame(options_, app)) {
        // Keyed by frame number, with a list for each, because several screenshots may be asked of
        // the same frame.
        std::map<int64_t, std::vector<std::string>> shots;
        for (const Options::Screenshot& shot : options_.screenshots) shots[shot.frame].push_back(shot.path);
        const auto frameTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
        RunRecorder recorder;
        if (options_.frameLog) recorder.logFramesTo(*options_.frameLog);  // a window run goes on without it
        Clock::duration banked{};
        auto last = Clock::now();
        int64_t stepped = 0;
        bool wasAnimating = true;
        bool finished = false;
        while (!finished && platform.pumpEvents()) {
            if (options_.frames && stepped >= *options_.frames) break;
            if (!director.isAnimating()) {
                // In the background: nothing runs, and the time away is not owed afterwards.
                wasAnimating = false;
                eng::SdlWindow::waitForEvent(100);
                continue;
            }
            auto now = Clock::now();
            // Restarting the measurement here is what drops the time spent in the background; the
            // part of a frame banked before it is kept.
            if (!wasAnimating) last = now;
            wasAnimating = true;
            banked += now - last;
            last = now;
            // Whole frames owed: with 40 ms banked, two are due and about 6.7 ms stay banked for
            // the next pass, so no time is lost to rounding.
            int due = static_cast<int>(banked / frameTime);
            if (due == 0) {
                auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(frameTime - banked).count();
                // The wait is cut down to whole milliseconds, so a remainder of 0.4 ms would
                // become 0; at least 1 ms keeps the loop from spinning.
                eng::SdlWindow::sleep(static_cast<int>(std::max<long long>(1, wait)));
                continue;
            }
            if (due > kMaxCatchUpFrames) {
                // After a long hitch the rest of the debt is dropped with the bank. The game then
                // falls behind real time instead of stepping ever more frames to catch up.
                due = kMaxCatchUpFrames;
                banked = Clock::duration{};
            } else {
                banked -= due * frameTime;
            }
            // Keeps a batch from running past the requested count: with 2 frames left and 3 due,
            // only 2 are stepped.
            if (options_.frames) due = static_cast<int>(std::min<int64_t>(due, *options_.frames - stepped));
            for (int i = 0; i < due; ++i) {
                // A frame that is to be pictured is drawn even when others follow it.
                const int64_t stepping = director.getTotalFrames() + 1;
                auto shot = shots.find(stepping);
                bool wanted = false;
                // The driver is asked before `wanted` is tested, so that short-circuiting does not
                // skip the drivers after the first that says yes.
                for (FrameDriver* driver : drivers_) wanted = driver->wantsPicture(stepping) || wanted;
                bool drawn = i == due - 1 || shot != shots.end() || wanted;
                director.setRenderer(drawn ? renderer.get() : nullptr);
                if (shot != shots.end())
                    for (const std::string& path : shot->second) renderer->requestScreenshot(path);
                // The wall clock is read once a frame, so that every reading in the frame agrees
                // with the one a recording writes down before it.
                eng::WallClock::setOverride(std::nullopt);
                eng::WallClock::setOverride(eng::WallClock::nowSeconds());
                for (FrameDriver* driver : drivers_) driver->beforeFrame(stepping);
                auto before = Clock::now();
                director.stepFrame();
                // Times the step alone; the figure given to frameDrawn below starts at the same
                // moment but also takes in the drivers' work and the presenting.
                recorder.frameDone(Clock::now() - before);
                ++stepped;
                for (FrameDriver* driver : drivers_) {
                    // Every driver sees the frame before any picture is handed out, so a film has
                    // this frame's sound when its first picture opens the encoder.
                    driver->afterFrame(stepping);
                    finished = driver->finished() || finished;
                }
                if (wanted)
                    for (FrameDriver* driver : drivers_)
                        if (driver->wantsPicture(stepping)) driver->pictureDrawn(stepping, *renderer);
                // A frame drawn only for the film is not shown: a catch-up would otherwise wait for
                // the display's refresh once for every frame it runs.
                if (drawn && (i == due - 1 || shot != shots.end())) {
                    renderer->present();
                    const eng::SdlRenderer::FrameCounts& counts = renderer->lastFrameCounts();
                    recorder.frameDrawn(renderer->driverName(), counts.drawCalls, counts.textureSwitches,
                                        Clock::now() - before);
                }
                // Frames still due in this batch are given up, so the run ends on the frame at
                // which a driver finished.
                if (finished) break;
            }
        }
        // The renderer belongs to this function, so the director must not keep a pointer to it
        // after the return.
        director.setRenderer(nullptr);
        recorder.finishFrameLog();
        // Drivers are ended before they are asked for their part of the report: a film counts as
        // written only once it has ended.
        for (FrameDriver* driver : drivers_) driver->runEnded();
        eng::WallClock::setOverride(std::nullopt);
        report = recorder.report("window", seed);
        report->screenshots = renderer->takeSavedScreenshots();
        for (FrameDriver* driver : drivers_) driver->addToReport(*report);
    } else {
        std::fprintf(stderr, "zelbrin: the game could not start\n");
    }
    eng::MessageBox::install(std::move(previousBoxes));
    if (film) {
        // The film outlives this call and puts the audio engine back itself when it is destroyed;
        // only its link to the local speakers has to be cut here.
        film->listen(nullptr);
    } else {
        eng::AudioEngine::install(std::move(previousAudio));
    }
    return report;
}
