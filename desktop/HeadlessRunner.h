#pragma once

#include "desktop/FrameDriver.h"
#include "desktop/Options.h"
#include "desktop/RunReport.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The game without a window, frames back to back as fast as the machine allows, except that
// before each frame it waits (a few seconds at most per request) until whatever the game asked
// of the network or the host has answered: an answer always reaches the game in the frame
// after its request, at any machine speed, as a player in real time would see it. Frames are
// walked through a renderer that only counts, except those a screenshot asks for (or every
// one with --draw-all), which the SDL software renderer draws off-screen. The wall clock the
// game reads follows game time, so a run of 30 s takes 30 s by the game's clock too, however
// long it took the machine.
class HeadlessRunner {
public:
    // `drivers` take part in every frame, in this order; the caller owns them.
    explicit HeadlessRunner(const Options& options, std::vector<FrameDriver*> drivers = {})
        : options_(options), drivers_(std::move(drivers)) {}

    // Steps the run after the game was started; nothing when the off-screen renderer could
    // not be made for the pictures asked for.
    std::optional<RunReport> run(uint64_t seed);

private:
    const Options& options_;
    std::vector<FrameDriver*> drivers_;
};
