#include "desktop/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

template <class T>
bool parseInteger(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out) && out >= 0;
}

constexpr int64_t kMaxFrames = int64_t{60} * 60 * 60 * 24 * 30;  // a month of play
constexpr int kMaxRenderSide = 8192;

}  // namespace

const char* Options::usage() {
    return "usage: zelbrin [options]\n"
           "  --headless              run without a window, as fast as the machine allows\n"
           "  --seconds S             how long the run lasts in game time (headless default: 30)\n"
           "  --frames N              how long the run lasts, in frames of 1/60 s\n"
           "  --seed N                seed every random source (a seed reproduces a run)\n"
           "  --stage N               store N as the stage to play and enter that battle\n"
           "  --screenshot FRAME:PATH save a PNG of the design area as frame FRAME shows it\n"
           "                          (frames count from 1; repeatable)\n"
           "  --report PATH|-         write a JSON summary of the run ('-': standard output)\n"
           "  --frame-log PATH        write one line per frame: frame, live bullets, microseconds\n"
           "  --data-dir DIR          where the save database and stores live\n"
           "                          (default: $XDG_DATA_HOME/zelbrin or ~/.local/share/zelbrin)\n"
           "  --assets DIR            the asset pack to load (default: the one the build made)\n"
           "  --size WxH              headless picture size (default 621x1104, half the design)\n"
           "  --draw-all              headless: draw every frame, not only the pictured ones\n"
           "  --promo-server URL      send the promotion client's requests to this http(s) origin\n"
           "  --java-host             run the platform services through the desktop's Java host\n"
           "                          (an embedded JVM); without it they do nothing\n"
           "  --autopilot             the game plays itself: it steers through the bullets, picks up\n"
           "                          items, leaves through the door and presses the menus' buttons\n"
           "  --invincible            development: the ship cannot die (benchmarks and demos)\n"
           "  --equipped              before the boot, give the save every part, skill and upgrade\n"
           "  --record FILE           write the seed and every input with its frame to FILE\n"
           "  --replay FILE           play FILE back: its seed and inputs, no autopilot\n"
           "  --verify                with --replay: stop at the first frame whose battle state\n"
           "                          differs from the recording's, and say which\n"
           "  --soak-check            fail the run (exit 3) when a scene that is gone leaves engine\n"
           "                          objects alive, objects pile up from battle to battle, or the\n"
           "                          game stops advancing; without --autopilot a finger takes the\n"
           "                          ship out through the open door\n"
           "  --demo-dir DIR          headless demo: 30 s from the boot, screenshots into DIR,\n"
           "                          the report on standard output, the save in a fresh folder\n"
           "  --help                  this text\n";
}

int64_t Options::headlessFrames() const {
    if (frames) return *frames;
    int64_t last = kDemoFrames;
    for (const Screenshot& shot : screenshots) last = std::max(last, shot.frame);
    return last;
}

std::optional<Options> Options::parse(const std::vector<std::string>& args, std::string& error) {
    Options o;
    bool framesGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto refuse = [&](const std::string& what) {
            error = a + " " + what;
            return std::nullopt;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--draw-all") {
            o.drawAll = true;
        } else if (a == "--java-host") {
            o.javaHost = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--invincible") {
            o.invincible = true;
        } else if (a == "--equipped") {
            o.equipped = true;
        } else if (a == "--verify") {
            o.verify = true;
        } else if (a == "--soak-check") {
            o.soakCheck = true;
        } else if (a == "--record" || a == "--replay") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return refuse("wants a file, not an empty text");
            (a == "--record" ? o.record : o.replay) = v;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            if (!parseSeconds(v, s) || s * 60.0 > static_cast<double>(kMaxFrames))
                return refuse("wants a number of seconds from 0 to 2592000, not '" + v + "'");
            o.frames = static_cast<int64_t>(std::llround(s * 60.0));
            framesGiven = true;
        } else if (a == "--frames") {
            int64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!parseInteger(v, n) || n < 0 || n > kMaxFrames)
                return refuse("wants a whole number of frames from 0 to " + std::to_string(kMaxFrames) + ", not '" +
                              v + "'");
            o.frames = n;
            framesGiven = true;
        } else if (a == "--seed") {
            uint64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!parseInteger(v, n)) return refuse("wants a non-negative whole number, not '" + v + "'");
            o.seed = n;
        } else if (a == "--stage") {
            int n = 0;
            if (!value(v)) return std::nullopt;
            if (!parseInteger(v, n) || n < 1 || n > kMaxStage)
                return refuse("wants a stage number from 1 to " + std::to_string(kMaxStage) + ", not '" + v + "'");
            o.stage = n;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            auto colon = v.find(':');
            Screenshot shot;
            if (colon == std::string::npos || !parseInteger(v.substr(0, colon), shot.frame) || shot.frame < 1 ||
                shot.frame > kMaxFrames || colon + 1 >= v.size())
                return refuse("wants FRAME:PATH with a frame from 1, not '" + v + "'");
            shot.path = v.substr(colon + 1);
            o.screenshots.push_back(shot);
        } else if (a == "--report") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return refuse("wants a path or '-', not an empty text");
            o.report = v;
        } else if (a == "--frame-log") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return refuse("wants a path, not an empty text");
            o.frameLog = v;
        } else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return refuse("wants a directory, not an empty text");
            o.dataDir = v;
        } else if (a == "--assets") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return refuse("wants a directory, not an empty text");
            o.assetsDir = v;
        } else if (a == "--promo-server") {
            if (!value(v)) return std::nullopt;
            if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
                return refuse("wants an http or https address, not '" + v + "'");
            o.promoServer = v;
        } else if (a == "--demo-dir") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return refuse("wants a directory, not an empty text");
            o.demoDir = v;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parseInteger(v.substr(0, x), w) || !parseInteger(v.substr(x + 1), h) ||
                w < 1 || h < 1 || w > kMaxRenderSide || h > kMaxRenderSide)
                return refuse("wants WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxRenderSide) + ", not '" + v +
                              "'");
            o.renderWidth = w;
            o.renderHeight = h;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (o.demoDir && !o.headless) {
        error = "--demo-dir is the headless demo; give --headless too";
        return std::nullopt;
    }
    if (o.verify && !o.replay) {
        error = "--verify compares a replay with its recording; give --replay FILE too";
        return std::nullopt;
    }
    if (o.replay && o.autopilot) {
        error = "--replay plays the recorded inputs; it does not mix with --autopilot";
        return std::nullopt;
    }
    if (o.replay && o.record) {
        error = "--replay and --record cannot be given together";
        return std::nullopt;
    }
    if (framesGiven) {
        for (const Screenshot& shot : o.screenshots)
            if (shot.frame > *o.frames) {
                error = "--screenshot at frame " + std::to_string(shot.frame) + " comes after the run's last frame (" +
                        std::to_string(*o.frames) + ")";
                return std::nullopt;
            }
    }
    return o;
}
