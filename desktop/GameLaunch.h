#pragma once

#include "desktop/Options.h"

#include <cstdint>
#include <string>

class AppDelegate;

// What every run does before its first frame, in a window or headless: where the data and the
// assets are, which seed the random sources start from, and which scene comes first.
class GameLaunch {
public:
    // The save, the preferences and the promotion files go to --data-dir or the XDG data
    // directory; the pictures and sounds come from --assets or the pack the build made.
    // false, with the reason in `error`, when one of them cannot be used.
    static bool preparePaths(const Options& options, const std::string& builtAssets, std::string& error);

    // The pack an installation put beside the program (`program`/../share/zelbrin/assets),
    // when there is one; otherwise `builtAssets`, the one the build made.
    static std::string defaultAssets(const std::string& program, const std::string& builtAssets);

    // Seeds every random source from --seed, or from the OS (then says which seed, so the run
    // can be replayed); returns the seed.
    static uint64_t seedRandom(const Options& options);

    // The boot scene, or with --stage the battle of that stage; false when nothing could run.
    // --invincible and --equipped take effect here, before the first scene.
    static bool startGame(const Options& options, AppDelegate& app);
};
