#include "app/AppDelegate.h"
#include "battle/GameScene.h"
#include "battle/Ship.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemImage.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "menus/EndLayer.h"
#include "menus/ReadyScene.h"
#include "menus/UpgradeScene.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr float kH = 2208;

// The player record as the battle reads it.
struct Record {
    int top = 0, now = 0, coin = 0, gained = 0;
};

// A whole session as a player has it: boot, title, a battle lost, the game-over layer, the
// upgrade screen, the title again and a second battle, with the save file read back after each
// step and a picture of every screen.
class GameLoopTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        pictures = eng::SdlRenderer::createOffscreen();
        ASSERT_NE(pictures, nullptr);
        shotDir = std::filesystem::path(dataDir()) / "shots";
        std::filesystem::create_directories(shotDir);
    }
    void TearDown() override {
        eng::Director::instance().setRenderer(nullptr);
        TestWorld::TearDown();
        pictures.reset();
    }

    // The first layer of the running scene of that kind, once no transition stands between.
    template <typename T>
    static T* shown() {
        eng::Scene* scene = eng::Director::instance().getRunningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (T* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }

    void press(const eng::Node* button) {
        ASSERT_NE(button, nullptr);
        const eng::Size size = button->getContentSize();
        tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    }

    static Record record() {
        Record r;
        int bg = 0, effects = 0, boss = 0, bonus = 0;
        EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectBattleInfo, r.top, r.now, r.coin, r.gained, bg, effects,
                                       boss, bonus));
        return r;
    }
    static int storedFront() {
        int id = 0, front = -1, middle = 0, back = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectCharacter, id, front, middle, back, s1, s2, s3, s4));
        return front;
    }

    // One frame drawn off-screen and saved as a picture (also under /tmp/e2e when
    // ZELBRIN_E2E_SHOTS is set, for looking at by eye).
    eng::SdlRenderer::Image screenshot(const std::string& name) {
        eng::Director& director = eng::Director::instance();
        director.setRenderer(pictures.get());
        stepFrames(1);
        director.setRenderer(nullptr);
        std::optional<eng::SdlRenderer::Image> image = pictures->readDesignArea();
        EXPECT_TRUE(image.has_value()) << name;
        if (!image) return {};
        EXPECT_TRUE(eng::SdlRenderer::savePng(*image, (shotDir / (name + ".png")).string())) << name;
        if (const char* keep = std::getenv("ZELBRIN_E2E_SHOTS")) {
            std::filesystem::create_directories(keep);
            eng::SdlRenderer::savePng(*image, (std::filesystem::path(keep) / (name + ".png")).string());
        }
        return *image;
    }

    // Design (x, y), origin bottom left, on the half-size picture.
    static eng::Color4B at(const eng::SdlRenderer::Image& image, eng::Vec2 design) {
        return image.at(static_cast<int>(design.x / 2), static_cast<int>((kH - design.y) / 2));
    }
    static bool differs(eng::Color4B a, eng::Color4B b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40;
    }
    // The share of the picture that is not the given colour.
    static double inkShare(const eng::SdlRenderer::Image& image, eng::Color4B backdrop) {
        long ink = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) ink += differs(image.at(x, y), backdrop);
        return static_cast<double>(ink) / (static_cast<double>(image.width) * image.height);
    }
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    // The share of a node's box on the picture that is not the picture's backdrop; pale
    // lettering counts.
    static double inkAround(const eng::SdlRenderer::Image& image, const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        const eng::Vec2 a = node->convertToWorldSpace({0, 0}), b = node->convertToWorldSpace({size.width, size.height});
        const eng::Color4B backdrop = image.at(4, image.height / 2);
        long ink = 0, all = 0;
        for (float y = std::min(a.y, b.y); y < std::max(a.y, b.y); y += 2)
            for (float x = std::min(a.x, b.x); x < std::max(a.x, b.x); x += 2, ++all) {
                const eng::Color4B c = at(image, {x, y});
                ink += std::abs(c.r - backdrop.r) + std::abs(c.g - backdrop.g) + std::abs(c.b - backdrop.b) > 20;
            }
        return all ? static_cast<double>(ink) / static_cast<double>(all) : 0.0;
    }
    // A button stands out of the picture's backdrop where it is.
    static void expectButtonShows(const eng::SdlRenderer::Image& image, const eng::Node* button, const char* what) {
        ASSERT_NE(button, nullptr) << what;
        const eng::Color4B backdrop = image.at(4, image.height / 2);
        EXPECT_TRUE(differs(at(image, centreOf(button)), backdrop)) << what;
    }

    std::unique_ptr<eng::SdlRenderer> pictures;  // draws only the frames a picture is taken of
    std::filesystem::path shotDir;               // in the test's own data directory
};

TEST_F(GameLoopTest, BootBattleDeathUpgradeAndBackIntoBattle) {
    // ---- boot: the splash hands over to the title of a first launch
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    stepSeconds(3.0 + 2.0);  // the splash, then the title's buttons settle
    ReadyScene* title = shown<ReadyScene>();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->startEnabled);
    Record r = record();
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.now, 1);
    EXPECT_EQ(r.coin, 3000);
    EXPECT_EQ(r.gained, 0);
    EXPECT_EQ(StoredKeys::read(StoredKeys::kGameOver), 0);
    {
        auto image = screenshot("1_title");
        EXPECT_GT(inkShare(image, image.at(4, image.height / 2)), 0.05);
        expectButtonShows(image, title->goButton, "start");
        expectButtonShows(image, title->upgradeButton, "upgrade");
    }

    // ---- start: the door opens, the battle slides in and its clock starts
    press(title->goButton);
    ASSERT_TRUE(title->busy);
    stepSeconds(ReadyScene::kGameStartSeconds + ReadyScene::kBattleSlideSeconds + 0.5);
    GameScene* battle = shown<GameScene>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->record.nowStage, 1);
    r = record();
    EXPECT_EQ(r.now, 1);
    EXPECT_EQ(r.top, 1);
    {
        // during the battle's count-in, the ship whole and waiting
        auto image = screenshot("2_battle");
        EXPECT_GT(inkShare(image, image.at(4, image.height / 2)), 0.01);
        ASSERT_NE(battle->ship, nullptr);
        EXPECT_GT(inkAround(image, battle->ship.get()), 0.2) << "no ship where the ship is";
    }

    // ---- the run: the ship sits where it started and the first stage's bullets find it
    // within a minute of game time.
    for (int second = 0; second < 63 && !battle->run.isOver; ++second) stepSeconds(1);
    ASSERT_TRUE(battle->run.isOver) << "the ship outlived a minute of stage 1";
    EXPECT_EQ(StoredKeys::read(StoredKeys::kGameOver), 1);
    const int balance = battle->record.coin;
    r = record();
    EXPECT_EQ(r.coin, balance);
    EXPECT_GE(r.coin, 3000);  // whatever the run picked up stays
    EXPECT_EQ(r.gained, 0);
    EXPECT_EQ(r.now, 1);
    EXPECT_EQ(r.top, 1);

    // ---- the game-over layer lies over the frozen field with its buttons in place
    stepSeconds(1.6 + 1.0);
    EndLayer* end = nullptr;
    for (eng::Node* child : battle->getChildren())
        if ((end = dynamic_cast<EndLayer*>(child))) break;
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->coin, balance);
    {
        auto image = screenshot("3_gameover");
        expectButtonShows(image, end->upgradeButton.get(), "upgrade");
        expectButtonShows(image, end->homeButton.get(), "home");
        expectButtonShows(image, end->replayButton.get(), "replay");
        ASSERT_NE(end->getChildByTag(EndLayer::kTitleTag), nullptr);
        EXPECT_GT(inkAround(image, end->getChildByTag(EndLayer::kTitleTag)), 0.1) << "no GAME OVER";
    }

    // The first front level costs 5000; rather than play long enough to earn it, the balance
    // is raised in the save file before the upgrade screen reads it.
    const int funded = balance + 5000;
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoin, funded));

    // ---- the upgrade screen
    press(end->upgradeButton.get());
    stepSeconds(0.3 + 0.5);
    UpgradeScene* upgrade = shown<UpgradeScene>();
    ASSERT_NE(upgrade, nullptr);
    EXPECT_EQ(upgrade->DecodeCoin(upgrade->coin), funded);
    EXPECT_EQ(upgrade->parts[UpgradeScene::kFront], 0);
    press(upgrade->partRows[UpgradeScene::kFront].button);
    EXPECT_EQ(upgrade->parts[UpgradeScene::kFront], 1);
    EXPECT_EQ(storedFront(), 1);
    EXPECT_EQ(record().coin, funded - UpgradeScene::kPartPrices[0]);
    stepSeconds(0.5);
    {
        auto image = screenshot("4_upgrade");
        EXPECT_GT(inkShare(image, image.at(4, image.height / 2)), 0.05);
        expectButtonShows(image, upgrade->backButton, "back");
        expectButtonShows(image, upgrade->partRows[UpgradeScene::kFront].button, "front row");
    }

    // ---- back to the title, which shows the stage the save holds
    press(upgrade->backButton);
    stepSeconds(ReadyScene::kMenuSlideSeconds + ReadyScene::kReadySeconds + 0.5);
    title = shown<ReadyScene>();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->startEnabled);
    EXPECT_EQ(title->now_stage, 1);
    r = record();
    EXPECT_EQ(r.coin, funded - UpgradeScene::kPartPrices[0]);
    EXPECT_EQ(r.now, 1);
    EXPECT_EQ(storedFront(), 1);
    {
        auto image = screenshot("5_title_again");
        EXPECT_GT(inkShare(image, image.at(4, image.height / 2)), 0.05);
        expectButtonShows(image, title->goButton, "start");
    }

    // ---- and into a second battle, with the balance as spent
    press(title->goButton);
    ASSERT_TRUE(title->busy);
    stepSeconds(ReadyScene::kGameStartSeconds + ReadyScene::kBattleSlideSeconds + 0.5);
    battle = shown<GameScene>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->record.nowStage, 1);
    EXPECT_EQ(battle->record.coin, funded - UpgradeScene::kPartPrices[0]);
    EXPECT_FALSE(battle->run.isOver);
    EXPECT_EQ(StoredKeys::read(StoredKeys::kGameOver), 1);
}

}  // namespace
