// The generated asset pack against the manifest it was made from: every row is there in the
// stated form, and the pictures keep the gameplay relations their sizes were chosen for.

#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/Font.h"
#include "engine/ImageDecoder.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Row {
    std::string name, file, look;
    int width = 0, height = 0;
    std::string keyword() const { return look.substr(0, look.find(' ')); }
    // A parameter of the look, e.g. "ms" of "sound kind=blip ms=70".
    double param(const std::string& key) const {
        auto at = look.find(" " + key + "=");
        return at == std::string::npos ? -1.0 : std::atof(look.c_str() + at + key.size() + 2);
    }
};

std::vector<Row> manifestRows() {
    std::vector<Row> rows;
    std::ifstream in(ZELBRIN_ASSET_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) cols.push_back(cell);
        if (cols.size() != 5) continue;
        Row r{cols[0], cols[1], cols[4]};
        r.width = cols[2] == "-" ? 0 : std::stoi(cols[2]);
        r.height = cols[3] == "-" ? 0 : std::stoi(cols[3]);
        rows.push_back(r);
    }
    return rows;
}

std::string packPath(const std::string& file) { return std::string(ZELBRIN_ASSET_DIR) + "/" + file; }

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Loads a pack picture as the game does (most lie on atlas pages) and hands it to `check`.
void withPicture(const std::string& name, const std::function<void(const eng::Texture&)>& check) {
    eng::FileUtils& files = eng::FileUtils::instance();
    const std::vector<std::string> searched = files.getSearchPaths();
    files.setSearchPaths({ZELBRIN_ASSET_DIR});
    eng::Texture* t = eng::TextureCache::instance().addImage(name);
    files.setSearchPaths(searched);
    ASSERT_NE(t, nullptr) << name << " does not load";
    check(*t);
    eng::AutoreleasePool::instance().drain();
}

uint8_t alphaAt(const eng::Texture& t, int x, int y) { return t.pixelAt(x, y)[3]; }

class AssetPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rows_ = manifestRows(); }
    static void TearDownTestSuite() { eng::TextureCache::instance().removeAll(); }
    static const Row& row(const std::string& name) {
        for (const auto& r : rows_)
            if (r.name == name) return r;
        static Row none;
        ADD_FAILURE() << name << " is not in the manifest";
        return none;
    }
    static std::vector<Row> rows_;
};
std::vector<Row> AssetPack::rows_;

TEST_F(AssetPack, EveryPictureIsAPngOfItsStatedSize) {
    ASSERT_GT(rows_.size(), 300u) << "the manifest at " << ZELBRIN_ASSET_MANIFEST << " looks empty";
    int pictures = 0;
    for (const auto& r : rows_) {
        if (r.width == 0) continue;
        ++pictures;
        withPicture(r.file, [&](const eng::Texture& t) {
            EXPECT_EQ(t.getPixelsWide(), r.width) << r.name;
            EXPECT_EQ(t.getPixelsHigh(), r.height) << r.name;
        });
    }
    EXPECT_GT(pictures, 300);
}

TEST_F(AssetPack, SoundsArePcmWavesOfTheirStatedLengthAndNotSilent) {
    for (const auto& r : rows_) {
        if (r.keyword() != "sound" && r.keyword() != "music") continue;
        if (r.file.size() > 4 && r.file.substr(r.file.size() - 4) == ".ogg") continue;  // compressed tunes: below
        std::string bytes = readAll(packPath(r.file));
        ASSERT_GE(bytes.size(), 44u) << r.file << " is missing or cut short";
        auto u16 = [&](std::size_t at) {
            return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
        };
        auto u32 = [&](std::size_t at) { return static_cast<uint32_t>(u16(at) | uint32_t(u16(at + 2)) << 16); };
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << r.file;
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << r.file;
        EXPECT_EQ(u16(20), 1) << r.file << " is not integer PCM";
        EXPECT_EQ(u16(22), 1) << r.file << " is not mono";
        EXPECT_EQ(u16(34), 16) << r.file;
        uint32_t rate = u32(24), dataBytes = u32(40);
        EXPECT_EQ(bytes.size(), 44u + dataBytes) << r.file;
        double seconds = r.keyword() == "music" ? r.param("seconds") : r.param("ms") / 1000.0;
        EXPECT_EQ(dataBytes / 2, static_cast<uint32_t>(std::lround(seconds * rate))) << r.file;
        int peak = 0;
        for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) peak = std::max(peak, std::abs(int(int16_t(u16(i)))));
        EXPECT_GT(peak, 32767 / 4) << r.file << " is (nearly) silent";
    }
}

TEST_F(AssetPack, Mp3NamesAreServedByTheWavOrOggOfTheSameStem) {
    std::map<std::string, std::string> index;
    std::ifstream in(packPath("pack.tsv"));
    for (std::string line; std::getline(in, line);) {
        auto tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos)
            index[line.substr(0, tab)] = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    }
    int mp3 = 0, onPages = 0;
    for (const auto& r : rows_) {
        // A picture may live on an atlas page instead of a file of its own.
        bool onPage = r.width > 0 && index[r.name].rfind("atlas/", 0) == 0;
        onPages += onPage;
        if (!onPage) {
            EXPECT_EQ(index[r.name], r.file) << "the pack's index disagrees with the manifest on " << r.name;
        }
        if (r.name.size() < 4 || r.name.substr(r.name.size() - 4) != ".mp3") continue;
        ++mp3;
        const std::string stem = r.name.substr(0, r.name.size() - 4);
        EXPECT_EQ(r.file, stem + (r.keyword() == "music" ? ".ogg" : ".wav"));
        EXPECT_TRUE(fs::is_regular_file(packPath(r.file))) << r.file;
        EXPECT_FALSE(fs::exists(packPath(r.name))) << "no file may pretend to be " << r.name;
    }
    EXPECT_GE(mp3, 16);  // twelve effects and the four tracks
    EXPECT_GT(onPages, 250) << "most pictures share a few atlas pages";
}

// A battle starts a tune only when none plays and never loops it, so every tune has to outlast a
// stage: the mixer the game plays them with opens each as Ogg Vorbis and finds it at least 150 s
// long, as long as the manifest asks.
TEST_F(AssetPack, EveryBattleTuneIsOggVorbisThatOutlastsAStage) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    int tunes = 0;
    for (const auto& r : rows_) {
        if (r.keyword() != "music") continue;
        ++tunes;
        EXPECT_EQ(readAll(packPath(r.file)).substr(0, 4), "OggS") << r.file;
        Mix_Music* music = Mix_LoadMUS(packPath(r.file).c_str());
        ASSERT_NE(music, nullptr) << r.file << ": " << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_OGG) << r.file;
        double seconds = Mix_MusicDuration(music);
        EXPECT_GE(seconds, 150.0) << r.file;
        EXPECT_NEAR(seconds, r.param("seconds"), 0.05) << r.file;
        Mix_FreeMusic(music);
    }
    EXPECT_EQ(tunes, 4);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(AssetPack, FontsAreCopiesOfRobotoThatTheEngineOpens) {
    for (const char* face : {"Roboto-Regular.ttf", "Roboto-Thin.ttf"}) {
        std::string file = std::string("fonts/") + face;
        std::string copy = readAll(packPath(file));
        EXPECT_EQ(copy, readAll(std::string("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/") + face)) << file;
        EXPECT_NE(eng::Font::create(packPath(file), 40), nullptr) << file;
        eng::AutoreleasePool::instance().drain();
    }
}

// Sprites lie over the field, so their corners must let it show; full-screen pages and the
// silhouette fill cover what lies beneath.
TEST_F(AssetPack, SpritesAreClearAtTheirCornersAndPagesAreOpaque) {
    for (const auto& r : rows_) {
        if (r.width == 0) continue;
        std::string k = r.keyword();
        bool opaque = k == "page" || k == "splash" || k == "boss-bg";
        withPicture(r.file, [&](const eng::Texture& t) {
            int w = t.getPixelsWide() - 1, h = t.getPixelsHigh() - 1;
            for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}}) {
                if (opaque) EXPECT_EQ(alphaAt(t, x, y), 255) << r.name << " at " << x << "," << y;
                else EXPECT_LE(alphaAt(t, x, y), 8) << r.name << " at " << x << "," << y;
            }
        });
    }
}

// The game colours these by multiplying them with a tint, so they carry no colour of their own
// and a white core that shows the tint at full strength.
TEST_F(AssetPack, TintedPicturesAreGreyWithAWhiteCore) {
    for (const char* name : {"bullet_1.png", "bullet_2.png", "spilt_1.png", "spilt_2.png", "spilt_3.png",
                             "back_fire.png", "moon.png"}) {
        withPicture(row(name).file, [&](const eng::Texture& t) {
            const uint8_t* core = t.pixelAt(t.getPixelsWide() / 2, t.getPixelsHigh() / 2);
            EXPECT_GE(std::min({core[0], core[1], core[2]}), 225) << name << " has no light core";
            EXPECT_GT(core[3], 200) << name;
            int coloured = 0;
            for (int y = 0; y < t.getPixelsHigh(); ++y)
                for (int x = 0; x < t.getPixelsWide(); ++x) {
                    const uint8_t* p = t.pixelAt(x, y);
                    if (p[3] > 64 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 4) ++coloured;
                }
            EXPECT_EQ(coloured, 0) << name << " has pixels with a colour of their own";
        });
    }
}

// The relative-luminance contrast ratio of two sRGB colours (channels 0 … 255).
double contrast(const double a[3], const double b[3]) {
    auto luminance = [](const double c[3]) {
        double lin[3];
        for (int i = 0; i < 3; ++i) {
            double v = c[i] / 255.0;
            lin[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
    };
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A bullet has to read as danger against the pale floor in every colour it can wear: the mean
// colour of its opaque pixels, multiplied by the tint as the game draws it, keeps a contrast of at
// least 3:1 with the floor. The tints are the battle's table, the slowed grey-green included.
TEST_F(AssetPack, BulletsStandOutFromTheFloorInEveryTint) {
    const int tints[][3] = {{245, 170, 10}, {245, 100, 160}, {175, 135, 80}, {80, 150, 226}, {65, 158, 111},
                            {255, 70, 14},  {228, 8, 119},   {191, 12, 71},  {86, 114, 67},  {0, 74, 143},
                            {180, 190, 160}};
    const double floor[3] = {228, 234, 237};
    for (const char* name : {"bullet_1.png", "bullet_2.png"}) {
        withPicture(row(name).file, [&](const eng::Texture& t) {
            double sum[3] = {0, 0, 0};
            int opaque = 0;
            for (int y = 0; y < t.getPixelsHigh(); ++y)
                for (int x = 0; x < t.getPixelsWide(); ++x) {
                    const uint8_t* p = t.pixelAt(x, y);
                    if (p[3] < 250) continue;
                    ++opaque;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            ASSERT_GT(opaque, 0) << name;
            for (const auto& tint : tints) {
                double mean[3];
                for (int c = 0; c < 3; ++c) mean[c] = sum[c] / opaque * tint[c] / 255.0;
                EXPECT_GE(contrast(mean, floor), 3.0)
                    << name << " tinted " << tint[0] << "," << tint[1] << "," << tint[2];
            }
        });
    }
}

// No item may pass for a bullet: their shapes, both pictures scaled to one size, overlap by no
// more than 80 % (intersection over union of the opaque halves of their alpha).
TEST_F(AssetPack, NoItemHasTheShapeOfABullet) {
    constexpr int kGrid = 64;
    auto mask = [](const eng::Texture& t) {
        std::vector<bool> m(kGrid * kGrid);
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) {
                int sx = (2 * x + 1) * t.getPixelsWide() / (2 * kGrid),
                    sy = (2 * y + 1) * t.getPixelsHigh() / (2 * kGrid);
                m[y * kGrid + x] = t.pixelAt(sx, sy)[3] >= 128;
            }
        return m;
    };
    std::vector<std::pair<std::string, std::vector<bool>>> bullets;
    for (const char* name : {"bullet_1.png", "bullet_2.png"})
        withPicture(row(name).file, [&](const eng::Texture& t) { bullets.emplace_back(name, mask(t)); });
    for (int kind = 1; kind <= 19; ++kind) {
        std::string name = "icon_" + std::to_string(kind) + ".png";
        withPicture(row(name).file, [&](const eng::Texture& t) {
            std::vector<bool> item = mask(t);
            for (const auto& [bulletName, bullet] : bullets) {
                int both = 0, either = 0;
                for (int i = 0; i < kGrid * kGrid; ++i) {
                    both += item[i] && bullet[i];
                    either += item[i] || bullet[i];
                }
                EXPECT_LE(static_cast<double>(both) / either, 0.8) << name << " against " << bulletName;
            }
        });
    }
}

TEST_F(AssetPack, BorderFramesTheScreenAndLeavesTheFieldClear) {
    withPicture(row("background_border.png").file, [](const eng::Texture& t) {
        ASSERT_EQ(t.getPixelsWide(), 1242);
        ASSERT_EQ(t.getPixelsHigh(), 2208);
        EXPECT_EQ(alphaAt(t, 16, 1104), 255) << "the frame runs down the left edge";
        EXPECT_EQ(alphaAt(t, 1225, 1104), 255) << "and the right";
        int opaque = 0;
        for (int y = 260; y < 1948; y += 4)  // the rows the ship moves through (y 200 .. 2008)
            for (int x = 40; x < 1202; x += 4) opaque += alphaAt(t, x, y) > 0;
        EXPECT_EQ(opaque, 0);
        EXPECT_EQ(alphaAt(t, 621, 2208 - 2008 - 10), 0) << "the top wall leaves the door's gap open";
        EXPECT_EQ(alphaAt(t, 100, 2208 - 2008 - 10), 255) << "the top wall stands at y 2008";
        EXPECT_EQ(alphaAt(t, 100, 2208 - 200 + 10), 255) << "the bottom wall at y 200";
    });
}

// The picture sizes were chosen for the radii the game derives from them; these are the relations
// that make them right, so a changed size that breaks play fails here with the reason.
TEST_F(AssetPack, SizesKeepTheGameplayRelationsTheyWereChosenFor) {
    auto w = [&](const char* n) { return static_cast<double>(row(n).width); };
    auto h = [&](const char* n) { return static_cast<double>(row(n).height); };
    auto minSide = [&](const char* n) { return std::min(w(n), h(n)); };
    const double shipOuter = minSide("body.png") * 0.2 * 0.5;  // the battle shows the ship at 0.2
    const double shipHit = minSide("body.png") * 0.2 / 3.0;
    const double bulletHit = minSide("bullet_2.png") / 5.0;
    struct Relation {
        const char* why;
        bool holds;
    };
    const Relation relations[] = {
        {"the title's buttons flank the ship at scale 1, 200 px apart", w("body.png") <= 200},
        {"a bullet is narrower than the ship it hunts", w("bullet_2.png") < w("body.png") * 0.2},
        {"the maze's 176 px corridor leaves the ship room", 2 * (shipHit + bulletHit) < 176 * 0.85},
        {"the title's ten dots stand 80 px apart", w("bullet_2.png") < 80},
        {"the whole shield rim lies inside the graze circle that gates its test",
         w("shield_1.png") / 2 <= 2 * shipOuter},
        {"the shield bubble (shown at 0.8) covers the hull (shown at 0.2)",
         w("shield_1.png") * 0.8 / 2 >= w("body.png") * 0.2 / 2},
        {"the item info bubble is pinned at the icon's middle (x 45)", w("icon_1.png") / 2 == 45},
        {"an item is caught from further off than a bullet kills",
         minSide("icon_1.png") / 2 + shipOuter > 2 * (shipHit + bulletHit)},
        {"bosses fit the collection's 350 x 300 grid", w("boss_1.png") < 350 && h("boss_1.png") < 300},
        {"the last boss, shown at 0.7, fits the grid too", h("boss_51.png") * 0.7 < 300},
        {"the silhouette fill covers every boss in the collection", minSide("boss_bg.png") >= w("boss_1.png")},
        {"the health bar sits 4 px inside its frame", w("hp_bar_bg.png") == w("hp_bar.png") + 8},
        {"the swiper's blade spans the field's height", h("swiper_head.png") >= 2208},
        {"the swiper's trail is off the screen when it is removed", w("swiper_body.png") <= 500},
        {"the stun picture's rim marks the 570 px stop radius", w("stun.png") / 2 == 570},
        {"the shop's IN sign, 150 px below, clears its icon", h("store_icon.png") / 2 < 150 - h("in.png") / 2},
        {"a closed door half reaches the end of its wall",
         w("door_left.png") >= row("background_border.png").param("gap")},
        {"an open door half (116 px aside) still covers the wall's end",
         w("door_left.png") - 115 >= 0 &&
             621 - 115 - w("door_left.png") <= 621 - row("background_border.png").param("gap")},
    };
    for (const auto& r : relations) EXPECT_TRUE(r.holds) << r.why;
}

}  // namespace
