/*
 * Reads the command line from one table: a row holds an option's spelling, its help text and a
 * function that checks the value and stores it. parse() walks the arguments from left to right,
 * finds each one's row and applies it, then checks the combinations once all are known. usage()
 * builds its text from the same rows, so a new option needs only a new row to be both accepted and
 * listed. Errors come back as text, and the first one ends the parsing.
 */
#include "desktop/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// The whole text has to be the number: "12x", " 12" and "+12" all fail, and so does a value too
// large for T. With an unsigned T a minus sign fails as well. from_chars ignores the locale, so a
// number reads the same on every machine.
template <class T>
bool parseInteger(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// from_chars also reads "inf" and "nan", which the isfinite test turns away; "1.5" and "1e3" pass.
bool parseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out) && out >= 0;
}

// The container follows the name: what a player opens the file with goes by it too.
bool hasVideoExtension(const std::string& path) {
    // Compares from the last character backwards and lowers only the path's letters, so `ending`
    // must be given in lower case. "Film.WEBM" passes, while a path that is nothing but ".mp4" is
    // refused for having no name before the ending.
    auto endsWith = [&](const char* ending) {
        std::string e(ending);
        if (path.size() <= e.size()) return false;
        return std::equal(e.rbegin(), e.rend(), path.rbegin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return endsWith(".webm") || endsWith(".mp4");
}

// 155,520,000 frames, the same limit as the 2,592,000 seconds that --seconds names in its message.
constexpr int64_t kMaxFrames = int64_t{60} * 60 * 60 * 24 * 30;  // a month of play
constexpr int kMaxRenderSide = 8192;
constexpr int kMaxNetLatency = 60 * 60;  // a minute: slower than any network worth playing

// One command-line option: how it is spelt, what --help says about it, and what it does to the
// options. `apply` gets the value (empty for a flag) and returns what was wrong with it, or
// nothing; the message is shown after the option's name ("--stage wants ...").
struct OptionRow {
    const char* name;       // "--stage"
    const char* alias;      // another spelling --help does not list, or null
    const char* valueName;  // "N", "PATH"...; null for a flag that takes no value
    const char* help;       // what --help says; '\n' starts a continuation line
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they
    // change is the options they are given.
    std::string (*apply)(Options& o, const std::string& value);
};

// A value that must not be empty text; `what` says what it should be ("a directory").
std::string nonEmpty(std::optional<std::string>& field, const std::string& v, const char* what) {
    // An empty value can come from an unset variable in a script; it is refused here rather than
    // taken for a path.
    if (v.empty()) return std::string("wants ") + what + ", not an empty text";
    field = v;
    return {};
}

// The order here is the order of --help.
const OptionRow kOptionRows[] = {
    {"--headless", nullptr, nullptr, "run without a window, as fast as the machine allows",
     [](Options& o, const std::string&) { o.headless = true; return std::string(); }},
    {"--seconds", nullptr, "S", "how long the run lasts in game time (headless default: 30)",
     [](Options& o, const std::string& v) {
         double s = 0;
         // The limit is tested on the double, before the rounding, so llround never gets a value
         // outside its range.
         if (!parseSeconds(v, s) || s * 60.0 > static_cast<double>(kMaxFrames))
             return "wants a number of seconds from 0 to 2592000, not '" + v + "'";
         // Rounds to the nearest frame: 0.5 s gives 30 frames, 0.01 s gives 1 and 0.008 s gives 0.
         // --frames sets the same field, so of the two the one given last counts.
         o.frames = static_cast<int64_t>(std::llround(s * 60.0));
         return std::string();
     }},
    {"--frames", nullptr, "N", "how long the run lasts, in frames of 1/60 s",
     [](Options& o, const std::string& v) {
         int64_t n = 0;
         // 0 is allowed and means a run without frames, which differs from leaving the option out.
         if (!parseInteger(v, n) || n < 0 || n > kMaxFrames)
             return "wants a whole number of frames from 0 to " + std::to_string(kMaxFrames) + ", not '" + v + "'";
         o.frames = n;
         return std::string();
     }},
    {"--seed", nullptr, "N", "seed every random source (a seed reproduces a run)",
     [](Options& o, const std::string& v) {
         uint64_t n = 0;
         // The full 64-bit range is taken, so any seed that seedRandom prints can be given back
         // here.
         if (!parseInteger(v, n)) return "wants a non-negative whole number, not '" + v + "'";
         o.seed = n;
         return std::string();
     }},
    {"--stage", nullptr, "N", "store N as the stage to play and enter that battle",
     [](Options& o, const std::string& v) {
         int n = 0;
         if (!parseInteger(v, n) || n < 1 || n > Options::kMaxStage)
             return "wants a stage number from 1 to " + std::to_string(Options::kMaxStage) + ", not '" + v + "'";
         o.stage = n;
         return std::string();
     }},
    {"--screenshot", nullptr, "FRAME:PATH",
     "save a PNG of the design area as frame FRAME shows it\n(frames count from 1; repeatable)",
     [](Options& o, const std::string& v) {
         // The first colon splits the value, so the path may hold more of them: "120:out/a:b.png"
         // is frame 120 and "out/a:b.png". The test for a missing colon has to come first, as the
         // later ones count on its position.
         auto colon = v.find(':');
         Options::Screenshot shot;
         if (colon == std::string::npos || !parseInteger(v.substr(0, colon), shot.frame) || shot.frame < 1 ||
             shot.frame > kMaxFrames || colon + 1 >= v.size())
             return "wants FRAME:PATH with a frame from 1, not '" + v + "'";
         shot.path = v.substr(colon + 1);
         // Added to a list, where other options overwrite what an earlier use had set.
         o.screenshots.push_back(shot);
         return std::string();
     }},
    {"--report", nullptr, "PATH|-", "write a JSON summary of the run ('-': standard output)",
     [](Options& o, const std::string& v) { return nonEmpty(o.report, v, "a path or '-'"); }},
    {"--frame-log", nullptr, "PATH", "write one line per frame: frame, live bullets, microseconds",
     [](Options& o, const std::string& v) { return nonEmpty(o.frameLog, v, "a path"); }},
    {"--data-dir", nullptr, "DIR",
     "where the save database and stores live\n(default: $XDG_DATA_HOME/zelbrin or ~/.local/share/zelbrin)",
     [](Options& o, const std::string& v) { return nonEmpty(o.dataDir, v, "a directory"); }},
    {"--assets", nullptr, "DIR", "the asset pack to load (default: the one the build made)",
     [](Options& o, const std::string& v) { return nonEmpty(o.assetsDir, v, "a directory"); }},
    {"--size", nullptr, "WxH", "headless picture size (default 621x1104, half the design); a window opens at it",
     [](Options& o, const std::string& v) {
         // Splits at the first 'x': "621x1104" gives 621 and 1104, while in "10x20x30" the second
         // part is "20x30" and fails as a number. The options change only after both sides have
         // passed.
         auto x = v.find('x');
         int w = 0, h = 0;
         if (x == std::string::npos || !parseInteger(v.substr(0, x), w) || !parseInteger(v.substr(x + 1), h) ||
             w < 1 || h < 1 || w > kMaxRenderSide || h > kMaxRenderSide)
             return "wants WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxRenderSide) + ", not '" + v + "'";
         o.renderWidth = w;
         o.renderHeight = h;
         // Tells a size that was asked for from the default, even when the numbers are the same.
         o.sizeGiven = true;
         return std::string();
     }},
    {"--draw-all", nullptr, nullptr, "headless: draw every frame, not only the pictured ones",
     [](Options& o, const std::string&) { o.drawAll = true; return std::string(); }},
    {"--video", nullptr, "PATH",
     "film the run into PATH: .webm (VP9 and Opus) or .mp4 (H.264 and\n"
     "AAC), with the game's sound; headless runs draw every filmed frame",
     [](Options& o, const std::string& v) {
         // Refused here, before the run, because the ending is what chooses the container.
         if (!hasVideoExtension(v)) return "wants a file ending in .webm or .mp4, not '" + v + "'";
         o.video = v;
         return std::string();
     }},
    {"--video-fps", nullptr, "N",
     "the film's frames per second, 1 to 60 (default 60); below 60\n"
     "each film frame shows the game frame of its moment",
     [](Options& o, const std::string& v) {
         int n = 0;
         if (!parseInteger(v, n) || n < 1 || n > Options::kMaxVideoFps)
             return "wants frames per second from 1 to " + std::to_string(Options::kMaxVideoFps) + ", not '" + v + "'";
         o.videoFps = n;
         return std::string();
     }},
    {"--promo-server", nullptr, "URL", "send the promotion client's requests to this http(s) origin",
     [](Options& o, const std::string& v) {
         // rfind with position 0 can match only at the start, which makes it a test for a prefix.
         // The scheme has to be in lower case.
         if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
             return "wants an http or https address, not '" + v + "'";
         o.promoServer = v;
         return std::string();
     }},
    {"--net-latency", nullptr, "FRAMES",
     "hand every HTTP answer to the game FRAMES frames late\n"
     "(headless, an answer comes in the frame after its request)",
     [](Options& o, const std::string& v) {
         int n = 0;
         if (!parseInteger(v, n) || n < 0 || n > kMaxNetLatency)
             return "wants a whole number of frames from 0 to " + std::to_string(kMaxNetLatency) + ", not '" + v + "'";
         o.netLatency = n;
         return std::string();
     }},
    {"--java-host", nullptr, nullptr,
     "run the platform services through the desktop's Java host\n(an embedded JVM); without it they do nothing",
     [](Options& o, const std::string&) { o.javaHost = true; return std::string(); }},
    {"--autopilot", nullptr, nullptr,
     "the game plays itself: it steers through the bullets, picks up\n"
     "items, leaves through the door and presses the menus' buttons",
     [](Options& o, const std::string&) { o.autopilot = true; return std::string(); }},
    {"--invincible", nullptr, nullptr, "development: the ship cannot die (benchmarks and demos)",
     [](Options& o, const std::string&) { o.invincible = true; return std::string(); }},
    {"--equipped", nullptr, nullptr, "before the boot, give the save every part, skill and upgrade",
     [](Options& o, const std::string&) { o.equipped = true; return std::string(); }},
    {"--record", nullptr, "FILE", "write the seed and every input with its frame to FILE",
     [](Options& o, const std::string& v) { return nonEmpty(o.record, v, "a file"); }},
    {"--replay", nullptr, "FILE", "play FILE back: its seed and inputs, no autopilot",
     [](Options& o, const std::string& v) { return nonEmpty(o.replay, v, "a file"); }},
    {"--verify", nullptr, nullptr,
     "with --replay: stop at the first frame whose battle state\ndiffers from the recording's, and say which",
     [](Options& o, const std::string&) { o.verify = true; return std::string(); }},
    {"--soak-check", nullptr, nullptr,
     "fail the run (exit 3) when a scene that is gone leaves engine\n"
     "objects alive, objects pile up from battle to battle, or the\n"
     "game stops advancing; without --autopilot a finger takes the\n"
     "ship out through the open door",
     [](Options& o, const std::string&) { o.soakCheck = true; return std::string(); }},
    {"--demo-dir", nullptr, "DIR",
     "headless demo from the boot: stage 1 through the door into\n"
     "stage 2, then the first boss; pictures, their sheet and a film\n"
     "(demo.webm) into DIR, the report on standard output, the save\n"
     "in a fresh folder",
     [](Options& o, const std::string& v) { return nonEmpty(o.demoDir, v, "a directory"); }},
    {"--help", "-h", nullptr, "this text",
     [](Options& o, const std::string&) { o.help = true; return std::string(); }},
};

// Matches the full spelling only: there are no abbreviations, and "--seed=5" is unknown because
// the value is an argument of its own. The row belongs to the constant table, so the pointer stays
// good.
const OptionRow* findRow(const std::string& arg) {
    for (const OptionRow& row : kOptionRows)
        if (arg == row.name || (row.alias && arg == row.alias)) return &row;
    return nullptr;
}

// --help: each option with its value in a column of 24, its text after it, continuation lines
// under the text.
std::string buildUsage() {
    constexpr std::size_t kTextColumn = 24;
    // The two leading spaces plus the column, so continuation lines start at position 26, right
    // under the first line's text.
    const std::string indent(2 + kTextColumn, ' ');
    std::string text = "usage: zelbrin [options]\n";
    for (const OptionRow& row : kOptionRows) {
        std::string spelt = row.name;
        if (row.valueName) spelt += std::string(" ") + row.valueName;
        // "--stage N" has 9 characters and is padded to 24. A spelling that fills the column or
        // passes it gets one space instead, so that it never runs into its help text.
        if (spelt.size() < kTextColumn) spelt.resize(kTextColumn, ' ');
        else spelt += ' ';
        text += "  " + spelt;
        // Each pass takes one line of the help text. On the last one find() gives npos, for which
        // substr takes all that is left, and the loop ends before an indent is added.
        for (std::string_view help = row.help;;) {
            std::size_t cut = help.find('\n');
            text += help.substr(0, cut);
            text += '\n';
            if (cut == std::string_view::npos) break;
            help.remove_prefix(cut + 1);
            text += indent;
        }
    }
    return text;
}

}  // namespace

const char* Options::usage() {
    // Built at the first call and kept until the program ends, so the returned pointer stays valid
    // for the caller.
    static const std::string text = buildUsage();
    return text.c_str();
}

int64_t Options::headlessFrames() const {
    // An explicit length wins, even 0. Otherwise the run has its default length, stretched when a
    // screenshot asks for a later frame, so that every picture is reached.
    if (frames) return *frames;
    int64_t last = kDemoFrames;
    for (const Screenshot& shot : screenshots) last = std::max(last, shot.frame);
    return last;
}

// Works on a local copy, so a failure never hands out half-filled options. A repeated option is
// applied again, and apart from --screenshot the later value replaces the earlier.
std::optional<Options> Options::parse(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionRow* row = findRow(a);
        if (!row) {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
        std::string value;
        if (row->valueName) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            // Takes the next argument as it stands, even one that looks like an option: "--record
            // --headless" records into a file called "--headless". Moving `i` on keeps the value
            // from being read as an option in the next round.
            value = args[++i];
        }
        // An empty answer means the value was accepted. Otherwise the message follows the option
        // as it was typed: "--stage wants a stage number from 1 to ...".
        if (std::string wrong = row->apply(o, value); !wrong.empty()) {
            error = a + " " + wrong;
            return std::nullopt;
        }
    }
    // Options that only make sense together, checked once every option is known.
    if (o.demoDir && !o.headless) {
        error = "--demo-dir is the headless demo; give --headless too";
        return std::nullopt;
    }
    // Only a rate that differs from the default shows here, so "--video-fps 60" without a film
    // passes and changes nothing.
    if (o.videoFps != Options::kMaxVideoFps && !o.video) {
        error = "--video-fps sets the film's rate; give --video PATH too";
        return std::nullopt;
    }
    if (o.verify && !o.replay) {
        error = "--verify compares a replay with its recording; give --replay FILE too";
        return std::nullopt;
    }
    // Both would give the game input, and a replay has to feed it the recorded input alone.
    if (o.replay && o.autopilot) {
        error = "--replay plays the recorded inputs; it does not mix with --autopilot";
        return std::nullopt;
    }
    if (o.replay && o.record) {
        error = "--replay and --record cannot be given together";
        return std::nullopt;
    }
    // Needed only for an explicit length, since headlessFrames() otherwise stretches the run to
    // the last picture. Frames count from 1, so with --frames 100 a shot at 100 is accepted and
    // one at 101 refused, in whichever order the two options came.
    if (o.frames) {
        for (const Screenshot& shot : o.screenshots)
            if (shot.frame > *o.frames) {
                error = "--screenshot at frame " + std::to_string(shot.frame) + " comes after the run's last frame (" +
                        std::to_string(*o.frames) + ")";
                return std::nullopt;
            }
    }
    return o;
}
