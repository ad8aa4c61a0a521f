#include "support/TempDir.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if !defined(ZELBRIN_CMAKE) || !defined(ZELBRIN_BUILD_DIR)
#error "the installation test needs cmake and the build tree"
#endif

namespace {

namespace fs = std::filesystem;

using test::shell;
using test::readFile;

// An installation into a prefix of its own, then the installed program started from another
// folder, as a user on another machine would: a headless minute with pictures, on the pack
// and the library installed beside it, not on the build tree's.
TEST(Installation, TheInstalledProgramPlaysAHeadlessMinuteFromAnotherFolder) {
    test::TempDir dir;
    const fs::path prefix = fs::path(dir.path()) / "prefix";
    std::string out;
    ASSERT_EQ(shell(std::string(ZELBRIN_CMAKE) + " --install '" + ZELBRIN_BUILD_DIR + "' --prefix '" + prefix.string() +
                        "' 2>&1",
                    out),
              0)
        << out;

    for (const char* file : {"bin/zelbrin", "lib/libzelbrin.so", "lib/libzelbrin_film.so",
                             "share/zelbrin/assets/pack.tsv", "share/zelbrin/assets/fonts/Roboto-Regular.ttf",
                             "share/applications/zelbrin.desktop", "share/icons/hicolor/256x256/apps/zelbrin.png"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    const std::string entry = readFile(prefix / "share/applications/zelbrin.desktop");
    EXPECT_NE(entry.find("\nName=Zelbrin\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nExec=zelbrin\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=zelbrin\n"), std::string::npos) << entry;

    // Elsewhere. One picture is taken out of the installed pack (the build's still has it), so
    // that the run shows which pack it reads. It lies on an atlas page: its row leaves the index.
    const fs::path index = prefix / "share/zelbrin/assets/pack.tsv";
    std::string rows = readFile(index), kept;
    std::istringstream lines(rows);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("zelbrin_title.png\t", 0) != 0) kept += line + "\n";
    ASSERT_LT(kept.size(), rows.size()) << "the index lists zelbrin_title.png";
    std::ofstream(index, std::ios::binary | std::ios::trunc) << kept;
    const fs::path elsewhere = fs::path(dir.path()) / "elsewhere";
    fs::create_directories(elsewhere);
    out.clear();
    const std::string command = "cd '" + elsewhere.string() + "' && '" + (prefix / "bin/zelbrin").string() +
                                "' --headless --seconds 60 --seed 7 --autopilot --data-dir data"
                                " --screenshot 400:title.png --screenshot 3600:late.png --report - 2>stderr.txt";
    ASSERT_EQ(shell(command, out), 0) << readFile((elsewhere / "stderr.txt").string());
    EXPECT_NE(out.find("\"frames\": 3600"), std::string::npos) << out;
    for (const char* shot : {"title.png", "late.png"}) {
        std::error_code ec;
        EXPECT_GT(fs::file_size(elsewhere / shot, ec), 1000u) << shot;
    }
    EXPECT_NE(readFile((elsewhere / "stderr.txt").string()).find("zelbrin_title.png"), std::string::npos)
        << "the run read the build's pack, not the installed one";
    // The library is the installed one too.
    const std::string ldd = [&] {
        std::string text;
        shell("ldd '" + (prefix / "bin/zelbrin").string() + "'", text);
        return text;
    }();
    EXPECT_NE(ldd.find((prefix / "bin/../lib/libzelbrin.so").string()), std::string::npos) << ldd;
    // The film encoder is loaded from the installation only by a run that films.
    EXPECT_EQ(ldd.find("libavcodec"), std::string::npos) << ldd;
    const std::string filming = "cd '" + elsewhere.string() + "' && '" + (prefix / "bin/zelbrin").string() +
                                "' --headless --frames 30 --seed 7 --data-dir data --video film.webm 2>film.txt";
    ASSERT_EQ(shell(filming, out), 0) << readFile((elsewhere / "film.txt").string());
    std::error_code ec;
    EXPECT_GT(fs::file_size(elsewhere / "film.webm", ec), 1000u);
}

}  // namespace
