#include "engine/ClippingNode.h"
#include "engine/ImageDecoder.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/RefPtr.h"
#include "engine/SdlRenderer.h"
#include "engine/SdlTextureCopies.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/TestAssets.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::Color3B;
using eng::Color4B;
using eng::Vec2;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

bool near(Color4B got, Color4B want, int tolerance = 6) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A picture that tells its corners apart: red top-left, green top-right, blue bottom-left and
// white bottom-right, so a turn or a mirror shows in which colour lands where.
eng::Texture* quadrantPicture(int width = 40, int height = 20) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color4B c = y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite);
            uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return eng::Texture::create(width, height, std::move(rgba), "quadrants");
}

eng::Texture* pictureOf(int width, int height, const std::function<Color4B(int, int)>& pixel, std::string key) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color4B c = pixel(x, y);
            uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return eng::Texture::create(width, height, std::move(rgba), std::move(key));
}

// The renderer draws a small 200 x 400 design area one to one, so a design point (x, y) is the
// output pixel (x, 399 - y) and expectations read in design pixels.
class SdlRendererTest : public test::EngineFixture {
protected:
    static constexpr int kW = 200, kH = 400;

    void SetUp() override {
        EngineFixture::SetUp();
        director().setDesignResolution(kW, kH);
        scene = runScene();
        renderer = eng::SdlRenderer::createOffscreen(kW, kH);
        ASSERT_TRUE(renderer);
        director().setRenderer(renderer.get());
    }
    void TearDown() override {
        director().setRenderer(nullptr);
        EngineFixture::TearDown();
        renderer.reset();
    }

    // One frame; then the colour at design point p.
    eng::SdlRenderer::Image frame() {
        director().stepFrame();
        auto image = renderer->readDesignArea();
        EXPECT_TRUE(image);
        return image ? *image : eng::SdlRenderer::Image{};
    }
    static Color4B at(const eng::SdlRenderer::Image& image, Vec2 design) {
        return image.at(static_cast<int>(design.x), kH - 1 - static_cast<int>(design.y));
    }

    eng::Scene* scene = nullptr;
    std::unique_ptr<eng::SdlRenderer> renderer;
};

// ---------------------------------------------------------------- sprites

struct Placement {
    const char* name;
    Vec2 anchor;
    float rotation;  // degrees clockwise
    bool flipped;
    float scaleX, scaleY;
    // Where the centres of the picture's red (top-left), green (top-right), blue (bottom-left)
    // and white (bottom-right) quarters must land, the sprite being placed at (100, 200).
    Vec2 red, green, blue, white;
};

TEST_F(SdlRendererTest, SpritesLandWhereTheirTransformPutsThem) {
    const Placement cases[] = {
        {"centred", {0.5f, 0.5f}, 0, false, 1, 1, {90, 205}, {110, 205}, {90, 195}, {110, 195}},
        {"anchored at its bottom-left", {0, 0}, 0, false, 1, 1, {110, 215}, {130, 215}, {110, 205}, {130, 205}},
        {"anchored at its top-right", {1, 1}, 0, false, 1, 1, {70, 195}, {90, 195}, {70, 185}, {90, 185}},
        {"turned almost a quarter", {0.5f, 0.5f}, 89.9f, false, 1, 1, {105, 210}, {105, 190}, {95, 210}, {95, 190}},
        {"turned just past a quarter", {0.5f, 0.5f}, 90.4f, false, 1, 1, {105, 210}, {105, 190}, {95, 210}, {95, 190}},
        {"mirrored and turned", {0.5f, 0.5f}, 90, true, 1, 1, {105, 190}, {105, 210}, {95, 190}, {95, 210}},
        // Turned a quarter clockwise, the top edge faces right.
        {"turned 90 clockwise", {0.5f, 0.5f}, 90, false, 1, 1, {105, 210}, {105, 190}, {95, 210}, {95, 190}},
        {"turned 180", {0.5f, 0.5f}, 180, false, 1, 1, {110, 195}, {90, 195}, {110, 205}, {90, 205}},
        {"turned 90 anticlockwise", {0.5f, 0.5f}, -90, false, 1, 1, {95, 190}, {95, 210}, {105, 190}, {105, 210}},
        {"mirrored", {0.5f, 0.5f}, 0, true, 1, 1, {110, 205}, {90, 205}, {110, 195}, {90, 195}},
        {"stretched across", {0.5f, 0.5f}, 0, false, 2, 1, {80, 205}, {120, 205}, {80, 195}, {120, 195}},
        {"turned over by a negative scale", {0.5f, 0.5f}, 0, false, 1, -1,
         {90, 195}, {110, 195}, {90, 205}, {110, 205}},
        {"doubled and turned", {0.5f, 0.5f}, 90, false, 2, 2, {110, 220}, {110, 180}, {90, 220}, {90, 180}},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        eng::Sprite* sprite = eng::Sprite::createWithTexture(quadrantPicture());
        sprite->setAnchorPoint(c.anchor);
        sprite->setPosition(100, 200);
        sprite->setRotation(c.rotation);
        sprite->setFlippedX(c.flipped);
        sprite->setScaleX(c.scaleX);
        sprite->setScaleY(c.scaleY);
        scene->addChild(sprite);
        auto image = frame();
        EXPECT_TRUE(near(at(image, c.red), kRed)) << str(at(image, c.red));
        EXPECT_TRUE(near(at(image, c.green), kGreen)) << str(at(image, c.green));
        EXPECT_TRUE(near(at(image, c.blue), kBlue)) << str(at(image, c.blue));
        EXPECT_TRUE(near(at(image, c.white), kWhite)) << str(at(image, c.white));
    }
}

TEST_F(SdlRendererTest, LargePicturesShowWithoutSeams) {
    // A splash of the full 1242 x 2208 design in the half-size headless output: every pixel
    // must come from its own quarter, with no strip shifted or torn along a diagonal.
    director().setDesignResolution(1242, 2208);
    auto half = eng::SdlRenderer::createOffscreen();
    director().setRenderer(half.get());
    eng::Sprite* splash = eng::Sprite::createWithTexture(quadrantPicture(1242, 2208));
    splash->setPosition(621, 1104);
    scene->addChild(splash);
    director().stepFrame();
    auto image = half->readDesignArea();
    director().setRenderer(renderer.get());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 621);
    int wrong = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            if (std::abs(x - 310) < 2 || std::abs(y - 552) < 2) continue;  // the quarters' edges
            Color4B want = y < 552 ? (x < 310 ? kRed : kGreen) : (x < 310 ? kBlue : kWhite);
            wrong += !near(image->at(x, y), want);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(SdlRendererTest, LargePicturesTurnClockwise) {
    eng::Sprite* sprite = eng::Sprite::createWithTexture(quadrantPicture(160, 80));
    sprite->setPosition(100, 200);
    sprite->setRotation(30);
    scene->addChild(sprite);
    auto image = frame();
    // The quarters' centres, (-40, 20), (40, 20), (-40, -20) and (40, -20) from the middle,
    // turned 30 degrees clockwise.
    EXPECT_TRUE(near(at(image, {75.4f, 237.3f}), kRed)) << str(at(image, {75.4f, 237.3f}));
    EXPECT_TRUE(near(at(image, {144.6f, 197.3f}), kGreen)) << str(at(image, {144.6f, 197.3f}));
    EXPECT_TRUE(near(at(image, {55.4f, 202.7f}), kBlue)) << str(at(image, {55.4f, 202.7f}));
    EXPECT_TRUE(near(at(image, {124.6f, 162.7f}), kWhite)) << str(at(image, {124.6f, 162.7f}));
}

TEST_F(SdlRendererTest, ASkewedPictureStillLandsWhereItsTransformSays) {
    // A turned picture inside a parent stretched across comes out as a parallelogram.
    eng::Node* stretched = eng::Node::create();
    stretched->setScaleX(2);
    scene->addChild(stretched);
    eng::Sprite* sprite = eng::Sprite::createWithTexture(quadrantPicture());
    sprite->setPosition(50, 200);
    sprite->setRotation(45);
    stretched->addChild(sprite);
    auto image = frame();
    // The quarters' centres turned 45 degrees clockwise, then doubled across.
    EXPECT_TRUE(near(at(image, {92.9f, 210.6f}), kRed)) << str(at(image, {92.9f, 210.6f}));
    EXPECT_TRUE(near(at(image, {121.2f, 196.5f}), kGreen)) << str(at(image, {121.2f, 196.5f}));
    EXPECT_TRUE(near(at(image, {78.8f, 203.5f}), kBlue)) << str(at(image, {78.8f, 203.5f}));
    EXPECT_TRUE(near(at(image, {107.1f, 189.4f}), kWhite)) << str(at(image, {107.1f, 189.4f}));
}

TEST_F(SdlRendererTest, TintAndOpacityColourThePicture) {
    scene->addChild(eng::LayerColor::create({0, 0, 255, 255}));  // a blue floor to blend over
    struct Case {
        Color3B tint;
        uint8_t opacity;
        Color4B onWhite;  // what the picture's white quarter becomes
        Color4B onRed;    // and its red quarter
    };
    const Case cases[] = {
        {{255, 255, 255}, 255, kWhite, kRed},
        {{255, 0, 0}, 255, kRed, kRed},
        {{0, 255, 0}, 255, kGreen, kBlack},
        {{255, 255, 255}, 0, kBlue, kBlue},
        {{255, 255, 255}, 128, {128, 128, 255, 255}, {128, 0, 127, 255}},
        {{0, 255, 0}, 128, {0, 128, 127, 255}, {0, 0, 127, 255}},
    };
    eng::Sprite* sprite = eng::Sprite::createWithTexture(quadrantPicture());
    sprite->setPosition(100, 200);
    scene->addChild(sprite);
    for (const Case& c : cases) {
        SCOPED_TRACE(str({c.tint, c.opacity}));
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        auto image = frame();
        EXPECT_TRUE(near(at(image, {110, 195}), c.onWhite)) << str(at(image, {110, 195}));
        EXPECT_TRUE(near(at(image, {90, 205}), c.onRed)) << str(at(image, {90, 205}));
    }
}

TEST_F(SdlRendererTest, PartOfAPictureShowsOnlyThatPart) {
    // The bottom-right quarter alone, as a sheet's frame would be cut out.
    eng::Sprite* sprite = eng::Sprite::createWithTexture(quadrantPicture(), eng::Rect(20, 10, 20, 10));
    sprite->setPosition(100, 200);
    scene->addChild(sprite);
    auto image = frame();
    for (Vec2 p : {Vec2(92, 196), Vec2(108, 204), Vec2(100, 200)})
        EXPECT_TRUE(near(at(image, p), kWhite)) << p.x << "," << p.y << " " << str(at(image, p));
    EXPECT_TRUE(near(at(image, {100, 210}), kBlack));
}

TEST_F(SdlRendererTest, PicturesGoUpOnceAndLeaveWithTheRenderer) {
    eng::Texture* texture = quadrantPicture();
    eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
    scene->addChild(sprite);
    frame();
    void* handle = texture->getBackendHandle(renderer.get());
    ASSERT_NE(handle, nullptr);
    frame();
    EXPECT_EQ(texture->getBackendHandle(renderer.get()), handle);
    director().setRenderer(nullptr);
    const void* owner = renderer.get();
    renderer.reset();
    EXPECT_EQ(texture->getBackendHandle(owner), nullptr);
}

// ---------------------------------------------------------------- prepared copies

// A bullet-like disc with a soft rim whose colour runs across and down it, so a copy that took
// its pixels from the wrong place shows.
eng::Texture* shadedDisc(int size = 36) {
    return pictureOf(
        size, size,
        [size](int x, int y) {
            float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            auto alpha = static_cast<uint8_t>(d >= 1.0f ? 0 : d > 0.7f ? 255 * (1.0f - d) / 0.3f : 255);
            return Color4B{static_cast<uint8_t>(40 + x * 6), static_cast<uint8_t>(250 - y * 6), 180, alpha};
        },
        "shaded disc");
}

int channelsApart(Color4B a, Color4B b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST_F(SdlRendererTest, PreparedCopiesShowWhatTheDirectDrawShows) {
    // The software rasteriser draws a picture it has not seen at that size and tint directly,
    // and from a ready-made copy once it is asked for again: the two frames must agree.
    struct Case {
        const char* name;
        bool disc;  // or the quadrant picture
        float scaleX, scaleY;
        bool flipped;
        Color3B tint;
        uint8_t opacity;
        eng::Rect part;  // empty: the whole picture
    };
    const Case cases[] = {
        {"half size, tinted", true, 0.5f, 0.5f, false, {255, 80, 80}, 255, {}},
        {"a quarter, odd pixel size", true, 0.25f, 0.25f, false, {80, 160, 255}, 255, {}},
        {"swollen past full size", true, 1.5f, 1.5f, false, {255, 200, 60}, 255, {}},
        {"full size, tinted only", true, 1, 1, false, {120, 220, 120}, 255, {}},
        {"stretched unevenly", false, 0.5f, 3, false, {220, 120, 255}, 255, {}},
        {"mirrored and halved", false, 0.5f, 0.5f, true, {255, 255, 255}, 255, {}},
        {"turned over", false, 1, -1, false, {0, 200, 200}, 255, {}},
        {"half seen, at a steady opacity", true, 0.5f, 0.5f, false, {255, 140, 0}, 128, {}},
        {"a sheet's frame, doubled", false, 2, 2, false, {255, 100, 180}, 255, eng::Rect(20, 0, 20, 10)},
    };
    const eng::SdlTextureCopies* copies = renderer->preparedCopies();
    ASSERT_NE(copies, nullptr) << "the off-screen renderer rasterises in software";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        scene->addChild(eng::LayerColor::create({30, 60, 90, 255}));  // a floor to blend over
        eng::Texture* picture = c.disc ? shadedDisc() : quadrantPicture();
        eng::Sprite* sprite = c.part.size.width > 0 ? eng::Sprite::createWithTexture(picture, c.part)
                                                    : eng::Sprite::createWithTexture(picture);
        sprite->setPosition(100, 200);
        sprite->setScaleX(c.scaleX);
        sprite->setScaleY(c.scaleY);
        sprite->setFlippedX(c.flipped);
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        scene->addChild(sprite);

        eng::SdlTextureCopies::Counts before = copies->counts();
        auto direct = frame();
        ASSERT_EQ(copies->counts().made, before.made) << "a first sight is drawn directly";
        auto copied = frame();
        ASSERT_EQ(copies->counts().made, before.made + 1) << "asked for again, it is copied";
        ASSERT_EQ(direct.width, copied.width);
        int differing = 0, worst = 0;
        for (int y = 0; y < direct.height; ++y)
            for (int x = 0; x < direct.width; ++x) {
                int apart = channelsApart(direct.at(x, y), copied.at(x, y));
                differing += apart > 3;
                worst = std::max(worst, apart);
            }
        EXPECT_EQ(differing, 0) << "worst channel difference " << worst;
        // And the copy did draw something: the picture's middle is not the floor.
        EXPECT_GT(channelsApart(at(copied, {100, 200}), {30, 60, 90, 255}), 20);
    }
}

TEST_F(SdlRendererTest, PreparedCopiesStayBoundedWhileSizesChurn) {
    // Swelling bullets of many tints pass through a new size every frame. Each size is drawn
    // twice per frame, so every one of them earns a copy; the copies must still stay within
    // their bounds, the oldest making way, and the picture must stay right.
    const eng::SdlTextureCopies* copies = renderer->preparedCopies();
    ASSERT_NE(copies, nullptr);
    eng::RefPtr<eng::Texture> disc = shadedDisc();
    const Color3B tints[] = {{255, 80, 80}, {80, 160, 255}, {255, 200, 60}, {120, 220, 120}, {220, 120, 255}};
    std::vector<eng::Sprite*> swelling;
    for (int i = 0; i < 10; ++i) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(disc.get());
        sprite->setPosition(20 + 40 * (i % 5), 60 + 160 * (i / 5));
        sprite->setColor(tints[i % 5]);
        scene->addChild(sprite);
        swelling.push_back(sprite);
    }
    std::size_t most = 0, mostPixels = 0;
    for (int f = 0; f < 300; ++f) {
        float scale = 0.1f + static_cast<float>(f % 150) * 0.02f;  // 3.6 to 111 pixels across
        for (eng::Sprite* sprite : swelling) sprite->setScale(scale);
        frame();
        most = std::max(most, copies->size());
        mostPixels = std::max(mostPixels, copies->pixels());
    }
    EXPECT_LE(most, copies->maxCopies());
    EXPECT_LE(mostPixels, copies->maxPixels());
    EXPECT_GT(copies->counts().evicted, 0u) << "the churn went past the bound";

    // After all that churn, a settled bullet still shows its own picture.
    for (eng::Sprite* sprite : swelling) sprite->setScale(0.5f);
    frame();
    uint64_t hitsBefore = copies->counts().hits;
    auto settled = frame();
    EXPECT_EQ(copies->counts().hits, hitsBefore + swelling.size()) << "every settled bullet is drawn from its copy";
    eng::Texture* fresh = shadedDisc();
    eng::Sprite* reference = eng::Sprite::createWithTexture(fresh);
    reference->setPosition(20, 60);
    reference->setScale(0.5f);
    reference->setColor(tints[0]);
    scene->removeAllChildren();
    scene->addChild(reference);
    auto direct = frame();  // first sight of the fresh picture: drawn directly
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            Vec2 p{8.0f + x, 48.0f + y};
            EXPECT_LE(channelsApart(at(settled, p), at(direct, p)), 3) << p.x << "," << p.y;
        }
}

TEST_F(SdlRendererTest, PreparedCopiesLeaveWithTheirPicture) {
    const eng::SdlTextureCopies* copies = renderer->preparedCopies();
    ASSERT_NE(copies, nullptr);
    std::size_t before = copies->size();
    eng::Sprite* tinted = eng::Sprite::createWithTexture(shadedDisc());
    tinted->setPosition(100, 200);
    tinted->setScale(0.5f);
    tinted->setColor({255, 80, 80});
    scene->addChild(tinted);
    frame();
    frame();
    ASSERT_EQ(copies->size(), before + 1);
    tinted->removeFromParent();  // the picture dies with its only sprite
    frame();
    EXPECT_EQ(copies->size(), before);
}

TEST_F(SdlRendererTest, TurnedCopiesShowExactlyWhatSdlTurnsDirectly) {
    // A turned picture seen again at the same turn and size is blended from a kept copy of SDL's
    // own turned surface; the frame must be the one SDL's direct turn gives, to the last bit,
    // and stay so while the picture fades and takes another tint from the same copy.
    const eng::SdlTextureCopies* turned = renderer->turnedCopies();
    ASSERT_NE(turned, nullptr) << "the off-screen renderer rasterises in software";
    // Speckled alpha, fully transparent in places, so any pixel turned or placed one off shows.
    auto speckled = [] {
        return pictureOf(48, 48, [](int x, int y) {
            uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            uint8_t a = h % 4 == 0 ? 0 : h % 3 == 0 ? 255 : static_cast<uint8_t>(h >> 8);
            return Color4B{static_cast<uint8_t>(h >> 16), static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(x * 5),
                           a};
        }, "speckled");
    };
    struct Case {
        const char* name;
        bool speckles;  // or the quadrant picture
        float rotation;
        float scale;
        bool flipped;
        Vec2 position;
        eng::Rect part;  // empty: the whole picture
    };
    const Case cases[] = {
        {"a splash at a whole degree, between pixels", true, 37, 0.9f, false, {100.3f, 200.6f}, {}},
        {"a quarter turn", false, 90, 1, false, {100, 200}, {}},
        {"mirrored, enlarged, half a degree", false, 123.5f, 1.3f, true, {99.7f, 201.2f}, {}},
        {"a few pixels across", true, 200, 0.1f, false, {50.5f, 60.5f}, {}},
        {"partly past the left edge", true, -61, 1, false, {3.4f, 200}, {}},
        {"partly past the top edge", true, 15, 1.1f, false, {120, 396.8f}, {}},
        {"a sheet's frame", true, 300, 1.5f, false, {100, 200}, eng::Rect(8, 8, 24, 16)},
    };
    auto differing = [](const eng::SdlRenderer::Image& a, const eng::SdlRenderer::Image& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += !(a.at(x, y) == b.at(x, y));
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto show = [&](eng::Texture* picture, Color3B tint, uint8_t opacity) {
            scene->removeAllChildren();
            scene->addChild(eng::LayerColor::create({30, 60, 90, 255}));
            eng::Sprite* sprite = c.part.size.width > 0 ? eng::Sprite::createWithTexture(picture, c.part)
                                                        : eng::Sprite::createWithTexture(picture);
            sprite->setPosition(c.position);
            sprite->setRotation(c.rotation);
            sprite->setScale(c.scale);
            sprite->setFlippedX(c.flipped);
            sprite->setColor(tint);
            sprite->setOpacity(opacity);
            scene->addChild(sprite);
        };
        eng::RefPtr<eng::Texture> picture = c.speckles ? speckled() : quadrantPicture();
        show(picture.get(), {255, 80, 80}, 250);
        eng::SdlTextureCopies::Counts before = turned->counts();
        auto direct = frame();
        ASSERT_EQ(turned->counts().made, before.made) << "a first sight is turned directly";
        auto copied = frame();
        ASSERT_EQ(turned->counts().made, before.made + 1) << "seen again, it is copied";
        EXPECT_EQ(differing(direct, copied), 0);

        // Fading, in another tint: the same copy, and the frame a fresh picture turned directly gives.
        show(picture.get(), {80, 160, 255}, 97);
        uint64_t hits = turned->counts().hits;
        auto faded = frame();
        EXPECT_EQ(turned->counts().hits, hits + 1);
        EXPECT_EQ(turned->counts().made, before.made + 1);
        eng::RefPtr<eng::Texture> fresh = c.speckles ? speckled() : quadrantPicture();
        show(fresh.get(), {80, 160, 255}, 97);
        auto fadedDirect = frame();
        EXPECT_EQ(turned->counts().made, before.made + 1) << "the fresh picture is a first sight";
        EXPECT_EQ(differing(faded, fadedDirect), 0);
    }
}

TEST_F(SdlRendererTest, EachFrameStartsFromBlackUnlessItsBackdropCoversEverything) {
    // The clear is left out only when the first draw fills every pixel opaquely; whatever
    // else comes first, nothing of the frame before may show through.
    struct Case {
        const char* name;
        Color4B backdrop;
        float x, y, width, height;  // design pixels
        Vec2 probe;                 // a design point to look at
        Color4B want;
    };
    const Case cases[] = {
        {"an opaque backdrop over all of it", {0, 0, 255, 255}, 0, 0, kW, kH, {kW - 0.5f, kH - 0.5f}, kBlue},
        {"one pixel short on the right", {0, 0, 255, 255}, 0, 0, kW - 1, kH, {kW - 0.5f, 200}, kBlack},
        {"one pixel short at the top", {0, 0, 255, 255}, 0, 0, kW, kH - 1, {100, kH - 0.5f}, kBlack},
        {"starting a pixel and a half in", {0, 0, 255, 255}, 1.5f, 0, kW, kH, {0.2f, 200}, kBlack},
        {"reaching past every edge", {0, 0, 255, 255}, -5, -5, kW + 10, kH + 10, {0.5f, 0.5f}, kBlue},
        {"half see-through", {0, 0, 255, 128}, 0, 0, kW, kH, {100, 200}, {0, 0, 128, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        scene->addChild(eng::LayerColor::create(kRed));
        frame();  // the frame before: red all over
        scene->removeAllChildren();
        eng::LayerColor* backdrop = eng::LayerColor::create(c.backdrop, c.width, c.height);
        backdrop->setPosition(c.x, c.y);
        scene->addChild(backdrop);
        auto image = frame();
        EXPECT_TRUE(near(at(image, c.probe), c.want, 2)) << str(at(image, c.probe));
        int red = 0;
        for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) red += image.rgba[i] == 255;
        EXPECT_EQ(red, 0) << "pixels left from the frame before";
    }
}

// ---------------------------------------------------------------- letterboxing

TEST(SdlRendererLetterbox, TheDesignAreaIsShownWholeWithBordersAtAnyAspect) {
    struct Case {
        const char* name;
        int width, height;     // the output
        int x, y, w, h;        // where the design area must land on it
    };
    // The design area is 200 x 400.
    const Case cases[] = {
        {"wider than the design", 300, 300, 75, 0, 150, 300},
        {"taller than the design", 200, 800, 0, 200, 200, 400},
        {"the design's own aspect", 100, 200, 0, 0, 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Director& director = eng::Director::instance();
        director.reset();
        director.setDesignResolution(200, 400);
        eng::Scene* scene = eng::Scene::create();
        director.runWithScene(scene);
        scene->addChild(eng::LayerColor::create({255, 255, 255, 255}));
        // Something that hangs out of the design area must not paint the borders.
        auto* overhang = eng::LayerColor::create({255, 255, 255, 255}, 600, 100);
        overhang->setPosition(-200, 150);
        scene->addChild(overhang);
        auto renderer = eng::SdlRenderer::createOffscreen(c.width, c.height);
        ASSERT_TRUE(renderer);
        director.setRenderer(renderer.get());
        director.stepFrame();
        EXPECT_EQ(renderer->designViewport(), eng::Rect(c.x, c.y, c.w, c.h));

        // Read the whole output through a design area as large as the output.
        auto area = renderer->readDesignArea();
        ASSERT_TRUE(area);
        EXPECT_EQ(area->width, c.w);
        EXPECT_EQ(area->height, c.h);
        EXPECT_TRUE(near(area->at(1, 1), kWhite));
        EXPECT_TRUE(near(area->at(c.w - 2, c.h - 2), kWhite));

        // The output around the design area: read the full output by a second renderer trick —
        // a design of the output's own size would move the borders, so sample through SDL.
        std::vector<uint8_t> full(static_cast<std::size_t>(c.width) * c.height * 4);
        ASSERT_EQ(SDL_RenderReadPixels(renderer->sdlRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, full.data(),
                                       c.width * 4),
                  0);
        auto outAt = [&](int x, int y) {
            const uint8_t* p = full.data() + (static_cast<std::size_t>(y) * c.width + x) * 4;
            return Color4B{p[0], p[1], p[2], 255};
        };
        if (c.x > 0) {
            EXPECT_TRUE(near(outAt(c.x - 2, c.height / 2), kBlack)) << "left border";
            EXPECT_TRUE(near(outAt(c.x + c.w + 1, c.height / 2), kBlack)) << "right border";
        }
        if (c.y > 0) {
            EXPECT_TRUE(near(outAt(c.width / 2, c.y - 2), kBlack)) << "top border";
            EXPECT_TRUE(near(outAt(c.width / 2, c.y + c.h + 1), kBlack)) << "bottom border";
        }
        EXPECT_TRUE(near(outAt(c.x + c.w / 2, c.y + c.h / 2), kWhite)) << "middle";
        director.setRenderer(nullptr);
        director.reset();
    }
}

// ---------------------------------------------------------------- labels

TEST_F(SdlRendererTest, LabelTextIsVisibleWhereTheLabelStands) {
    test::TestAssets assets;
    scene->addChild(eng::LayerColor::create({0, 0, 0, 255}));
    eng::Label* label = eng::Label::create("STAGE 12", test::TestAssets::kFont, 40);
    ASSERT_NE(label, nullptr);
    label->setPosition(100, 300);
    label->setTextColor({255, 255, 0, 255});
    scene->addChild(label);
    auto image = frame();
    eng::Rect box = label->getBoundingBox();
    ASSERT_GT(box.size.width, 60);
    int lit = 0, litOutside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Color4B c = image.at(x, y);
            bool yellow = c.r > 128 && c.g > 128 && c.b < 64;
            bool inside = box.containsPoint(Vec2(static_cast<float>(x), static_cast<float>(kH - 1 - y)));
            if (yellow) ++(inside ? lit : litOutside);
        }
    EXPECT_GT(lit, 150);  // glyphs, not a stray pixel
    EXPECT_EQ(litOutside, 0);
    // The whole text is there: ink near its left and its right end.
    auto inkInColumns = [&](float x0, float x1) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) n += image.at(x, y).r > 128;
        return n;
    };
    EXPECT_GT(inkInColumns(box.getMinX(), box.getMinX() + 20), 10);
    EXPECT_GT(inkInColumns(box.getMaxX() - 20, box.getMaxX()), 10);
}

// ---------------------------------------------------------------- clipping

TEST_F(SdlRendererTest, ClipRectanglesNestAndRestore) {
    renderer->beginFrame();
    eng::AffineTransform id;
    renderer->pushClipRect(eng::Rect(20, 20, 100, 100));     // x 20..120, y 20..120
    renderer->pushClipRect(eng::Rect(60, 60, 100, 100));     // cut to x 60..120, y 60..120
    renderer->drawSolidRect(id, {kW, kH}, kRed);
    renderer->popClipRect();
    renderer->drawSolidRect(id, eng::Size(40, 40), kGreen);  // (0, 0)-(40, 40) inside the first clip
    renderer->popClipRect();
    renderer->drawSolidRect(eng::AffineTransform{1, 0, 0, 1, 0, 300}, eng::Size(10, 10), kBlue);
    renderer->endFrame();
    auto image = *renderer->readDesignArea();
    struct Probe {
        Vec2 p;
        Color4B want;
    };
    const Probe probes[] = {
        {{90, 90}, kRed},   {{119, 119}, kRed},   {{50, 90}, kBlack}, {{90, 130}, kBlack},
        {{30, 30}, kGreen}, {{10, 10}, kBlack},   {{50, 30}, kBlack}, {{5, 305}, kBlue},
    };
    for (const Probe& probe : probes)
        EXPECT_TRUE(near(at(image, probe.p), probe.want))
            << probe.p.x << "," << probe.p.y << " " << str(at(image, probe.p));
}

TEST_F(SdlRendererTest, AnEmptyClipShowsNothing) {
    renderer->beginFrame();
    renderer->pushClipRect(eng::Rect(20, 20, 10, 10));
    renderer->pushClipRect(eng::Rect(100, 100, 10, 10));  // no overlap with the first
    renderer->drawSolidRect({}, {kW, kH}, kRed);
    renderer->popClipRect();
    renderer->popClipRect();
    renderer->endFrame();
    auto image = *renderer->readDesignArea();
    EXPECT_TRUE(near(at(image, {105, 105}), kBlack));
    EXPECT_TRUE(near(at(image, {25, 25}), kBlack));
}

// A disc of full alpha on a faint square: alpha 255 inside radius 20, 10 (about 0.04) around it.
eng::Texture* discPicture() {
    return pictureOf(
        60, 60,
        [](int x, int y) {
            int dx = x - 30, dy = y - 30;
            return dx * dx + dy * dy < 400 ? Color4B{255, 255, 255, 255} : Color4B{255, 255, 255, 10};
        },
        "disc");
}

TEST_F(SdlRendererTest, StencilsShowTheirContentOnlyWhereTheMaskIsOpaqueEnough) {
    struct Case {
        const char* name;
        float threshold;
        bool cornerShown;  // the faint corner of the stencil picture lets the content through
    };
    const Case cases[] = {
        {"an alpha test", 0.1f, false},
        {"a threshold under the faint alpha", 0.01f, true},
        {"no alpha test", 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        scene->addChild(eng::LayerColor::create({0, 0, 255, 255}));
        eng::Sprite* stencil = eng::Sprite::createWithTexture(discPicture());
        stencil->setPosition(100, 200);
        auto* clip = eng::ClippingNode::create(stencil);
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(eng::LayerColor::create({255, 0, 0, 255}, 200, 400));
        scene->addChild(clip);
        auto image = frame();
        EXPECT_TRUE(near(at(image, {100, 200}), kRed)) << str(at(image, {100, 200}));         // the disc
        EXPECT_TRUE(near(at(image, {100, 150}), kBlue)) << str(at(image, {100, 150}));        // outside the picture
        EXPECT_TRUE(near(at(image, {74, 174}), c.cornerShown ? kRed : kBlue)) << str(at(image, {74, 174}));
    }
}

TEST_F(SdlRendererTest, StencilledContentKeepsItsOwnColourAndTransparency) {
    scene->addChild(eng::LayerColor::create({0, 0, 255, 255}));
    auto* clip = eng::ClippingNode::create(eng::LayerColor::create({255, 255, 255, 255}, 100, 100));
    clip->setAlphaThreshold(0.5f);
    clip->setPosition(50, 150);
    auto* content = eng::Sprite::createWithTexture(quadrantPicture());
    content->setPosition(50, 50);
    content->setOpacity(128);
    clip->addChild(content);
    scene->addChild(clip);
    auto image = frame();
    // Half of the red quarter over the blue floor, as without a stencil.
    EXPECT_TRUE(near(at(image, {90, 205}), {128, 0, 127, 255}, 8)) << str(at(image, {90, 205}));
    EXPECT_TRUE(near(at(image, {110, 195}), {128, 128, 255, 255}, 8)) << str(at(image, {110, 195}));
    // The same layer drawn again the next frame: nothing from the last one lingers in the mask.
    clip->setPosition(0, 0);
    image = frame();
    EXPECT_TRUE(near(at(image, {110, 195}), kBlue)) << str(at(image, {110, 195}));
}

TEST_F(SdlRendererTest, StencilsNestInsideStencilContent) {
    scene->addChild(eng::LayerColor::create({0, 0, 255, 255}));
    // Outer mask: the left half; inner mask: the bottom half; content: everything red.
    auto* outer = eng::ClippingNode::create(eng::LayerColor::create({255, 255, 255, 255}, 100, 400));
    auto* inner = eng::ClippingNode::create(eng::LayerColor::create({255, 255, 255, 255}, 200, 200));
    inner->addChild(eng::LayerColor::create({255, 0, 0, 255}, 200, 400));
    outer->addChild(inner);
    scene->addChild(outer);
    auto image = frame();
    EXPECT_TRUE(near(at(image, {50, 100}), kRed));
    EXPECT_TRUE(near(at(image, {150, 100}), kBlue));
    EXPECT_TRUE(near(at(image, {50, 300}), kBlue));
    EXPECT_TRUE(near(at(image, {150, 300}), kBlue));
}

TEST_F(SdlRendererTest, ScreenshotsHoldTheFrameThatWasDrawn) {
    test::TempDir dir;
    scene->addChild(eng::LayerColor::create({0, 255, 0, 255}));
    std::string path = dir.file("shot.png");
    renderer->requestScreenshot(path);
    director().stepFrame();
    eng::Texture* shot = eng::ImageDecoder::decodeFile(path);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getPixelsWide(), kW);
    EXPECT_EQ(shot->getPixelsHigh(), kH);
    const uint8_t* p = shot->pixelAt(kW / 2, kH / 2);
    EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, kGreen));
}

}  // namespace
