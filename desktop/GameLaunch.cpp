/*
 * Sets up a run in three steps: where it reads and writes, what its random numbers start from, and
 * what it enters first. preparePaths() and seedRandom() come before startGame(), which may already
 * write the save and build a scene. Each step takes its choices from the parsed options, and the
 * ones that can fail return false.
 */
#include "desktop/GameLaunch.h"

#include "app/AppDelegate.h"
#include "app/DirectStart.h"
#include "app/GameEvents.h"
#include "battle/GameScene.h"
#include "desktop/Loadout.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/TextureCache.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <random>

bool GameLaunch::preparePaths(const Options& options, const std::string& builtAssets, std::string& error) {
    eng::FileUtils& files = eng::FileUtils::instance();
    // Only an explicit --data-dir is set here; without one the writable path stays what FileUtils
    // already has.
    if (options.dataDir && !files.setWritablePath(*options.dataDir)) {
        error = "the data directory '" + *options.dataDir + "' cannot be created or written";
        return false;
    }
    // A given --assets is never replaced by the built pack: when its folder is missing, the run
    // stops with an error that names it.
    std::string assets = options.assetsDir ? *options.assetsDir : builtAssets;
    if (assets.empty() || !files.isDirectoryExist(assets)) {
        error = options.assetsDir ? "there is no asset pack at '" + assets + "'"
                                  : "the asset pack the build makes is missing at '" + assets +
                                        "'; build the 'assets' target (./run build)";
        return false;
    }
    files.addSearchPath(assets);
    // A headless run that pictures nothing never needs a picture's pixels: the atlas pages and
    // the pictures of their own are left undecoded unless something reads them.
    eng::TextureCache::instance().setDeferDecoding(options.headless && !options.drawAll &&
                                                   options.screenshots.empty() && !options.demoDir);
    return true;
}

std::string GameLaunch::defaultAssets(const std::string& program, const std::string& builtAssets) {
    std::error_code ec;
    const std::filesystem::path installed =
        std::filesystem::path(program).parent_path().parent_path() / "share" / "zelbrin" / "assets";
    // The file pack.tsv decides, so a bare assets folder without it does not count. A program at
    // /usr/bin/zelbrin looks in /usr/share/zelbrin/assets. The `ec` overload turns a failed lookup
    // into false instead of an exception.
    if (!program.empty() && std::filesystem::is_regular_file(installed / "pack.tsv", ec)) return installed.string();
    return builtAssets;
}

uint64_t GameLaunch::seedRandom(const Options& options) {
    uint64_t seed = 0;
    if (options.seed) {
        seed = *options.seed;
    } else {
        std::random_device device;
        // Two draws fill the 64 bits, one for the upper half and one for the lower.
        seed = (static_cast<uint64_t>(device()) << 32) ^ device();
        std::fprintf(stderr, "zelbrin: seed %llu (--seed %llu plays this run again)\n",
                     static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    }
    eng::Random::seed(seed);
    return seed;
}

bool GameLaunch::startGame(const Options& options, AppDelegate& app) {
    GameEvents::clear();
    GameScene::setInvincible(options.invincible);
    // The loadout is written before either way of starting, so the first scene already finds it in
    // the save; a refused write stops the start.
    if (options.equipped && !Loadout::equipFully()) return false;
    if (options.stage) return DirectStart::launch(*options.stage);
    return app.applicationDidFinishLaunching();
}
