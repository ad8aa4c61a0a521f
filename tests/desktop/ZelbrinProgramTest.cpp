#include "engine/ImageDecoder.h"
#include "engine/Texture.h"
#include "support/SaveSnapshot.h"
#include "support/TempDir.h"
#include "support/Shell.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#ifndef ZELBRIN_PROGRAM
#error "the tests need the path of the zelbrin program"
#endif

namespace {

struct Outcome {
    int status = -1;     // the exit code
    std::string out;     // standard output
};

// Runs the program with `args` (quoted by the caller where needed) after the shell's variable
// settings in `environment`; standard error goes to `errFile`.
Outcome runProgram(const std::string& args, const std::string& errFile, const std::string& environment = "") {
    std::string command = environment + std::string(ZELBRIN_PROGRAM) + " " + args + " 2>" + errFile;
    Outcome outcome;
    outcome.status = test::shell(command, outcome.out);
    return outcome;
}

using test::readFile;

// Runs the program with `args` and waits for it; standard output goes to `out` (-1: nowhere) and
// standard error to `err` (-1: to `errFile`). It starts with the broken-pipe signal at its default,
// as a shell's commands do. Returns the wait status, -1 when it did not start.
int spawnAndWait(std::vector<std::string> args, int out, int err, const std::string& errFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, args.front().c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

struct Rgb {
    int r, g, b;
};

Rgb pixel(const eng::Texture& t, int x, int y) {
    const uint8_t* p = t.pixelAt(x, y);
    return p ? Rgb{p[0], p[1], p[2]} : Rgb{-1, -1, -1};
}

bool differs(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30; }

// Every run gets a data folder of its own, so that each starts as a first launch.
class ZelbrinProgram : public ::testing::Test {
protected:
    Outcome run(const std::string& args) {
        return runProgram("--data-dir " + dir.file("data") + " " + args, errFile());
    }
    std::string errFile() const { return dir.file("stderr.txt"); }
    rapidjson::Document report(const std::string& json) {
        rapidjson::Document d;
        d.Parse(json.c_str());
        EXPECT_FALSE(d.HasParseError()) << json;
        return d;
    }

    test::TempDir dir;
};

TEST_F(ZelbrinProgram, TheSplashShowsItsPictureHeadless) {
    std::string shot = dir.file("splash.png");
    Outcome o = run("--headless --seed 7 --frames 30 --screenshot 30:" + shot + " --report -");
    ASSERT_EQ(o.status, 0) << readFile(errFile());
    rapidjson::Document r = report(o.out);
    EXPECT_STREQ(r["scene"].GetString(), "SplashScene");
    EXPECT_EQ(r["frames"].GetInt(), 30);
    ASSERT_EQ(r["screenshots"].Size(), 1u);

    eng::Texture* picture = eng::ImageDecoder::decodeFile(shot);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPixelsWide(), 621);
    EXPECT_EQ(picture->getPixelsHigh(), 1104);
    // The splash covers the middle of the screen (no bare black), and the band across the
    // middle carries the title, not only the backdrop.
    Rgb centre = pixel(*picture, 310, 552);
    EXPECT_GT(centre.r + centre.g + centre.b, 60);
    Rgb backdrop = pixel(*picture, 20, 552);
    int ink = 0;
    for (int y = 400; y < 700; ++y)
        for (int x = 0; x < 621; ++x) ink += differs(pixel(*picture, x, y), backdrop);
    EXPECT_GT(ink, 2000);
}

TEST_F(ZelbrinProgram, TheTitleFollowsTheSplashWithItsButtonsInPlace) {
    std::string shot = dir.file("title.png");
    Outcome o = run("--headless --seed 7 --frames 300 --screenshot 280:" + shot + " --report -");
    ASSERT_EQ(o.status, 0) << readFile(errFile());
    rapidjson::Document r = report(o.out);
    EXPECT_STREQ(r["scene"].GetString(), "ReadyScene");

    eng::Texture* picture = eng::ImageDecoder::decodeFile(shot);
    ASSERT_NE(picture, nullptr);
    // Half size: design (x, y) is picture pixel (x / 2, (2208 - y) / 2). The menus' backdrop
    // shows beside the buttons; the start button has landed under the ship, the two menu
    // buttons have grown at its flanks and the link row stands at the bottom.
    const Rgb backdrop{228, 234, 237};
    EXPECT_FALSE(differs(pixel(*picture, 40, 400), backdrop));
    struct Button {
        const char* name;
        int x, y;  // design pixels
    };
    for (const Button& b : {Button{"start", 621, 704}, Button{"collection", 380, 1074}, Button{"upgrade", 862, 1074},
                            Button{"more games", 261, 320}, Button{"ranking", 501, 320}}) {
        EXPECT_TRUE(differs(pixel(*picture, b.x / 2, (2208 - b.y) / 2), backdrop)) << b.name;
    }
}

TEST_F(ZelbrinProgram, TheBattleShowsTheShipWhereItIs) {
    std::string shot = dir.file("battle.png");
    Outcome o = run("--headless --seed 7 --stage 1 --frames 240 --screenshot 240:" + shot + " --report -");
    ASSERT_EQ(o.status, 0) << readFile(errFile());
    rapidjson::Document r = report(o.out);
    EXPECT_STREQ(r["scene"].GetString(), "GameScene");
    EXPECT_EQ(r["stage"].GetInt(), 1);
    ASSERT_TRUE(r["ship"].IsObject());
    double shipX = r["ship"]["x"].GetDouble(), shipY = r["ship"]["y"].GetDouble();

    eng::Texture* picture = eng::ImageDecoder::decodeFile(shot);
    ASSERT_NE(picture, nullptr);
    // Half size: design (x, y) is picture pixel (x / 2, (2208 - y) / 2).
    int px = static_cast<int>(shipX / 2), py = static_cast<int>((2208 - shipY) / 2);
    auto marked = [&](int cx, int cy) {
        Rgb around = pixel(*picture, cx + 40, cy);
        int n = 0;
        for (int y = cy - 12; y <= cy + 12; ++y)
            for (int x = cx - 12; x <= cx + 12; ++x) n += differs(pixel(*picture, x, y), around);
        return n;
    };
    EXPECT_GT(marked(px, py), 40) << "no ship at " << px << "," << py;
    int elsewhere = py > 552 ? py - 250 : py + 250;
    EXPECT_LT(marked(px, elsewhere), 5) << "the field above or below the ship is not empty";
}

// In a swarm the ship's deadly core is marked over the bullets: a white dot in a dark ring, as wide
// as the hit circle, where the report says the ship is. The autopilot plays (invincible, so the
// battle goes on) and the pictured frame is one of the busiest of its stage.
TEST_F(ZelbrinProgram, TheHitMarkerShowsTheShipsCoreInTheThickOfTheBullets) {
    struct Case {
        int stage, frame;
        long long bullets;  // at least this many on the field in the pictured frame
        const char* size;
    };
    for (const Case& c : {Case{1, 1350, 30, ""}, Case{50, 1800, 200, ""}, Case{200, 630, 300, " --size 1242x2208"},
                          Case{400, 600, 500, ""}}) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        const std::string shot = dir.file("marker" + std::to_string(c.stage) + ".png");
        const std::string log = dir.file("frames" + std::to_string(c.stage) + ".txt");
        Outcome o =
            runProgram("--data-dir " + dir.file("data" + std::to_string(c.stage)) + " --headless --seed 3 --stage " +
                           std::to_string(c.stage) + " --autopilot --invincible --frames " + std::to_string(c.frame) +
                           " --screenshot " + std::to_string(c.frame) + ":" + shot + " --frame-log " + log + c.size +
                           " --report -",
                       errFile());
        ASSERT_EQ(o.status, 0) << readFile(errFile());
        rapidjson::Document r = report(o.out);
        ASSERT_TRUE(r["ship"].IsObject());
        std::istringstream lines(readFile(log));
        long long frame = 0, bullets = 0, last = 0;
        double micros = 0;
        while (lines >> frame >> bullets >> micros) last = bullets;
        EXPECT_GE(last, c.bullets) << "the pictured frame is not a busy one";

        eng::Texture* picture = eng::ImageDecoder::decodeFile(shot);
        ASSERT_NE(picture, nullptr);
        const double k = picture->getPixelsWide() / 1242.0;  // picture pixels per design pixel
        const double cx = r["ship"]["x"].GetDouble() * k, cy = (2208 - r["ship"]["y"].GetDouble()) * k;
        const double radius = 200 * 0.2 / 3 * k;  // the hit circle: a third of the 200 px hull, shown at 0.2
        auto at = [&](double x, double y) {
            return pixel(*picture, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        };
        // The marker is looked for within a pixel of the reported point (the picture rounds).
        auto marked = [&](double x, double y) {
            Rgb centre = at(x, y);
            if (std::min({centre.r, centre.g, centre.b}) < 225) return false;
            int dark = 0;
            for (int i = 0; i < 24; ++i) {
                double a = i * 3.14159265 / 12;
                Rgb p = at(x + std::cos(a) * radius * 0.69, y + std::sin(a) * radius * 0.69);  // the ring's middle
                dark += std::max({p.r, p.g, p.b}) < 100;
            }
            return dark >= 18;
        };
        bool found = false;
        for (double dy = -1; dy <= 1 && !found; ++dy)
            for (double dx = -1; dx <= 1 && !found; ++dx) found = marked(cx + dx, cy + dy);
        EXPECT_TRUE(found) << "no white dot in a dark ring at " << cx << "," << cy;
    }
}

// The frame log is what the performance report plots: a line for every frame, counted from 1,
// with the bullets the battle held, agreeing with the report's peak; a log that cannot be
// written ends the run as a failure.
TEST_F(ZelbrinProgram, TheFrameLogHasALineForEveryFrameWithItsBullets) {
    const std::string log = dir.file("frames.txt");
    Outcome o = run("--headless --seed 3 --stage 3 --invincible --seconds 12 --frame-log " + log + " --report -");
    ASSERT_EQ(o.status, 0) << readFile(errFile());
    rapidjson::Document r = report(o.out);
    std::istringstream lines(readFile(log));
    long long frame = 0, expected = 0, bullets = 0, most = 0;
    double micros = 0;
    while (lines >> frame >> bullets >> micros) {
        EXPECT_EQ(frame, ++expected);
        EXPECT_GE(micros, 0);
        most = std::max(most, bullets);
    }
    EXPECT_EQ(expected, r["frames"].GetInt64());
    EXPECT_EQ(most, r["peak"]["bullets"].GetInt64());
    EXPECT_GT(most, 0);

    o = run("--headless --seed 3 --frames 10 --frame-log " + dir.file("no/such/folder/frames.txt"));
    EXPECT_NE(o.status, 0);
    EXPECT_NE(readFile(errFile()).find("--frame-log"), std::string::npos);
}

TEST_F(ZelbrinProgram, TheSameSeedTellsTheSameStory) {
    auto once = [&](const char* data) {
        Outcome o =
            runProgram("--data-dir " + dir.file(data) + " --headless --seed 42 --stage 1 --seconds 8 --report -",
                       errFile());
        EXPECT_EQ(o.status, 0) << readFile(errFile());
        return o.out;
    };
    rapidjson::Document a = report(once("a")), b = report(once("b"));
    // Everything but the machine's own timings and memory.
    for (const char* key : {"seed", "frames", "scene", "stage", "coins", "deaths", "peak", "ship", "events"})
        EXPECT_TRUE(a[key] == b[key]) << key;
}

TEST_F(ZelbrinProgram, WithTheJavaHostTheBootSignsInThroughIt) {
    // The boot asks for the sign-in a second in; only a host can answer it.
    Outcome o = run("--headless --java-host --seed 7 --frames 90 --report -");
    EXPECT_EQ(o.status, 0) << readFile(errFile());
    EXPECT_NE(readFile(errFile()).find("zelbrin host: signed in"), std::string::npos) << readFile(errFile());
    o = run("--headless --seed 7 --frames 90 --report -");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(readFile(errFile()).find("zelbrin host:"), std::string::npos) << "no host without the option";
}

TEST_F(ZelbrinProgram, BadArgumentsEndTheProgramBeforeItStarts) {
    Outcome o = run("--headless --stage 0");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(readFile(errFile()).find("--stage wants a stage number"), std::string::npos);
    EXPECT_FALSE(std::ifstream(dir.file("data/save.sqlite")).good());  // nothing was touched
    o = run("--headless --screenshot 5:" + dir.file("no/such/folder/x.png"));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(readFile(errFile()).find("there is no folder"), std::string::npos);
}

// An output the user names is written through what sits at its name: a link is followed and
// stays a link, a pipe and a device are written into and stay what they were.
TEST_F(ZelbrinProgram, OutputsAreWrittenThroughLinksPipesAndDevices) {
    struct Case {
        const char* option;  // the output
        const char* arg;     // its argument, "@" standing for the path
    };
    const Case cases[] = {
        {"--report", "@"}, {"--frame-log", "@"}, {"--record", "@"}, {"--screenshot", "5:@"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        std::string target = dir.file(std::string("target") + c.option),
                    link = dir.file(std::string("link") + c.option);
        { std::ofstream(target) << "old"; }
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        std::string arg = c.arg;
        arg.replace(arg.find('@'), 1, link);
        Outcome o = run(std::string("--headless --seed 1 --frames 10 ") + c.option + " " + arg);
        EXPECT_EQ(o.status, 0) << readFile(errFile());
        struct stat st {};
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
        std::string written = readFile(target);
        EXPECT_GT(written.size(), 3u);
        EXPECT_NE(written, "old");
    }

    // A pipe: the report arrives whole at its reader.
    std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string heard;
    std::thread reader([&] { heard = readFile(pipe); });
    Outcome o = run("--headless --seed 1 --frames 10 --report " + pipe);
    test::releasePipeReader(pipe);
    reader.join();
    EXPECT_EQ(o.status, 0) << readFile(errFile());
    EXPECT_NE(heard.find("\"frames\": 10"), std::string::npos) << heard;
    struct stat st {};
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A device of our own making (a null device, which needs root to make).
    std::string device = dir.file("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        o = run("--headless --seed 1 --frames 10 --report " + device + " --frame-log " + device);
        EXPECT_EQ(o.status, 0) << readFile(errFile());
        ASSERT_EQ(::lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced";
    }
}

// Outputs that cannot be written end the run in failure, each named, after the run has played
// and written what it could.
TEST_F(ZelbrinProgram, OutputsThatCannotBeWrittenFailTheRunAndAreNamed) {
    std::string folderInTheWay = dir.file("shot.png");
    std::filesystem::create_directories(folderInTheWay);
    std::string tooLong = dir.file(std::string(300, 'x') + ".png");
    std::string good = dir.file("good.png");
    Outcome o = run("--headless --seed 1 --frames 10 --screenshot 5:" + folderInTheWay + " --screenshot 5:" + tooLong +
                    " --screenshot 5:" + good + " --report -");
    EXPECT_EQ(o.status, 1);
    std::string err = readFile(errFile());
    EXPECT_NE(err.find("'" + folderInTheWay + "' was not written"), std::string::npos) << err;
    EXPECT_NE(err.find("'" + tooLong + "' was not written"), std::string::npos) << err;
    rapidjson::Document r = report(o.out);
    ASSERT_EQ(r["screenshots"].Size(), 1u);
    EXPECT_EQ(std::string(r["screenshots"][0].GetString()), good);

    o = run("--headless --seed 1 --frames 10 --report " + folderInTheWay);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(readFile(errFile()).find("--report: '" + folderInTheWay + "' was not written"), std::string::npos);
}

TEST_F(ZelbrinProgram, WithoutADataDirTheSaveLivesInTheGamesOwnFolderOfTheUsersData) {
    // The engine knows no game name of its own: the folder is the one the game named itself.
    std::string xdg = dir.file("xdg");
    Outcome o = runProgram("--headless --seed 1 --frames 2", errFile(), "XDG_DATA_HOME=" + xdg + " ");
    ASSERT_EQ(o.status, 0) << readFile(errFile());
    EXPECT_TRUE(std::filesystem::is_regular_file(xdg + "/zelbrin/save.sqlite"));
    EXPECT_EQ(readFile(xdg + "/zelbrin/preferences.txt").rfind("zelbrin-preferences 1\n", 0), 0u);
}

// Runs that step no frame free what the boot made: the sanitizer build's program fails with a
// leak report otherwise.
TEST_F(ZelbrinProgram, RunsWithoutFramesLeakNothing) {
    struct Case {
        const char* args;
        int status;
    };
    const Case cases[] = {{"--seconds 0", 0}, {"--frames 0", 0}, {"--frames 5 --frame-log no/such/folder/f.txt", 1}};
    for (const Case& c : cases) {
        Outcome o = run(std::string("--headless --seed 1 ") + c.args);
        EXPECT_EQ(o.status, c.status) << c.args << "\n" << readFile(errFile());
        EXPECT_EQ(readFile(errFile()).find("LeakSanitizer"), std::string::npos) << c.args;
    }
}

// A reader that goes away (a log piped into a pager that was closed, a frame log or a film piped
// into a program that quit) costs the run that output, named as not written, but not the run: the
// game plays to its end, writes its other outputs and keeps the stages it cleared. The program
// starts with the signal such a write raises at its default, as it does from a shell.
TEST_F(ZelbrinProgram, AReaderThatGoesAwayCostsItsOutputButNotTheRunOrTheSave) {
    struct Case {
        const char* reader;  // whose reader leaves
        const char* option;  // the output it was reading; "" for the log on standard error
        const char* target;  // "-" for standard output, otherwise the name of a named pipe
        const char* frames;  // stage 1 is cleared within 1500, so the save has something to keep
        int status;          // the exit code
    };
    // A named pipe's output is more than the pipe holds: the program is still writing when its
    // reader leaves, however late that is.
    const Case cases[] = {
        {"the log's", "", "", "1500", 0},
        {"the report's, on standard output", "--report", "-", "1500", 1},
        {"the frame log's", "--frame-log", "frames.txt", "9000", 1},
        {"the film's", "--video", "film.webm", "1500", 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        const std::string option = c.option, target = c.target, data = dir.file("data" + std::to_string(++index));
        const std::string reportFile = dir.file("report" + std::to_string(index) + ".json");
        std::vector<std::string> args = {ZELBRIN_PROGRAM, "--data-dir", data, "--headless", "--seed", "1"};
        args.insert(args.end(), {"--stage", "1", "--autopilot", "--invincible", "--frames", c.frames});
        args.insert(args.end(), {"--report", option == "--report" ? "-" : reportFile});
        std::string fifo;
        if (!option.empty() && target != "-") {
            fifo = dir.file(target);
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            args.insert(args.end(), {option, fifo});
        }

        // A pipe whose reader has gone before the program starts, in place of standard output or
        // standard error; a named pipe's reader leaves as soon as the program has opened it.
        int gone[2];
        ASSERT_EQ(::pipe2(gone, O_CLOEXEC), 0);
        ::close(gone[0]);
        std::thread reader;
        if (!fifo.empty()) reader = std::thread([fifo] { ::close(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC)); });

        const int status = spawnAndWait(args, target == "-" ? gone[1] : -1, option.empty() ? gone[1] : -1, errFile());
        ::close(gone[1]);
        if (reader.joinable()) {
            test::releasePipeReader(fifo);
            reader.join();
        }
        ASSERT_NE(status, -1) << "the program did not start";
        ASSERT_FALSE(WIFSIGNALED(status)) << "the program was killed by signal " << WTERMSIG(status) << "\n"
                                          << readFile(errFile());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << readFile(errFile());
        if (!option.empty()) {
            const std::string path = target == "-" ? target : fifo;
            EXPECT_NE(readFile(errFile()).find(option + ": '" + path + "' was not written"), std::string::npos)
                << readFile(errFile());
        }
        if (option != "--report") {
            rapidjson::Document r = report(readFile(reportFile));
            ASSERT_TRUE(r.IsObject());
            EXPECT_EQ(r["frames"].GetInt64(), std::stoll(c.frames)) << "the run played to its end";
        }
        test::SaveSnapshot save = test::SaveSnapshot::read(data, dir.file("scratch" + std::to_string(index)));
        ASSERT_TRUE(save.problem.empty()) << save.problem;
        ASSERT_EQ(save.tables["UserTable"].size(), 1u);
        EXPECT_GE(save.tables["UserTable"][0]["top_stage"], 2) << "the cleared stage was saved";
    }
}

TEST_F(ZelbrinProgram, TheDemoLeavesPicturesAndAReportButNotItsSave) {
    std::string demo = dir.file("demo"), scratch = dir.file("tmp");
    std::filesystem::create_directories(scratch);
    // Its first ten seconds (the whole demo has a test of its own): the title is pictured.
    Outcome o = runProgram("--headless --seed 3 --frames 600 --size 310x552 --demo-dir " + demo, errFile(),
                           "TMPDIR=" + scratch + " ");
    ASSERT_EQ(o.status, 0) << readFile(errFile());
    rapidjson::Document r = report(o.out);
    EXPECT_EQ(r["frames"].GetInt(), 600);
    ASSERT_TRUE(r.HasMember("demo"));
    ASSERT_EQ(r["demo"]["files"].Size(), 2u);  // the title and the sheet
    for (const auto& path : r["demo"]["files"].GetArray())
        EXPECT_TRUE(std::ifstream(path.GetString()).good()) << path.GetString();
    EXPECT_TRUE(std::ifstream(demo + "/demo-1-title.png").good());
    // The demo played from a first launch in a folder of its own, gone afterwards.
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

}  // namespace
