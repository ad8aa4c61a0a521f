#pragma once

#include "desktop/FrameDriver.h"
#include "desktop/Options.h"
#include "desktop/RunReport.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class AppDelegate;

// The game in a desktop window. Real time is gathered and spent in whole frames of 1/60 s, so
// the game runs at its own pace whatever the display does; after a stall (a dragged window, a
// dialog) at most a few frames are caught up and the rest of the lost time is dropped rather
// than fast-forwarded. Each turn of the loop draws once, after the last of its frames.
class WindowRunner {
public:
    static constexpr int kMaxCatchUpFrames = 4;
    static constexpr const char* kApplicationName = "Zelbrin";  // the window's title
    static constexpr const char* kIconPicture = "zelbrin_icon.png";  // the window's icon, from the pack

    // `drivers` take part in every frame, in this order; the caller owns them.
    explicit WindowRunner(const Options& options, std::vector<FrameDriver*> drivers = {})
        : options_(options), drivers_(std::move(drivers)) {}

    // Opens the window and its renderer, installs the window's sound and dialogs, starts the
    // game through `app` and runs until the window is closed (or --frames/--seconds are over).
    // Nothing, and the reason on standard error, when no window could be opened.
    std::optional<RunReport> run(AppDelegate& app, uint64_t seed);

private:
    const Options& options_;
    std::vector<FrameDriver*> drivers_;
};
