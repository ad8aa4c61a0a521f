// Every picture, sound and font the game's code can ask for by name must be in the asset
// pack's manifest. The code names its assets as string literals, either whole ("btn.wav") or
// as a "%d" format whose numbers come from a known range ("boss_%d.png", bosses 1 to 51);
// a format must have its range declared here, so a new one cannot slip through unchecked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The numbers each format can be filled with, and where they come from in play.
const std::map<std::string, std::pair<int, int>> kFormatRanges = {
    {"body_%d.png", {1, 6}},           // middle part levels, the iron frame's 6 included
    {"booster_%d.png", {1, 5}},        // back part levels
    {"boss_%d.png", {1, 51}},          // the boss table
    {"boss_emoji_%d.png", {1, 3}},     // a boss's three greetings
    {"head_%d.png", {1, 5}},           // front part levels
    {"icon_%d.png", {1, 19}},          // item kinds
    {"info_%d.png", {1, 19}},          // item kinds
    {"item_%d_info.png", {1, 19}},     // an item kind's first-time info
    {"emoji_item_%d.png", {1, 19}},    // item kinds (4 has three faces of its own)
    {"spilt_%d.png", {1, 3}},          // a bullet's burst
    {"split_swipe_%d.png", {1, 2}},    // the swiper's burst
    {"zelbrin_bgm_%d.mp3", {1, 4}},    // the four tunes
    {"bomb_%d.png", {1, 6}},           // bomb levels
    {"body_bomb_%d.png", {1, 6}},      // bomb levels
    {"get_%d.png", {2, 4}},            // multi-coin pickups
    {"get_x%d.png", {2, 4}},           // the video reward's multiplier badge
};

// Formats whose numbers skip some values that have pictures of their own instead.
const std::set<std::string> kSkipped = {"emoji_item_4.png"};

std::set<std::string> manifestNames() {
    std::set<std::string> names;
    std::ifstream in(ZELBRIN_ASSET_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        names.insert(line.substr(0, line.find('\t')));
    }
    return names;
}

// name -> one place in the code that asks for it
std::map<std::string, std::string> requestedNames() {
    static const std::regex literal(R"re("([A-Za-z0-9_./%-]+\.(png|jpg|mp3|wav|ogg|ttf))")re");
    std::map<std::string, std::string> found;
    for (const char* folder : {"app", "save", "battle", "arsenal", "menus", "platform", "crossmarketing"}) {
        fs::path root = fs::path(ZELBRIN_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it)
                found.emplace((*it)[1].str(), fs::relative(entry.path(), ZELBRIN_SOURCE_DIR).string());
        }
    }
    return found;
}

TEST(AssetNames, EveryNameTheCodeAsksForIsInTheManifest) {
    const auto manifest = manifestNames();
    ASSERT_GT(manifest.size(), 300u) << "the manifest at " << ZELBRIN_ASSET_MANIFEST << " looks empty";
    const auto requested = requestedNames();
    ASSERT_GT(requested.size(), 50u) << "the scan found almost nothing; did the folders move?";

    for (const auto& [name, where] : requested) {
        auto percent = name.find('%');
        if (percent == std::string::npos) {
            EXPECT_TRUE(manifest.count(name)) << name << " (asked for in " << where << ") is not in the manifest";
            continue;
        }
        auto range = kFormatRanges.find(name);
        if (range == kFormatRanges.end()) {
            ADD_FAILURE() << "the format " << name << " (in " << where
                          << ") has no declared range in this test; add it to kFormatRanges";
            continue;
        }
        ASSERT_EQ(name.find('%', percent + 1), std::string::npos) << name << " has more than one number";
        ASSERT_EQ(name.compare(percent, 2, "%d"), 0) << name << " is not a %d format";
        for (int n = range->second.first; n <= range->second.second; ++n) {
            std::string expanded = name.substr(0, percent) + std::to_string(n) + name.substr(percent + 2);
            if (kSkipped.count(expanded)) continue;
            EXPECT_TRUE(manifest.count(expanded))
                << expanded << " (from " << name << " in " << where << ") is not in the manifest";
        }
    }
}

}  // namespace
