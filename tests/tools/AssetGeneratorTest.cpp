// The asset generator as the build runs it: the same manifest gives the same bytes, a bad
// manifest fails the build instead of leaving a half pack, and files dropped from the manifest
// leave the pack.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, which differs from a twin that has content.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// the generator can read it. Earlier content is replaced, but a missing folder is not created.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Runs the generator; its exit status.
int generate(const fs::path& manifest, const fs::path& out) {
    // The single quotes keep paths with spaces whole. Output is discarded, so the exit status is
    // the only thing the tests learn from a run.
    std::string cmd = std::string("'") + ZELBRIN_ASSETGEN + "' --manifest '" + manifest.string() + "' --out '" +
                      out.string() + "' >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code itself. A run ended by a signal becomes
    // -1, which counts as a failure like any other non-zero value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One manifest line of five tab-separated columns. Width and height are text so that rows without
// a size, such as sounds and fonts, can carry "-".
std::string row(const std::string& name, const std::string& file, const std::string& w, const std::string& h,
                const std::string& look) {
    return name + "\t" + file + "\t" + w + "\t" + h + "\t" + look + "\n";
}

// Eight rows: four pictures that end up on a page, three sounds and one font. Two of the sounds
// are named .mp3 but stored as .wav, so the name looked up and the file written differ.
const std::string kSmallManifest =
    "# a few rows of every family\n" + row("btn_play.png", "btn_play.png", "200", "80", "button word=\"PLAY\"") +
    row("bullet_2.png", "bullet_2.png", "36", "36", "bullet style=solid") +
    row("boss_7.png", "boss_7.png", "120", "120", "boss n=7") +
    row("emoji_go.png", "emoji_go.png", "100", "85", "face mood=grin word=\"GO!\" tail=right") +
    row("beep_pop.mp3", "beep_pop.wav", "-", "-", "sound kind=blip freq=700 to=90 ms=120") +
    row("fire.wav", "fire.wav", "-", "-", "sound kind=noise cutoff=900 ms=80") +
    row("zelbrin_bgm_1.mp3", "zelbrin_bgm_1.wav", "-", "-", "music tune=1 seconds=1") +
    row("fonts/Roboto-Thin.ttf", "fonts/Roboto-Thin.ttf", "-", "-",
        "font copy=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Thin.ttf");

TEST(AssetGenerator, TheSameManifestGivesByteIdenticalFiles) {
    test::TempDir dir;
    fs::path manifest = dir.file("manifest.tsv");
    writeText(manifest, kSmallManifest);
    ASSERT_EQ(generate(manifest, dir.file("a")), 0);
    ASSERT_EQ(generate(manifest, dir.file("b")), 0);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.file("a"))) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // The same relative path under the second output folder. If the twin is missing, it reads
        // as empty and the comparison fails for a file with content.
        fs::path twin = fs::path(dir.file("b")) / fs::relative(entry.path(), dir.file("a"));
        EXPECT_EQ(readAll(entry.path()), readAll(twin)) << entry.path().filename() << " differs between runs";
    }
    EXPECT_EQ(files, 6);  // four sounds and fonts, one atlas page for the four pictures, the index
    EXPECT_TRUE(fs::exists(fs::path(dir.file("a")) / "atlas" / "page_1.png"));
    EXPECT_TRUE(fs::exists(fs::path(dir.file("a")) / "beep_pop.wav"));
    EXPECT_FALSE(fs::exists(fs::path(dir.file("a")) / "beep_pop.mp3"));
}

// Each of these must stop the build: no index is written, so the pack never passes for complete.
TEST(AssetGenerator, ABadManifestFailsAndLeavesNoIndex) {
    struct Case {
        const char* what;
        std::string manifest;
    };
    // Each manifest is meant to be wrong in one way only, so a case that unexpectedly passes
    // points at one check; `what` names it in the failure message.
    const Case cases[] = {
        {"an unknown look", row("x.png", "x.png", "10", "10", "teapot")},
        {"an mp3 not written as its wav", row("x.mp3", "x.mp3", "-", "-", "sound kind=blip ms=50")},
        {"a picture without a size", row("x.png", "x.png", "-", "-", "bullet")},
        {"a name that leaves the pack", row("../x.png", "../x.png", "10", "10", "bullet")},
        {"an absolute name", row("/tmp/x.png", "/tmp/x.png", "10", "10", "bullet")},
        {"a row with too few columns", "x.png\tx.png\t10\t10\n"},
        {"a name given twice",
         row("x.png", "x.png", "10", "10", "bullet") + row("x.png", "x.png", "10", "10", "bullet")},
        {"a font that is not there",
         row("fonts/none.ttf", "fonts/none.ttf", "-", "-", "font copy=/nonexistent/none.ttf")},
    };
    for (const auto& c : cases) {
        // A new folder for every case, so an index found below can only come from this run.
        test::TempDir dir;
        writeText(dir.file("manifest.tsv"), c.manifest);
        EXPECT_NE(generate(dir.file("manifest.tsv"), dir.file("out")), 0) << c.what;
        EXPECT_FALSE(fs::exists(fs::path(dir.file("out")) / "pack.tsv")) << c.what;
        EXPECT_FALSE(fs::exists(fs::path(dir.path()).parent_path() / "x.png")) << c.what;
    }
}

// The index's first two columns of every row: name and file.
std::map<std::string, std::string> indexOf(const fs::path& out) {
    std::map<std::string, std::string> index;
    std::istringstream in(readAll(out / "pack.tsv"));
    for (std::string line; std::getline(in, line);) {
        auto tab = line.find('\t');
        // For "a.png", tab, "atlas/page_1.png", tab and more, the first tab is at 5 and the file
        // is the text between the two tabs. In a row of just two columns the second find gives
        // npos, and substr stops at the end of the line. If a name repeats, the last row wins.
        if (!line.empty() && line[0] != '#' && tab != std::string::npos)
            index[line.substr(0, tab)] = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    }
    return index;
}

TEST(AssetGenerator, FilesDroppedFromTheManifestLeaveThePackAndNothingElseDoes) {
    test::TempDir dir;
    fs::path manifest = dir.file("manifest.tsv"), out = dir.file("out");
    writeText(manifest, row("a.png", "a.png", "8", "8", "bullet") + row("b.png", "b.png", "8", "8", "bullet") +
                            row("x.wav", "x.wav", "-", "-", "sound kind=blip ms=50"));
    ASSERT_EQ(generate(manifest, out), 0);
    // This file is in no index the generator wrote, so the second run has to leave it alone.
    writeText(out / "notes.txt", "a file the pack never made");
    writeText(manifest, row("a.png", "a.png", "8", "8", "bullet"));
    ASSERT_EQ(generate(manifest, out), 0);
    auto index = indexOf(out);
    // operator[] adds an empty entry for a missing name, so a lost row fails the comparison. The
    // next check uses count for that reason: it must not create the entry it looks for.
    EXPECT_EQ(index["a.png"], "atlas/page_1.png");
    EXPECT_EQ(index.count("b.png"), 0u);
    EXPECT_FALSE(fs::exists(out / "x.wav"));
    EXPECT_TRUE(fs::exists(out / "atlas" / "page_1.png"));
    EXPECT_TRUE(fs::exists(out / "notes.txt"));
}

// A pack made before pictures shared pages had each as a file of its own; once they move onto
// a page the old files go, so that nothing stale lies beside the page.
TEST(AssetGenerator, PicturesThatMoveOntoAPageLeaveTheirOldFilesBehindNoMore) {
    test::TempDir dir;
    fs::path manifest = dir.file("manifest.tsv"), out = dir.file("out");
    fs::create_directories(out);
    // A hand-written index that claims a.png as the pack's own file. That claim is what sets it
    // apart from a stray file, which must survive.
    writeText(out / "pack.tsv", "# an older pack\na.png\ta.png\n");
    writeText(out / "a.png", "the old picture");
    // The 8 by 8 picture fits on a page; the other is 1100 wide, over the packer's limit of 1024 a
    // side, although it is only 20 high.
    writeText(manifest, row("a.png", "a.png", "8", "8", "bullet") +
                            row("big.png", "big.png", "1100", "20", "bar part=fill"));
    ASSERT_EQ(generate(manifest, out), 0);
    auto index = indexOf(out);
    EXPECT_EQ(index["a.png"], "atlas/page_1.png");
    EXPECT_FALSE(fs::exists(out / "a.png"));
    EXPECT_EQ(index["big.png"], "big.png") << "a picture too large for a page keeps its own file";
    EXPECT_TRUE(fs::exists(out / "big.png"));
}

// The packer's places: every picture inside its page, none overlapping another or its border
// of repeated edge pixels.
TEST(AssetGenerator, PicturesOnAPageKeepClearOfEachOther) {
    test::TempDir dir;
    fs::path manifest = dir.file("manifest.tsv"), out = dir.file("out");
    std::string rows;
    for (int i = 0; i < 40; ++i) {
        // The multipliers scatter the sizes without randomness, so every run packs the same set:
        // widths lie in 20 to 319 and heights in 16 to 215. For i = 10, 370 % 300 = 70 gives a
        // width of 90, and 530 % 200 = 130 gives a height of 146.
        std::string n = "b" + std::to_string(i) + ".png", side = std::to_string(20 + (i * 37) % 300);
        rows += row(n, n, side, std::to_string(16 + (i * 53) % 200), "bullet style=solid");
    }
    writeText(manifest, rows);
    ASSERT_EQ(generate(manifest, out), 0);
    struct Place {
        std::string page;
        int x, y, w, h;
    };
    std::vector<Place> places;
    std::istringstream in(readAll(out / "pack.tsv"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        std::string name;
        Place p;
        // Extraction splits on any whitespace, so names must not contain blanks. A row short of
        // its six leading columns stops the test; further columns are ignored.
        ASSERT_TRUE(cells >> name >> p.page >> p.x >> p.y >> p.w >> p.h) << line;
        places.push_back(p);
    }
    // Checked before the loops, which would pass without testing anything if no rows had been
    // read.
    ASSERT_EQ(places.size(), 40u);
    // Must agree with AtlasPacker::kBorder, as 2048 below must with kPageSide. The index gives
    // where a picture's own pixels start, so the border lies outside x, y, w and h.
    const int border = 2;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& a = places[i];
        EXPECT_GE(a.x, border);
        EXPECT_GE(a.y, border);
        EXPECT_LE(a.x + a.w + border, 2048);
        EXPECT_LE(a.y + a.h + border, 2048);
        // Starting at i + 1 compares each pair once and no picture with itself.
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const Place& b = places[j];
            if (a.page != b.page) continue;
            // Bordered cells may touch but not overlap, and being clear on one side is enough. A
            // picture at x = 2, 36 wide, has a cell ending at 40: a neighbour at x = 42 starts its
            // cell at 40 and passes, one at 41 starts at 39 and needs to be clear vertically.
            bool apart = a.x + a.w + border <= b.x - border || b.x + b.w + border <= a.x - border ||
                         a.y + a.h + border <= b.y - border || b.y + b.h + border <= a.y - border;
            EXPECT_TRUE(apart) << i << " and " << j << " overlap";
        }
    }
}

}  // namespace
