/*
 * Drives the upgrade screen through its own handlers or simulated taps and compares three things
 * after each step: the scene's fields and nodes, the sounds and message boxes recorded, and the
 * rows in the save database. A test first writes the save through the fixture's setters, then
 * calls open(), which builds the scene from that data, then presses something and reads the save
 * back. The order matters because balance, levels and locks are taken from the save when the scene
 * is built. The last test swaps the recording message box for the drawn one and compares rendered
 * pixels.
 */
#include "menus/UpgradeScene.h"

#include "app/MessageBoxLook.h"

#include "engine/Director.h"
#include "engine/InGameMessageBox.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/MenuItemImage.h"
#include "engine/MessageBox.h"
#include "engine/TransitionScene.h"
#include "engine/RecordingAudioEngine.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "menus/ReadyScene.h"
#include "platform/ScrollMenu.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/TestWorld.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;
using Box = eng::RecordingMessageBox::Box;

// Design size of the screen, with y counted upwards. A distance from the top edge is therefore
// written as kH minus that distance, for example kH - 100 = 2108 for the balance row.
constexpr float kW = 1242;
constexpr float kH = 2208;

// One row of the character table in the order the statements bind it. The zero defaults mean that
// nothing is owned, so setCharacter({}) takes back parts and skills bought in an earlier pass of a
// loop.
struct Character {
    int front = 0, middle = 0, back = 0;
    std::array<int, 4> skills {};
};

// The setters are void functions, so a failed ASSERT in them leaves the setter but not the test
// that called it. The readers return values, where gtest's fatal assertions do not compile, hence
// EXPECT_TRUE there.
class UpgradeSceneTest : public test::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        ASSERT_TRUE(SaveDatabase::createDefaults());
    }

    // the save file before the screen opens
    static void setCoins(int coin) { ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoin, coin)); }
    // The same stage goes into both parameters of the statement, so a test cannot set them apart
    // through this helper.
    static void setTopStage(int stage) {
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, stage, stage));
    }
    // Overwrites the whole row: a test that cares about one part still sets the other two and the
    // four skills, to zero if it leaves them out.
    static void setCharacter(const Character& c) {
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCharacter, c.front, c.middle, c.back, c.skills[0],
                                        c.skills[1], c.skills[2], c.skills[3]));
    }
    // The array counts from 0 while items count from 1, so i[0] is item 1 and i[18] is item 19.
    // The shop flag is bound before them and is overwritten as well.
    static void setItems(int shop, const std::array<int, 19>& i) {
        ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateUpgrade, shop, i[0], i[1], i[2], i[3], i[4], i[5], i[6],
                                        i[7], i[8], i[9], i[10], i[11], i[12], i[13], i[14], i[15], i[16], i[17],
                                        i[18]));
    }
    // Sets one item and puts the other eighteen and the shop flag back to 0. The kind must lie in
    // 1 to 19, since kind - 1 is used as the index: kind 4 goes to levels[3].
    static void setItemLevel(int kind, int level) {
        std::array<int, 19> levels {};
        levels[kind - 1] = level;
        setItems(0, levels);
    }

    // the save file afterwards
    static int storedCoins() {
        int coin = -1, top = 0, effects = 0;
        EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectUpgradeSceneInfo, coin, top, effects));
        return coin;
    }
    static Character storedCharacter() {
        Character c;
        int id = 0;
        EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectCharacter, id, c.front, c.middle, c.back, c.skills[0],
                                       c.skills[1], c.skills[2], c.skills[3]));
        return c;
    }
    // Because the shop takes slot 0, item n is found at index n here, unlike in setItems, where it
    // sits at n - 1.
    static std::array<int, 20> storedUpgrades() {  // shop, then item_1 … item_19
        std::array<int, 20> u {};
        int id = 0;
        EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectUpgrades, id, u[0], u[1], u[2], u[3], u[4], u[5], u[6],
                                       u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15], u[16], u[17], u[18],
                                       u[19]));
        return u;
    }

    // The upgrade screen as the running scene, built from the save file.
    UpgradeScene* open() {
        // The reset comes first so that a scene left by an earlier pass of a loop does not stay
        // under the new one.
        eng::Director::instance().reset();
        eng::Scene* scene = UpgradeScene::createScene();
        eng::Director::instance().runWithScene(scene);
        // The layer is a child of the scene that createScene() returns, so it is looked up by
        // type. If none is found the result is null, which is why callers assert on it before
        // using it.
        UpgradeScene* found = nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<UpgradeScene*>(child)) found = layer;
        EXPECT_NE(found, nullptr);
        // Drops the sounds recorded while the screen opened, so later counts cover the test's own
        // presses. Recorded message boxes are not cleared here; tests that loop do that
        // themselves.
        audio().clear();
        return found;
    }

    // Compares the end of the texture's key, so a name matches whatever folder stands before it. A
    // null node, a node that is not a sprite and a sprite without a texture all give false, so a
    // missing child fails the check instead of crashing it.
    static bool pictureIs(const eng::Node* node, const std::string& name) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        if (!sprite || !sprite->getTexture()) return false;
        const std::string& key = sprite->getTexture()->getKey();
        // The length test must come first: the sizes are unsigned, so with a shorter key the
        // subtraction would wrap to a huge offset and compare() would throw.
        return key.size() >= name.size() && key.compare(key.size() - name.size(), name.size(), name) == 0;
    }
    // Looks at direct children, not deeper ones, so the pictures counted must have been added
    // straight to the given parent.
    static int countPictures(const eng::Node* parent, const std::string& name) {
        int n = 0;
        for (const eng::Node* child : parent->getChildren())
            if (pictureIs(child, name)) ++n;
        return n;
    }
    // Checks the picture shown while the button is not being pressed. Owned, locked and maxed
    // buttons keep their pressed picture as this resting one, which is how the tests tell those
    // states apart.
    static bool restsOn(const eng::MenuItemImage* button, const std::string& picture) {
        return button && pictureIs(button->getNormalImage(), picture);
    }
};

// ---------------------------------------------------------------- the balance

TEST_F(UpgradeSceneTest, TheBalanceIsMaskedInMemoryAndShownWithSeparators) {
    struct Case {
        int coins;
        const char* shown;
    };
    // 999 and 1000 sit on either side of the first separator, and 1234567 needs two. Zero is
    // included because the mask has to change it too: the raw field must differ from 0.
    for (const Case& c : {Case {999, "999"}, Case {1000, "1,000"}, Case {1234567, "1,234,567"}, Case {0, "0"}}) {
        SCOPED_TRACE(c.coins);
        setCoins(c.coins);
        UpgradeScene* s = open();
        ASSERT_NE(s, nullptr);
        // The field holds the masked number, so balances are compared through DecodeCoin() in all
        // these tests.
        EXPECT_EQ(s->DecodeCoin(s->coin), c.coins);
        EXPECT_NE(s->coin, c.coins) << "the balance sits in memory as the player reads it";
        ASSERT_NE(s->coinLabel, nullptr);
        EXPECT_EQ(s->coinLabel->getString(), c.shown);
        EXPECT_EQ(s->coinLabel->getPosition(), eng::Vec2(kW - 60, kH - 100));
    }
}

// Buying the first front part takes 5,000 and leaves 1,000,000; a skill then takes 100,000 and
// leaves 900,000. The second step drops a digit and a separator, so the text gets narrower and the
// icon has to move right.
TEST_F(UpgradeSceneTest, AfterAPurchaseTheCoinIconSitsTenPixelsLeftOfTheShorterBalance) {
    setCoins(1'005'000);
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    // Taken before the purchases, while the label still shows the longer balance.
    const float wideX = s->coinIcon->getPositionX();
    s->UpgradeFront(nullptr);
    EXPECT_EQ(s->coinLabel->getString(), "1,000,000");
    s->UpgradeSkill1(nullptr);
    EXPECT_EQ(s->coinLabel->getString(), "900,000");
    // The text ends 60 px from the right edge at x = 1182, and the icon goes a further 10 px left
    // of where the text begins. The expected value uses the label's current width, so an icon
    // placed before the new text was set would fail.
    EXPECT_FLOAT_EQ(s->coinIcon->getPositionX(), kW - 60 - s->coinLabel->getContentSize().width - 10);
    EXPECT_FLOAT_EQ(s->coinIcon->getPositionY(), kH - 100);
    EXPECT_GT(s->coinIcon->getPositionX(), wideX);
    EXPECT_EQ(storedCoins(), 900'000) << "the save file holds the plain balance";
}

// ---------------------------------------------------------------- parts

TEST_F(UpgradeSceneTest, APartIsBoughtOnlyWithItsFullPrice) {
    struct Case {
        int level;        // the front part's level before the press
        int coins;
        bool bought;
        const char* levelText;  // the row afterwards
        const char* price;
    };
    // Prices by current level are 5,000, 10,000, 50,000, 100,000 and 200,000. Bought rows hold
    // exactly the price and end at 0, while refused rows are one coin short and keep their text
    // and price.
    const Case cases[] = {
        {0, 5000, true, "Lv.1        Lv.2", "10,000"},
        {0, 4999, false, "GET", "5,000"},
        {1, 10000, true, "Lv.2        Lv.3", "50,000"},
        {2, 49999, false, "Lv.2        Lv.3", "50,000"},
        {3, 100000, true, "Lv.4        Lv.5", "200,000"},
        {4, 200000, true, "MAX", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.coins << " coins");
        setCoins(c.coins);
        setCharacter({c.level, 0, 0, {}});
        UpgradeScene* s = open();
        ASSERT_NE(s, nullptr);
        // Boxes from the previous pass would otherwise still be in the recorder, and the
        // comparison below expects exactly one box or none.
        messageBoxes().clear();
        s->UpgradeFront(nullptr);
        const UpgradeScene::PartRow& row = s->partRows[UpgradeScene::kFront];
        EXPECT_EQ(row.levelLabel->getString(), c.levelText);
        if (c.bought) {
            EXPECT_EQ(s->DecodeCoin(s->coin), 0);
            EXPECT_EQ(storedCoins(), 0);
            EXPECT_EQ(storedCharacter().front, c.level + 1);
            EXPECT_EQ(audio().files(Kind::PlayEffect), std::vector<std::string> {"btn_upgrade.wav"});
            EXPECT_EQ(messageBoxes().count(), 0u);
            // The ship's picture follows the level just reached, so going from level 1 to 2 must
            // leave head_2.png under the front part's tag.
            EXPECT_TRUE(pictureIs(s->charLayer->getChildByTag(UpgradeScene::kPartTags[UpgradeScene::kFront]),
                                  "head_" + std::to_string(c.level + 1) + ".png"));
        } else {
            EXPECT_EQ(s->DecodeCoin(s->coin), c.coins);
            EXPECT_EQ(storedCoins(), c.coins);
            EXPECT_EQ(storedCharacter().front, c.level);
            EXPECT_EQ(audio().files(Kind::PlayEffect), std::vector<std::string> {"btn.wav"});
            // The wording is compared letter by letter. Parts say "Not Enough Coins", while
            // skills, items and the shop use "Not enough Coins" with a small e.
            EXPECT_EQ(messageBoxes().boxes(), (std::vector<Box> {{"Not Enough Coins", "Not Enough Coins"}}));
        }
        // At the top level there is no next price, so the row's price checks are skipped.
        if (c.price) {
            EXPECT_TRUE(row.priceLabel->isVisible());
            EXPECT_EQ(row.priceLabel->getString(), c.price);
            // The icon's place depends on the width of the price: half that width plus 20 px left
            // of the label's x. It must be set again whenever the price text changes, as from
            // "5,000" to "10,000".
            EXPECT_FLOAT_EQ(row.priceIcon->getPositionX(),
                            row.priceLabel->getPositionX() - row.priceLabel->getContentSize().width / 2 - 20);
        }
    }
}

TEST_F(UpgradeSceneTest, APartBoughtFromNothingShowsItsPictureArrowAndNextPriceAtOnce) {
    struct Case {
        UpgradeScene::Part part;
        void (UpgradeScene::*press)(eng::Ref*);
        const char* picture;
    };
    // Pairs each part with its handler and first picture, so a handler wired to the wrong row, tag
    // or file name shows up here. Calling through a member pointer lets one body serve the three.
    for (const Case& c : {Case {UpgradeScene::kFront, &UpgradeScene::UpgradeFront, "head_1.png"},
                          Case {UpgradeScene::kMiddle, &UpgradeScene::UpgradeMiddle, "body_1.png"},
                          Case {UpgradeScene::kBack, &UpgradeScene::UpgradeBack, "booster_1.png"}}) {
        SCOPED_TRACE(c.picture);
        setCoins(5000);
        setCharacter({});
        UpgradeScene* s = open();
        ASSERT_NE(s, nullptr);
        // With level 0 neither the part nor its arrow exists as a child at all, so the purchase
        // has to create both nodes, not merely change them.
        EXPECT_EQ(s->charLayer->getChildByTag(UpgradeScene::kPartTags[c.part]), nullptr);
        EXPECT_EQ(s->charLayer->getChildByTag(UpgradeScene::kArrowTags[c.part]), nullptr);
        (s->*c.press)(nullptr);
        EXPECT_TRUE(pictureIs(s->charLayer->getChildByTag(UpgradeScene::kPartTags[c.part]), c.picture));
        eng::Node* arrow = s->charLayer->getChildByTag(UpgradeScene::kArrowTags[c.part]);
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->getPosition(), s->partRows[c.part].levelLabel->getPosition());
        EXPECT_EQ(s->partRows[c.part].levelLabel->getString(), "Lv.1        Lv.2");
        EXPECT_EQ(s->partRows[c.part].priceLabel->getString(), "10,000");
        Character stored = storedCharacter();
        // Uses the part as an index into front, middle, back, which holds as long as the enum
        // counts 0, 1, 2 in that order.
        EXPECT_EQ((std::array<int, 3> {stored.front, stored.middle, stored.back})[c.part], 1);
    }
}

// The top level can be reached by buying it or by loading it, and the row must look the same both
// ways. Buying spends the whole 200,000, while the loaded case keeps 1,000,000, so there the
// ignored press cannot be put down to a lack of coins.
TEST_F(UpgradeSceneTest, APartAtTheTopLevelShowsMaxOnADisabledButtonAndIgnoresPresses) {
    for (bool boughtHere : {true, false}) {
        SCOPED_TRACE(boughtHere ? "bought on this visit" : "opened at level 5");
        setCoins(boughtHere ? 200000 : 1'000'000);
        setCharacter({0, boughtHere ? 4 : 5, 0, {}});
        UpgradeScene* s = open();
        ASSERT_NE(s, nullptr);
        if (boughtHere) s->UpgradeMiddle(nullptr);
        const UpgradeScene::PartRow& row = s->partRows[UpgradeScene::kMiddle];
        EXPECT_EQ(row.levelLabel->getString(), "MAX");
        // MAX is moved to the middle of the button, since the price that shared the space is
        // hidden.
        EXPECT_EQ(row.levelLabel->getPosition(), row.button->getPosition());
        EXPECT_FALSE(row.button->isEnabled());
        EXPECT_TRUE(restsOn(row.button, "btn_level_upgrade_prs.png"));
        EXPECT_FALSE(row.priceLabel->isVisible());
        EXPECT_FALSE(row.priceIcon->isVisible());
        EXPECT_EQ(s->charLayer->getChildByTag(UpgradeScene::kArrowTags[UpgradeScene::kMiddle]), nullptr);
        EXPECT_TRUE(
            pictureIs(s->charLayer->getChildByTag(UpgradeScene::kPartTags[UpgradeScene::kMiddle]), "body_5.png"));

        audio().clear();
        const int before = s->DecodeCoin(s->coin);
        // A direct call gets past the disabled button, so this shows that the handler itself also
        // stops at level 5.
        s->UpgradeMiddle(nullptr);
        EXPECT_EQ(s->DecodeCoin(s->coin), before);
        EXPECT_EQ(audio().count(Kind::PlayEffect), 0u);
        EXPECT_EQ(storedCharacter().middle, 5);
    }
}

TEST_F(UpgradeSceneTest, PartsAlreadyFittedAreOnTheShipWhenTheScreenOpens) {
    setCharacter({3, 2, 5, {}});
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    eng::Node* body = s->charLayer->getChildByTag(UpgradeScene::kBodyTag);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getPosition(), eng::Vec2(kW / 2 - 280, kH / 2 + 270));
    eng::Node* head = s->charLayer->getChildByTag(UpgradeScene::kPartTags[UpgradeScene::kFront]);
    EXPECT_TRUE(pictureIs(head, "head_3.png"));
    // The head hangs from its top edge, so pictures of different heights keep that edge at one
    // place, 25 px above the top of the body.
    EXPECT_EQ(head->getAnchorPoint(), eng::Vec2(0.5f, 1));
    EXPECT_FLOAT_EQ(head->getPositionY(), body->getPositionY() + body->getContentSize().height / 2 + 25);
    EXPECT_TRUE(pictureIs(s->charLayer->getChildByTag(UpgradeScene::kPartTags[UpgradeScene::kMiddle]), "body_2.png"));
    EXPECT_TRUE(pictureIs(s->charLayer->getChildByTag(UpgradeScene::kPartTags[UpgradeScene::kBack]), "booster_5.png"));
    // An arrow means a next level exists: front at 3 and middle at 2 have one, back at 5 does not.
    EXPECT_NE(s->charLayer->getChildByTag(UpgradeScene::kArrowTags[UpgradeScene::kFront]), nullptr);
    EXPECT_NE(s->charLayer->getChildByTag(UpgradeScene::kArrowTags[UpgradeScene::kMiddle]), nullptr);
    EXPECT_EQ(s->charLayer->getChildByTag(UpgradeScene::kArrowTags[UpgradeScene::kBack]), nullptr);
    EXPECT_EQ(s->partRows[UpgradeScene::kFront].levelLabel->getString(), "Lv.3        Lv.4");
    EXPECT_EQ(s->partRows[UpgradeScene::kFront].priceLabel->getString(), "100,000");
    EXPECT_EQ(s->partRows[UpgradeScene::kBack].levelLabel->getString(), "MAX");
}

// ---------------------------------------------------------------- skills

TEST_F(UpgradeSceneTest, ASkillCostsExactlyOneHundredThousandAndIsBoughtOnce) {
    // The first pass leaves the skill owned in the save, so the character has to be reset before
    // the second pass can try to buy it again.
    for (int coins : {100000, 99999}) {
        SCOPED_TRACE(coins);
        setCoins(coins);
        setCharacter({});
        UpgradeScene* s = open();
        ASSERT_NE(s, nullptr);
        messageBoxes().clear();
        s->UpgradeSkill3(nullptr);
        // Skill 3 is index 2 in both the button array and the stored skills, as those count from
        // 0.
        eng::MenuItemImage* button = s->skillButtons[2];
        if (coins == 100000) {
            EXPECT_EQ(s->DecodeCoin(s->coin), 0);
            EXPECT_EQ(storedCharacter().skills, (std::array<int, 4> {0, 0, 1, 0}));
            EXPECT_EQ(storedCoins(), 0);
            EXPECT_EQ(audio().files(Kind::PlayEffect), std::vector<std::string> {"shop_enter.wav"});
            EXPECT_TRUE(restsOn(button, "btn_shield_prs.png"));
            // Unlike a part at its top level, an owned skill keeps its button enabled. The handler
            // has to ignore the second press, or the player would hear a sound and could get a
            // second tick.
            EXPECT_TRUE(button->isEnabled());
            EXPECT_EQ(countPictures(s->charLayer, "complete.png"), 1);
            audio().clear();
            s->UpgradeSkill3(nullptr);
            EXPECT_EQ(audio().count(Kind::PlayEffect), 0u);
            EXPECT_EQ(countPictures(s->charLayer, "complete.png"), 1);
        } else {
            EXPECT_EQ(storedCharacter().skills, (std::array<int, 4> {}));
            EXPECT_EQ(audio().files(Kind::PlayEffect), std::vector<std::string> {"btn.wav"});
            EXPECT_EQ(messageBoxes().boxes(), (std::vector<Box> {{"Not enough Coins", "Not enough Coins"}}));
            EXPECT_TRUE(restsOn(button, "btn_shield.png"));
            EXPECT_EQ(countPictures(s->charLayer, "complete.png"), 0);
        }
    }
}

TEST_F(UpgradeSceneTest, OwnedSkillsShowTheirTickWhenTheScreenOpens) {
    setCharacter({0, 0, 0, {1, 0, 0, 1}});
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(restsOn(s->skillButtons[0], "btn_landmine_prs.png"));
    EXPECT_TRUE(restsOn(s->skillButtons[1], "btn_stealth.png"));
    EXPECT_TRUE(restsOn(s->skillButtons[3], "btn_assistant_prs.png"));
    // One tick for each of the two owned skills, the first and the fourth. This checks that ticks
    // are also added on opening and not just by a purchase.
    EXPECT_EQ(countPictures(s->charLayer, "complete.png"), 2);
    EXPECT_EQ(s->skillButtons[3]->getPosition(), eng::Vec2(kW / 2 + 270, 650));
}

// ---------------------------------------------------------------- tabs

TEST_F(UpgradeSceneTest, TabsSwapThePagesAndTheActiveTabDoesNothing) {
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->charTabActive);
    EXPECT_TRUE(s->charLayer->isVisible());
    EXPECT_FALSE(s->itemLayer->isVisible());

    s->ChangeCharLayer(nullptr);
    EXPECT_EQ(audio().count(Kind::PlayEffect), 0u);
    EXPECT_TRUE(restsOn(s->charTabButton, "btn_char_tap.png"));

    // A real touch at the tab's place covers the button's position and its link to the handler,
    // which a direct call would miss.
    tap({kW / 2 + 275, kH - 380});  // the item tab, pressed by a finger
    EXPECT_FALSE(s->charTabActive);
    EXPECT_FALSE(s->charLayer->isVisible());
    EXPECT_TRUE(s->itemLayer->isVisible());
    EXPECT_TRUE(restsOn(s->charTabButton, "btn_char_tap_selected.png"));
    EXPECT_TRUE(restsOn(s->itemTabButton, "btn_item_tap.png"));
    EXPECT_EQ(audio().files(Kind::PlayEffect), std::vector<std::string> {"btn.wav"});

    // Clears the sound of the switch just made, so the count below belongs to the press on the tab
    // that is already active.
    audio().clear();
    s->ChangeItemLayer(nullptr);
    EXPECT_EQ(audio().count(Kind::PlayEffect), 0u);

    s->ChangeCharLayer(nullptr);
    EXPECT_TRUE(s->charTabActive);
    EXPECT_TRUE(s->charLayer->isVisible());
    EXPECT_FALSE(s->itemLayer->isVisible());
    EXPECT_TRUE(restsOn(s->itemTabButton, "btn_item_tap_selected.png"));
    EXPECT_EQ(audio().files(Kind::PlayEffect), std::vector<std::string> {"btn.wav"});
}

TEST_F(UpgradeSceneTest, BackAndPlayBothReturnToTheTitleAtOnce) {
    for (eng::Vec2 button : {eng::Vec2(150, kH - 100), eng::Vec2(kW / 2, 380)}) {
        SCOPED_TRACE(testing::Message() << "button at " << button.x << ", " << button.y);
        ASSERT_NE(open(), nullptr);
        tap(button);
        // One frame is enough for a direct change of scene. A transition would still be the
        // running scene at this point, which the cast below would catch.
        stepFrames(1);
        eng::Scene* running = eng::Director::instance().getRunningScene();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(dynamic_cast<eng::TransitionScene*>(running), nullptr) << "no slide, the title is simply there";
        bool title = false;
        for (eng::Node* child : running->getChildren()) title = title || dynamic_cast<ReadyScene*>(child) != nullptr;
        EXPECT_TRUE(title);
        ASSERT_FALSE(audio().files(Kind::PlayEffect).empty());
        // Looks at the first effect alone, so a sound made by the title after it would not matter.
        EXPECT_EQ(audio().files(Kind::PlayEffect).front(), "btn.wav");
    }
}

// ---------------------------------------------------------------- the item list

TEST_F(UpgradeSceneTest, ItemTextsStateTheBonusOfTheLevel) {
    struct Case {
        int kind, level;
        const char* text;
    };
    // Bonuses grow by a fixed step per level. Item 7 gains 0.2 sec and 3% each time, so level 3
    // gives 0.6 sec and 9%. Times keep one decimal even when whole, as in "4.0sec" and "0.0sec",
    // and item 14 counts its move bonus downwards.
    const Case cases[] = {
        {1, 0, "Coin + 0%"},
        {1, 20, "Coin + 200%"},
        {2, 3, "Range + 15%"},
        {3, 2, "Size + 10%\nPower + 20%"},
        {6, 2, "Number + 2\nPower + 10%"},
        {7, 1, "Time + 0.2sec\nPower + 3%"},
        {7, 3, "Time + 0.6sec\nPower + 9%"},
        {9, 20, "Time + 4.0sec\nPower + 100%"},
        {10, 7, "Time + 1.4sec\nPower + 42%"},
        {11, 4, "Slow + 20%"},
        {12, 3, "Number + 6\nPower + 15%"},
        {13, 11, "Time + 2.2sec\nPower + 44%"},
        {14, 4, "Move - 12%\nPower + 20%"},
        {15, 3, "Time + 1.5sec"},
        {15, 0, "Time + 0.0sec"},
        {19, 20, "SPEED + 100%\nPOWER + 160%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpgradeScene::ItemText(c.kind, c.level), c.text) << c.kind << " at " << c.level;
}

TEST_F(UpgradeSceneTest, RowsLockByTheBestStageWithTheirStageLabels) {
    // best stage -> the first kind still locked (20: none)
    struct Case {
        int topStage;
        int firstLocked;
    };
    // The stages are taken in pairs around each limit. At 4 the first locked item is 5, at 5 it is
    // 7, so stage 5 opens items 5 and 6. Items 1 to 4 are open from the start, and at 50 nothing
    // is left locked.
    const Case cases[] = {{1, 5}, {4, 5}, {5, 7}, {9, 7}, {10, 9}, {19, 9}, {20, 11}, {29, 11},
                          {30, 13}, {39, 13}, {40, 16}, {49, 16}, {50, 20}, {120, 20}};
    // Slot 0 is unused so the table can be indexed by item number. Items 1 to 4 are null because
    // they are not locked in any case above.
    const char* stageLabel[20] = {nullptr, nullptr, nullptr, nullptr, nullptr, "Stage 5", "Stage 5",
                                  "Stage 10", "Stage 10", "Stage 20", "Stage 20", "Stage 30", "Stage 30",
                                  "Stage 40", "Stage 40", "Stage 40", "Stage 50", "Stage 50", "Stage 50", "Stage 50"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "best stage " << c.topStage);
        setTopStage(c.topStage);
        UpgradeScene* s = open();
        ASSERT_NE(s, nullptr);
        for (int n = 1; n <= 19; ++n) {
            SCOPED_TRACE(n);
            eng::MenuItemImage* button = s->itemButton(n);
            ASSERT_NE(button, nullptr);
            ASSERT_NE(s->itemLabel(n), nullptr);
            ASSERT_NE(s->itemPriceLabel(n), nullptr);
            ASSERT_NE(s->itemCoinIcon(n), nullptr);
            // Rows are laid out from the top of a list 4500 px high: 400 px down to the first,
            // then 220 px apart. Item 1 lands at y = 4100 and item 19 at y = 140.
            EXPECT_FLOAT_EQ(button->getPositionY(), 4500 - 400 - 220 * (n - 1));
            const bool locked = n >= c.firstLocked;
            EXPECT_EQ(button->isEnabled(), !locked);
            EXPECT_EQ(s->itemCoinIcon(n)->isVisible(), !locked);
            if (locked) {
                EXPECT_EQ(s->itemLabel(n)->getString(), "Not available");
                // A locked row has no price to show, so its price label carries the stage that
                // opens it and the coin beside it is hidden.
                EXPECT_EQ(s->itemPriceLabel(n)->getString(), stageLabel[n]);
                EXPECT_TRUE(restsOn(button, "btn_item_upgrade_prs.png"));
            } else {
                EXPECT_EQ(s->itemLabel(n)->getString(), UpgradeScene::ItemText(n, 0));
                EXPECT_EQ(s->itemPriceLabel(n)->getString(), "5,000");
                EXPECT_TRUE(restsOn(button, "btn_item_upgrade.png"));
                // The price text ends at x = 1020 and the coin stands 10 px left of its start, so
                // the coin's place changes with the number of digits.
                EXPECT_FLOAT_EQ(s->itemCoinIcon(n)->getPositionX(),
                                1020 - s->itemPriceLabel(n)->getContentSize().width - 10);
            }
        }
    }
}

TEST_F(UpgradeSceneTest, BuyingAnItemLevelRaisesItsRowAndThePrice) {
    // Item 7 opens at stage 10. With a lower best stage its row would be locked.
    setTopStage(10);
    setCoins(5000);
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    // ItemUpgrade() takes an index from 0, while the row getters such as itemLabel() take the item
    // number from 1.
    s->ItemUpgrade(nullptr, 6);  // item 7
    EXPECT_EQ(s->itemLabel(7)->getString(), "Time + 0.2sec\nPower + 3%");
    EXPECT_EQ(s->itemPriceLabel(7)->getString(), "10,000");
    EXPECT_FLOAT_EQ(s->itemCoinIcon(7)->getPositionX(), 1020 - s->itemPriceLabel(7)->getContentSize().width - 10);
    EXPECT_EQ(s->DecodeCoin(s->coin), 0);
    EXPECT_EQ(s->coinLabel->getString(), "0");
    EXPECT_EQ(audio().files(Kind::PlayEffect), std::vector<std::string> {"shop_enter.wav"});
    EXPECT_EQ(storedUpgrades()[7], 1);
    EXPECT_EQ(storedCoins(), 0);

    audio().clear();
    s->ItemUpgrade(nullptr, 6);  // 10,000 now, and nothing left
    EXPECT_EQ(audio().files(Kind::PlayEffect), std::vector<std::string> {"btn.wav"});
    // The recorder was not cleared after the first purchase, so a single box here also shows that
    // the successful one raised none.
    EXPECT_EQ(messageBoxes().boxes(), (std::vector<Box> {{"Not enough Coins", "Not enough Coins"}}));
    EXPECT_EQ(storedUpgrades()[7], 1);
}

TEST_F(UpgradeSceneTest, TheLastItemLevelShowsMaxAndFurtherPressesAreSilent) {
    // The price is 5,000 times the next level, so level 19 costs 20 x 5,000 = 100,000, which is
    // exactly the balance set below.
    setItemLevel(4, 19);
    setCoins(100000);
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->itemPriceLabel(4)->getString(), "100,000");
    s->ItemUpgrade(nullptr, 3);
    EXPECT_EQ(s->DecodeCoin(s->coin), 0);
    EXPECT_EQ(s->itemPriceLabel(4)->getString(), "MAX");
    EXPECT_EQ(s->itemLabel(4)->getString(), "Size + 100%\nPower + 160%");
    EXPECT_FALSE(s->itemCoinIcon(4)->isVisible());
    EXPECT_TRUE(restsOn(s->itemButton(4), "btn_item_upgrade_prs.png"));
    // The button stays enabled at the top level, so it is the handler that must keep the next
    // press silent. With 0 coins left, a handler that checked the price first would raise a box
    // here.
    EXPECT_TRUE(s->itemButton(4)->isEnabled());

    audio().clear();
    messageBoxes().clear();
    s->ItemUpgrade(nullptr, 3);
    EXPECT_EQ(audio().count(Kind::PlayEffect), 0u);
    EXPECT_EQ(messageBoxes().count(), 0u);
    EXPECT_EQ(storedUpgrades()[4], 20);
}

TEST_F(UpgradeSceneTest, TheCheapestUpgradeAndWhetherItIsAffordableAreStoredAfterEveryPurchase) {
    struct Case {
        int level;  // every item
        int coins;
        int lessCost;
        int enable;
    };
    // A skill is bought each time; what is left is compared with the cheapest item level.
    const Case cases[] = {{0, 105000, 5000, 1}, {0, 104999, 5000, 0}, {20, 1'000'000, 105000, 1},
                          {20, 204999, 105000, 0}, {7, 140000, 40000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.coins << " coins");
        std::array<int, 19> levels;
        levels.fill(c.level);
        setItems(0, levels);
        setCoins(c.coins);
        setCharacter({});
        UpgradeScene* s = open();
        ASSERT_NE(s, nullptr);
        s->UpgradeSkill2(nullptr);
        EXPECT_EQ(StoredKeys::read(StoredKeys::kLessCost), c.lessCost);
        EXPECT_EQ(StoredKeys::read(StoredKeys::kEnableUpgrade), c.enable);
    }
}

TEST_F(UpgradeSceneTest, LockedKindsCountInTheCheapestUpgrade) {
    std::array<int, 19> levels;
    levels.fill(20);
    levels[18] = 2;  // item 19, locked until stage 50
    setItems(0, levels);
    setCoins(5000);
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    // The front part uses up the 5,000 coins, and a part purchase must refresh the stored values
    // just as a skill does. Item 19 at level 2 costs 3 x 5,000 = 15,000, below the 105,000 of the
    // rest, and nothing is left to pay it.
    s->UpgradeFront(nullptr);
    EXPECT_EQ(StoredKeys::read(StoredKeys::kLessCost), 15000);
    EXPECT_EQ(StoredKeys::read(StoredKeys::kEnableUpgrade), 0);
}

TEST_F(UpgradeSceneTest, TheShopIsBoughtOnceAndThenShowsItIsOpen) {
    // The refused amount has to come first: the shop flag stays in the save once bought, and the
    // part after the loop relies on it being set.
    for (int coins : {99999, 100000}) {
        SCOPED_TRACE(coins);
        setCoins(coins);
        UpgradeScene* s = open();
        ASSERT_NE(s, nullptr);
        messageBoxes().clear();
        auto* button = dynamic_cast<eng::MenuItemImage*>(s->itemMenu->getChildByTag(UpgradeScene::kShopTag));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), eng::Vec2(kW / 2, 4500 - 150));
        s->GetShop(nullptr);
        if (coins < 100000) {
            EXPECT_EQ(messageBoxes().boxes(), (std::vector<Box> {{"Not enough Coins", "Not enough Coins"}}));
            EXPECT_EQ(storedUpgrades()[0], 0);
            EXPECT_TRUE(restsOn(button, "btn_shop.png"));
            continue;
        }
        EXPECT_EQ(s->shop, 1);
        EXPECT_EQ(storedUpgrades()[0], 1);
        EXPECT_EQ(storedCoins(), 0);
        EXPECT_TRUE(restsOn(button, "btn_shop_opened.png"));
        // The pressed picture is changed too, otherwise touching the opened shop would briefly
        // show it as unopened.
        EXPECT_TRUE(pictureIs(button->getSelectedImage(), "btn_shop_opened.png"));
        audio().clear();
        s->GetShop(nullptr);
        EXPECT_EQ(audio().count(Kind::PlayEffect), 0u);
    }
    // A new scene is built from the save, so the opened picture must now come from the stored flag
    // and not from the purchase.
    UpgradeScene* reopened = open();
    ASSERT_NE(reopened, nullptr);
    auto* button = dynamic_cast<eng::MenuItemImage*>(reopened->itemMenu->getChildByTag(UpgradeScene::kShopTag));
    EXPECT_TRUE(restsOn(button, "btn_shop_opened.png"));
}

TEST_F(UpgradeSceneTest, TheListOpensAtItsTopAndScrollsOnlyUpAndDown) {
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->scrollView->getViewSize(), eng::Size(kW, 1200));
    EXPECT_EQ(s->scrollView->getPosition(), eng::Vec2(0, 500));
    // The content is 4500 px high in a window of 1200 px, so an offset of -3300 brings the top of
    // the list to the top of the window. An offset of 0 would show its bottom end.
    EXPECT_EQ(s->scrollView->getContentOffset(), eng::Vec2(0, 1200 - 4500));
    EXPECT_FALSE(s->scrollView->isBounceable());
    EXPECT_EQ(s->scrollView->getDirection(), eng::ScrollView::Direction::Vertical);
}

TEST_F(UpgradeSceneTest, ARowButtonInTheListBuysWhenTappedAndNotWhenDragged) {
    setCoins(50000);
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    s->ChangeItemLayer(nullptr);
    // Item 1's row sits 400 px under the list's top, which shows at the top of the window.
    const eng::Vec2 row1(kW / 2, 500 + 1200 - 400);
    tap(row1);
    EXPECT_EQ(storedUpgrades()[1], 1);
    // The tap left 45,000 coins and the next level costs 10,000, so the drag could have bought it.
    // An unchanged level therefore means that the movement cancelled the press.
    drag(row1, {row1.x, row1.y + 200}, 4);
    EXPECT_EQ(storedUpgrades()[1], 1) << "a drag scrolls the list and buys nothing";
}

// ---------------------------------------------------------------- a save file that refuses

// The save file breaks while the screen is open: a purchase is stored whole or not at all, and
// the screen shows what the file holds.
TEST_F(UpgradeSceneTest, APurchaseTheSaveCannotHoldIsNotMadeAndCostsNothing) {
    struct Case {
        const char* breakage;  // run on the save file after the screen opened
        bool item;             // item 1's row instead of the front part
        bool coinsReadable;
    };
    // Each purchase writes its level and the balance to different tables. Dropping one table makes
    // either the first or the second write fail, and the second kind needs the level already
    // written to be undone.
    const Case cases[] = {
        {"drop table CharacterTable", false, true},  // the part cannot be written
        {"drop table UserTable", false, false},      // the part is written, the balance is not
        {"drop table UpgradeTable", true, true},     // the item level cannot be written
        {"drop table UserTable", true, false},       // the level is written, the balance is not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.breakage << (c.item ? ", item" : ", part"));
        // Builds the tables again that the end of the previous pass dropped, before the setters
        // write to them.
        ASSERT_TRUE(SaveDatabase::createDefaults());
        setCoins(5000);
        setCharacter({});
        setItems(0, {});
        UpgradeScene* s = open();
        ASSERT_NE(s, nullptr);
        sqlite3* db = nullptr;
        // The table is dropped over a second connection after the scene has loaded its data, so
        // opening succeeds and the purchase is what fails. The connection is closed again before
        // the press so that it holds nothing open on the file.
        ASSERT_EQ(sqlite3_open(SaveDatabase::path().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.breakage, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        if (c.item)
            s->ItemUpgrade(nullptr, 0);
        else
            s->UpgradeFront(nullptr);
        // The price must not stay deducted in memory when the save failed, or the screen would
        // show less than the file holds.
        EXPECT_EQ(s->DecodeCoin(s->coin), 5000);
        EXPECT_EQ(s->coinLabel->getString(), "5,000");
        EXPECT_EQ(audio().files(Kind::PlayEffect), std::vector<std::string> {"btn.wav"});
        // Without UserTable the balance cannot be read at all, and storedCoins() would fail on the
        // query itself.
        if (c.coinsReadable) { EXPECT_EQ(storedCoins(), 5000); }
        if (c.item) {
            EXPECT_EQ(s->items[0], 0);
            EXPECT_EQ(s->itemPriceLabel(1)->getString(), "5,000");
            // The stored level can be checked only when UserTable was the one dropped, as in the
            // other item case the table holding the level is gone.
            if (!c.coinsReadable) { EXPECT_EQ(storedUpgrades()[1], 0) << "the unpaid level was taken back"; }
        } else {
            EXPECT_EQ(s->parts[UpgradeScene::kFront], 0);
            EXPECT_EQ(s->partRows[UpgradeScene::kFront].levelLabel->getString(), "GET");
            EXPECT_EQ(s->charLayer->getChildByTag(UpgradeScene::kPartTags[UpgradeScene::kFront]), nullptr);
            if (!c.coinsReadable) { EXPECT_EQ(storedCharacter().front, 0) << "the unpaid part was taken back"; }
        }
        // Recreate what was dropped for the next case.
        ASSERT_EQ(sqlite3_open(SaveDatabase::path().c_str(), &db), SQLITE_OK);
        // The three are dropped with "if exists" because one of them is already missing. The
        // tables themselves come back through createDefaults() at the start of the next pass.
        sqlite3_exec(db, "drop table if exists CharacterTable; drop table if exists UserTable; "
                     "drop table if exists UpgradeTable", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
}

// ---------------------------------------------------------------- the dialog as the player sees it

TEST_F(UpgradeSceneTest, TooFewCoinsShowTheDialogInTheGamesPictureAndOkClosesIt) {
    // Replaces the recording box for this test, so the dialog becomes real nodes that can be drawn
    // and tapped.
    auto recorder = eng::MessageBox::install(std::make_unique<eng::InGameMessageBox>(MessageBoxLook::style()));
    setCoins(4999);
    UpgradeScene* s = open();
    ASSERT_NE(s, nullptr);
    std::unique_ptr<eng::SdlRenderer> pictures = eng::SdlRenderer::createOffscreen();
    ASSERT_NE(pictures, nullptr);
    eng::Director::instance().setRenderer(pictures.get());
    int shots = 0;
    // Runs a frame so that the current state is drawn, then reads it back. A failed read is
    // reported and gives an empty image. The shots are numbered 1 before the dialog, 2 with it and
    // 3 after it; they are written to disk when the environment variable names a folder.
    auto picture = [&] {
        stepFrames(1);
        ++shots;
        std::optional<eng::SdlRenderer::Image> image = pictures->readDesignArea();
        EXPECT_TRUE(image.has_value());
        if (image && std::getenv("ZELBRIN_TEST_SHOTS"))
            eng::SdlRenderer::savePng(*image, std::string(std::getenv("ZELBRIN_TEST_SHOTS")) + "/upgrade-dialog-" +
                                                  std::to_string(shots) + ".png");
        return image.value_or(eng::SdlRenderer::Image{});
    };
    // design pixels to the half-size picture's pixels (y down)
    auto at = [](const eng::SdlRenderer::Image& image, eng::Vec2 p) {
        // Halves both axes and turns y over. The corner point (20, 20) becomes column 10 and row
        // (2208 - 20) / 2 = 1094, near the bottom of the picture.
        return image.at(static_cast<int>(p.x / 2), static_cast<int>((kH - p.y) / 2));
    };
    // Allows a difference of up to 6 in each colour channel and ignores alpha, so small rounding
    // in drawing does not fail the comparison.
    auto near = [](eng::Color4B a, eng::Color4B b) {
        return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
    };
    const eng::MessageBoxStyle look = MessageBoxLook::style();
    const eng::Vec2 onPanel{kW / 2 - 400, kH / 2};  // inside the box, clear of its words
    const eng::Vec2 corner{20, 20};
    stepFrames(30);
    const eng::SdlRenderer::Image before = picture();

    eng::MenuItemImage* get = s->partRows[UpgradeScene::kFront].button;
    ASSERT_NE(get, nullptr);
    // Half the content size is the button's centre in its own coordinates, and the conversion
    // gives the screen point a finger would touch.
    tap(get->convertToWorldSpace({get->getContentSize().width / 2, get->getContentSize().height / 2}));
    eng::MessageBoxPanel* box = eng::InGameMessageBox::installed()->panel();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), "Not Enough Coins");
    EXPECT_EQ(box->message(), "Not Enough Coins");
    const eng::Vec2 ok = box->okButtonCentre();
    const eng::SdlRenderer::Image shown = picture();
    EXPECT_TRUE(near(at(shown, onPanel), look.panel));
    // Sampled 130 px left of the button's centre, to read its plain colour and not the text on it.
    EXPECT_TRUE(near(at(shown, {ok.x - 130, ok.y}), look.button));
    // The red channel has to fall by more than 30, well beyond the tolerance used by near(), so
    // slight noise cannot pass for the veil.
    EXPECT_LT(at(shown, corner).r + 30, at(before, corner).r) << "the screen under the box is veiled";

    // Under the box the screen's buttons are out of reach.
    tap(get->convertToWorldSpace({get->getContentSize().width / 2, get->getContentSize().height / 2}));
    // A press that got through would ask for a second box, which would show up as a different
    // panel or as one waiting.
    EXPECT_EQ(eng::InGameMessageBox::installed()->panel(), box);
    EXPECT_EQ(eng::InGameMessageBox::installed()->waiting(), 0u);

    tap(ok);
    EXPECT_EQ(eng::InGameMessageBox::installed()->panel(), nullptr);
    const eng::SdlRenderer::Image closed = picture();
    // Compared with the picture from before the press, so both the box and the veil must be gone
    // and not just the panel pointer.
    EXPECT_TRUE(near(at(closed, onPanel), at(before, onPanel)));
    EXPECT_TRUE(near(at(closed, corner), at(before, corner)));
    EXPECT_EQ(s->DecodeCoin(s->coin), 4999);
    // The director holds a plain pointer to a renderer that this test owns, so it is taken away
    // before the renderer is destroyed at the end of the scope.
    eng::Director::instance().setRenderer(nullptr);
}

}  // namespace
