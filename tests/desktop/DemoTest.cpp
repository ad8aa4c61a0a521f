#include "support/Film.h"
#include "support/Shell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef ZELBRIN_PROGRAM
#error "the tests need the path of the zelbrin program"
#endif

namespace {

namespace fs = std::filesystem;

using test::readFile;

// The demo of `./run` on a machine without a display, as a newcomer sees it: its report tells
// the story of a game that was played, and its film is one a player can open. Pictures at a
// quarter of the design size keep it quick; what is shown does not depend on the size.
TEST(Demo, PlaysIntoStageTwoAndABossFightAndFilmsItWithItsSound) {
    test::TempDir dir;
    const std::string out = dir.file("demo");
    const std::string command = std::string(ZELBRIN_PROGRAM) + " --headless --demo-dir " + out +
                                " --seed 1 --size 310x552 >" + dir.file("report.json") + " 2>" + dir.file("err.txt");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir.file("err.txt"));

    const std::string json = readFile(dir.file("report.json"));
    rapidjson::Document report;
    report.Parse(json.c_str());
    ASSERT_FALSE(report.HasParseError()) << json;
    std::vector<int> started;
    int cleared = 0, bosses = 0;
    for (const auto& e : report["events"].GetArray()) {
        const std::string name = e["name"].GetString();
        if (name == "StartGame") started.push_back(e["detail"].GetInt());
        if (name == "stage cleared") ++cleared;
        if (name == "boss created") ++bosses;
    }
    EXPECT_EQ(started, (std::vector<int>{1, 2, 10})) << json;
    EXPECT_GE(cleared, 1);
    EXPECT_GE(bosses, 1);
    EXPECT_GT(report["peak"]["bullets"].GetInt(), 100);
    ASSERT_TRUE(report.HasMember("demo")) << json;
    EXPECT_TRUE(report["demo"]["finished"].GetBool());

    // A picture of each moment, and one sheet of them.
    for (const char* picture : {"demo-1-title.png", "demo-2-door.png", "demo-3-boss.png", "demo-4-bullets.png",
                                "demo-sheet.png"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(out) / picture)) << picture;

    // The film: every other game frame at 30 a second, the size of the pictures, with sound.
    std::optional<test::Film> film = test::readFilm(out + "/demo.webm");
    ASSERT_TRUE(film.has_value());
    const int64_t frames = report["frames"].GetInt64();
    EXPECT_EQ(film->pictures, (frames + 1) / 2);
    EXPECT_EQ(film->pictures, report["video"]["frames"].GetInt64());
    EXPECT_NEAR(film->fps, 30.0, 0.01);
    EXPECT_EQ(film->width, 310);
    EXPECT_EQ(film->height, 552);
    EXPECT_FALSE(film->audioCodec.empty());
    EXPECT_NEAR(film->soundSeconds, static_cast<double>(frames) / 60.0, 0.5);
    EXPECT_GT(film->peak, 0.01f) << "the film's sound is silent";
}

}  // namespace
