// zelbrin: the game on the desktop, in a window or headless.
#include "app/AppDelegate.h"
#include "app/DeploymentSettings.h"
#include "desktop/DemoScript.h"
#include "desktop/GameLaunch.h"
#include "desktop/HeadlessRunner.h"
#include "desktop/Options.h"
#include "desktop/OutputFile.h"
#include "desktop/RunDrivers.h"
#include "desktop/RunReport.h"
#include "desktop/WindowRunner.h"
#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/KeyValueStore.h"
#include "platform/DesktopJavaHost.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifndef ZELBRIN_ASSET_DIR
#define ZELBRIN_ASSET_DIR ""
#endif

namespace {

// The demo's film: smooth enough to watch, light enough to make in the demo's minute.
constexpr int kDemoVideoFps = 30;

// A reader that goes away (a log piped into a pager that was closed, a frame log or a film piped
// into a program that quit) must not end the game with its progress unsaved: a write into its pipe
// then fails with EPIPE instead, the writer logs it, and the run goes on to its end. Ignoring the
// signal once, before anything is written or any thread is started, covers every output and every
// thread.
void keepRunningWhenAReaderLeaves() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

bool writeReport(const RunReport& report, const std::string& target) {
    std::string json = report.toJson();
    if (target == "-") {
        errno = 0;
        const bool written = std::fwrite(json.data(), 1, json.size(), stdout) == json.size();
        if (std::fflush(stdout) == 0 && written) return true;
        OutputFile::reportFailure("--report", target, errno ? std::strerror(errno) : "standard output took no more");
        return false;
    }
    return OutputFile::writeWhole("--report", target, json);
}

// Every output the user asked for that could not be written, named once the run is over; the
// run then ends in failure, as a script relying on those files needs to know.
int outputsExitCode() {
    for (const OutputFile::Failure& failure : OutputFile::failures())
        std::fprintf(stderr, "zelbrin: %s: '%s' was not written: %s\n", failure.what.c_str(), failure.path.c_str(),
                     failure.reason.c_str());
    return OutputFile::failures().empty() ? 0 : 1;
}

// A screenshot that cannot be written should be said before the run, not after it.
bool screenshotFoldersExist(const Options& options) {
    for (const Options::Screenshot& shot : options.screenshots) {
        std::filesystem::path folder = std::filesystem::path(shot.path).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            std::fprintf(stderr, "zelbrin: --screenshot %lld:%s: there is no folder '%s'\n",
                         static_cast<long long>(shot.frame), shot.path.c_str(), folder.c_str());
            return false;
        }
    }
    return true;
}

// The demo's save lives in a folder of its own, made fresh and removed afterwards, so that
// every demo starts from the first launch and the player's own save is never touched.
struct DemoData {
    std::string folder;
    ~DemoData() {
        if (folder.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

}  // namespace

int main(int argc, char** argv) {
    keepRunningWhenAReaderLeaves();
    std::string error;
    std::optional<Options> parsed = Options::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "zelbrin: %s\n%s", error.c_str(), Options::usage());
        return 2;
    }
    Options options = *parsed;
    if (options.help) {
        std::fputs(Options::usage(), stdout);
        return 0;
    }

    DemoData demoData;
    if (options.demoDir) {
        std::error_code ec;
        std::filesystem::create_directories(*options.demoDir, ec);
        if (!std::filesystem::is_directory(*options.demoDir, ec)) {
            std::fprintf(stderr, "zelbrin: the demo folder '%s' cannot be made\n", options.demoDir->c_str());
            return 2;
        }
        // The demo ends by itself once the boss has been seen; this only bounds a demo that
        // went astray.
        if (!options.frames) options.frames = Options::kDemoMaxFrames;
        if (!options.video) {
            options.video = *options.demoDir + "/demo.webm";
            if (options.videoFps == Options::kMaxVideoFps) options.videoFps = kDemoVideoFps;
        }
        if (!options.report) options.report = "-";
        if (!options.dataDir) {
            std::string pattern = (std::filesystem::temp_directory_path(ec) / "zelbrin-demo-XXXXXX").string();
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            if (!mkdtemp(buffer.data())) {
                std::fprintf(stderr, "zelbrin: no fresh folder for the demo's save\n");
                return 1;
            }
            demoData.folder = buffer.data();
            options.dataDir = demoData.folder;
        }
    }
    if (!screenshotFoldersExist(options)) return 2;
    RunDrivers drivers;
    if (!drivers.prepare(options, error)) {
        std::fprintf(stderr, "zelbrin: %s\n", error.c_str());
        return 2;
    }
    // An installed program takes the pack installed beside it; in the build tree, the build's.
    std::error_code programError;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", programError).string();
    if (!GameLaunch::preparePaths(options, GameLaunch::defaultAssets(program, ZELBRIN_ASSET_DIR), error)) {
        std::fprintf(stderr, "zelbrin: %s\n", error.c_str());
        return 2;
    }
    if (options.demoDir && !DemoScript::prepareSave()) {
        std::fprintf(stderr, "zelbrin: the demo's save cannot be made\n");
        return 1;
    }
    // Before the boot, which registers with the promotion server at once.
    if (options.promoServer && !DeploymentSettings::setPromotionServerOverride(*options.promoServer)) {
        std::fprintf(stderr, "zelbrin: --promo-server wants an http or https origin, not '%s'\n",
                     options.promoServer->c_str());
        return 2;
    }
    eng::HttpClient::instance().setAnswerDelayFrames(options.netLatency);
    uint64_t seed = GameLaunch::seedRandom(options);
    // Before the boot, which asks the host to sign in; the host keeps its id beside the save.
    if (options.javaHost && !DesktopJavaHost::start(eng::FileUtils::instance().getWritablePath())) {
        std::fprintf(stderr, "zelbrin: the Java host could not start\n");
        return 1;
    }

    AppDelegate app;
    std::optional<RunReport> report;
    if (options.headless) {
        if (!GameLaunch::startGame(options, app)) {
            std::fprintf(stderr, "zelbrin: the game could not start\n");
            return 1;
        }
        report = HeadlessRunner(options, drivers.list()).run(seed);
    } else {
        report = WindowRunner(options, drivers.list()).run(app, seed);
    }
    // What the boot made and let go of is freed at the end of a frame; a run of no frames (or
    // one that stopped before its first) frees it here.
    eng::AutoreleasePool::instance().drain();
    if (!report) {
        outputsExitCode();
        return 1;
    }
    eng::KeyValueStore::instance().flush();
    if (options.report) writeReport(*report, *options.report);
    if (int code = drivers.exitCode()) {
        outputsExitCode();
        return code;
    }
    return outputsExitCode();
}
