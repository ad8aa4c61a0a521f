/*
 * Runs the shop screen, where coins buy ship parts, skills, item levels and the shop itself. init
 * reads the save into members, then builds two tabs from them, of which one is visible at a time.
 * A purchase goes one way: the button's handler checks level and balance, storePurchase changes
 * the members and writes them, and only then are the pictures, labels and balance redrawn. The
 * balance stays masked in coin, so code that tests or shows it goes through DecodeCoin. Rows, tags
 * and save columns share one numbering, so the tables below can't be reordered on their own.
 */
#include "menus/UpgradeScene.h"

#include "app/CoinText.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/MessageBox.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "menus/ReadyScene.h"
#include "platform/ScrollMenu.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "save/StoredRanges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

// The shop sells what the save may hold, and no more.
static_assert(UpgradeScene::kPartMaxLevel < StoredRanges::kMaxPartLevel);
// Item levels must match exactly. With a lower maximum here, GetUpgradeFromDB would clamp a level
// the save may rightly hold, and the next item purchase would write the clamped value back.
static_assert(UpgradeScene::kItemMaxLevel == StoredRanges::kMaxItemLevel);

namespace {

const char* const kRegularFont = "fonts/Roboto-Regular.ttf";
const char* const kThinFont = "fonts/Roboto-Thin.ttf";
const eng::Color4B kTextColour {101, 135, 147, 255};

// The three parts, row by row from the top of the character tab.
struct PartLook {
    // Holds exactly one %d, which placePartPicture fills with the part's level; level 0 means not
    // owned and is never drawn.
    const char* picture;  // the ship panel's picture for a level, "…_%d.png"
    // buildCharacterTab repeats these heights for the connecting lines, so a row that moves needs
    // its line moved too.
    float rowOffset;      // the row's height above the screen's middle
};
constexpr std::array<PartLook, UpgradeScene::kPartCount> kPartLooks = {{
    {"head_%d.png", 450},
    {"body_%d.png", 250},
    {"booster_%d.png", 50},
}};

// The four skills: the button's resting and pressed pictures and where it sits.
struct SkillLook {
    const char* normal;
    const char* pressed;
    float dx;  // from the screen's middle
    // Used as it stands, counted from the layer's bottom, unlike dx, which is added to half the
    // width.
    float y;
};
// The index is the skill's number everywhere: in skills, in skillButtons and in the order of the
// skill columns read and written with the character.
constexpr std::array<SkillLook, UpgradeScene::kSkillCount> kSkillLooks = {{
    {"btn_landmine.png", "btn_landmine_prs.png", -270, 880},
    {"btn_stealth.png", "btn_stealth_prs.png", 270, 880},
    {"btn_shield.png", "btn_shield_prs.png", -270, 650},
    {"btn_assistant.png", "btn_assistant_prs.png", 270, 650},
}};

// What a level of each item kind gives in battle, as its row states it, and the best stage that
// opens the row. A row's values are multiples of the level: `a` and `b` whole percent (or
// counts), `step` seconds.
enum class ItemValues { A, AB, StepB, Step };
struct ItemRow {
    // Must fit the row's values kind, because ItemText hands it straight to snprintf: A passes one
    // int, AB two ints, StepB a double and then an int, Step one double. A mismatch is undefined
    // behaviour.
    const char* format;
    ItemValues values;
    int a;
    double step;
    int b;
    // Compared with top_stage when the list is built: a row marked 10 is locked at 9 and open from
    // 10 on.
    int unlockStage;  // 0: open from the start
};
// Kind n sits at index n - 1, the same place as its level in items. The kind also picks the
// picture icon_n.png and the tags of the row's nodes, so inserting a row in the middle would shift
// saved levels onto other items.
constexpr std::array<ItemRow, UpgradeScene::kItemKinds> kItemRows = {{
    //  format                               values             a  step  b  unlock
    {"Coin + %d%%", ItemValues::A, 10, 0, 0, 0},                                // 1 coin value
    {"Range + %d%%", ItemValues::A, 5, 0, 0, 0},                                // 2 stop item's reach
    {"Size + %d%%\nPower + %d%%", ItemValues::AB, 5, 0, 10, 0},                 // 3 bomb
    {"Size + %d%%\nPower + %d%%", ItemValues::AB, 5, 0, 8, 0},                  // 4 big missile
    {"Size + %d%%\nPower + %d%%", ItemValues::AB, 5, 0, 8, 5},                  // 5 shield blast
    {"Number + %d\nPower + %d%%", ItemValues::AB, 1, 0, 5, 5},                  // 6 multishot
    {"Time + %.1lfsec\nPower + %d%%", ItemValues::StepB, 0, 0.2, 3, 10},        // 7 pac-man
    {"Size + %d%%\nPower + %d%%", ItemValues::AB, 5, 0, 8, 10},                 // 8 spread shot
    {"Time + %.1lfsec\nPower + %d%%", ItemValues::StepB, 0, 0.2, 5, 20},        // 9 turret missile
    {"Time + %.1lfsec\nPower + %d%%", ItemValues::StepB, 0, 0.2, 6, 20},        // 10 fire
    {"Slow + %d%%", ItemValues::A, 5, 0, 0, 30},                                // 11 bullet slow-down
    {"Number + %d\nPower + %d%%", ItemValues::AB, 2, 0, 5, 30},                 // 12 assistants
    {"Time + %.1lfsec\nPower + %d%%", ItemValues::StepB, 0, 0.2, 4, 40},        // 13 knife shield
    {"Move - %d%%\nPower + %d%%", ItemValues::AB, 3, 0, 5, 40},                 // 14 swiper
    {"Time + %.1lfsec", ItemValues::Step, 0, 0.5, 0, 40},                       // 15 black hole
    {"SPEED + %d%%\nPOWER + %d%%", ItemValues::AB, 5, 0, 8, 50},                // 16 front boost
    {"SPEED + %d%%\nPOWER + %d%%", ItemValues::AB, 5, 0, 8, 50},                // 17 middle boost
    {"SPEED + %d%%\nPOWER + %d%%", ItemValues::AB, 5, 0, 8, 50},                // 18 back boost
    {"SPEED + %d%%\nPOWER + %d%%", ItemValues::AB, 5, 0, 8, 50},                // 19 all-parts boost
}};

// The format needs exactly one %d: "body_%d.png" with 3 gives "body_3.png". A result longer than
// 63 characters is cut off, not overrun.
std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Pass a tag only for a sprite that must be found or removed again later. The result can be null,
// so a caller that goes on to set the anchor has to test it.
eng::Sprite* addSprite(eng::Node* parent, const std::string& file, eng::Vec2 at, int z, int tag = -1) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite) return nullptr;  // the picture is missing; logged by the sprite
    sprite->setPosition(at);
    parent->addChild(sprite, z, tag);
    return sprite;
}

// Anchor and alignment go together: a label anchored at {1, 0.5} keeps its right edge in place
// when its text changes, which is what the coin icons to the left of the prices rely on.
eng::Label* addLabel(eng::Node* parent, const std::string& text, const char* font, float size, eng::Vec2 anchor,
                     eng::TextHAlignment alignment, eng::Vec2 at, int z, int tag = -1) {
    eng::Label* label = eng::Label::create(text, font, size);
    if (!label) return nullptr;
    label->setTextColor(kTextColour);
    label->setAnchorPoint(anchor);
    label->setHorizontalAlignment(alignment);
    label->setPosition(at);
    parent->addChild(label, z, tag);
    return label;
}

// Played for tab changes, for leaving and for purchases that are refused or can't be stored; a
// completed purchase plays its own sound instead.
void click() { eng::AudioEngine::instance().playEffect("btn.wav"); }

}  // namespace

// ---------------------------------------------------------------- building

eng::Scene* UpgradeScene::createScene() {
    // The scene is returned even when the layer failed, so a caller's null test doesn't tell
    // whether the screen was built.
    eng::Scene* scene = eng::Scene::create();
    if (UpgradeScene* layer = UpgradeScene::create())
        scene->addChild(layer);
    else
        ENG_LOG("UpgradeScene: the upgrade screen could not be built; its scene stays empty");
    return scene;
}

UpgradeScene* UpgradeScene::create() { return eng::createAutoreleased<UpgradeScene>(); }

// The order matters: the layers must exist before the tabs fill them, and the save must be read
// before anything is built, since the builders choose pictures, prices and locks from parts,
// skills, shop and top_stage.
bool UpgradeScene::init() {
    if (!eng::Layer::init()) return false;
    visibleSize = eng::Director::instance().getVisibleSize();
    charTabActive = true;
    // The key has to be drawn before the first MaskCoin and must not change afterwards, or coin
    // would decode to a different number. Masking 0 makes the balance read as 0 until
    // GetInfoFromDB replaces it.
    coinKey_ = eng::arc4random();
    coin = MaskCoin(0);

    charLayer = eng::Layer::create();
    itemLayer = eng::Layer::create();
    addChild(charLayer, 3);
    addChild(itemLayer, 3);
    itemLayer->setVisible(false);

    GetInfoFromDB();
    GetCharacterFromDB();
    GetUpgradeFromDB();
    // effect_sound is 1 when effects are off. The volume belongs to the shared audio engine, not
    // to this screen.
    eng::AudioEngine::instance().setEffectsVolume(effect_sound == 1 ? 0.0f : 1.0f);

    buildFrame();
    buildCharacterTab();
    buildItemTab();
    buildCoinDisplay();
    // Comes last because it finds the rows by tag and skips the ones buildItemTab has disabled; it
    // replaces the placeholder texts of the others.
    SetItemLabel();
    return true;
}

void UpgradeScene::buildFrame() {
    const float w = visibleSize.width, h = visibleSize.height;
    eng::LayerColor* background = eng::LayerColor::create({228, 234, 237, 255}, w, h);
    background->setPosition(0, 0);
    addChild(background, 0);

    // The doors stay shut while coins are spent.
    struct Door {
        const char* file;
        eng::Vec2 anchor;
        eng::Vec2 at;
    };
    // Each leaf is anchored at its inner edge and reaches one unit past the middle, so the two
    // overlap by 2 and leave no gap: at a width of 1080 the left one ends at 541 and the right one
    // starts at 539. The upper pair extends upward from h - 200, the lower pair downward from 200.
    for (const Door& door : {Door {"door_left.png", {1, 0}, {w / 2 + 1, h - 200}},
                             Door {"door_right.png", {0, 0}, {w / 2 - 1, h - 200}},
                             Door {"door_left.png", {1, 1}, {w / 2 + 1, 200}},
                             Door {"door_right.png", {0, 1}, {w / 2 - 1, 200}}})
        if (eng::Sprite* sprite = addSprite(this, door.file, door.at, 3)) sprite->setAnchorPoint(door.anchor);
    addSprite(this, "background_border.png", {w / 2, h / 2}, 1);

    // The open tab's button wears the plain picture and the other one the "_selected" picture.
    // ChangeCharLayer and ChangeItemLayer keep the same pairing, and the character tab is the one
    // open at the start.
    charTabButton = eng::MenuItemImage::create("btn_char_tap.png", "btn_char_tap_prs.png",
                                               [this](eng::Ref* sender) { ChangeCharLayer(sender); });
    itemTabButton = eng::MenuItemImage::create("btn_item_tap_selected.png", "btn_item_tap_prs.png",
                                               [this](eng::Ref* sender) { ChangeItemLayer(sender); });
    backButton = eng::MenuItemImage::create("btn_back.png", "btn_back_prs.png",
                                            [this](eng::Ref* sender) { backToReadyScene(sender); });
    playButton = eng::MenuItemImage::create("btn_play.png", "btn_play_prs.png",
                                            [this](eng::Ref* sender) { backToReadyScene(sender); });
    menu = eng::Menu::create();
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    struct Place {
        eng::MenuItemImage* item;
        eng::Vec2 at;
    };
    for (const Place& place :
         {Place{charTabButton, {w / 2 - 275, h - 380}}, Place{itemTabButton, {w / 2 + 275, h - 380}},
          Place{backButton, {150, h - 100}}, Place{playButton, {w / 2, 380}}}) {
        // A button that could not be made is left out and its member stays null, which is why the
        // tab handlers test the buttons before changing their pictures.
        if (!place.item) continue;
        place.item->setPosition(place.at);
        menu->addChild(place.item, static_cast<int>(menu->getChildrenCount()));
    }
    addChild(menu, 4);
}

void UpgradeScene::buildCharacterTab() {
    const float w = visibleSize.width, h = visibleSize.height;
    // The hull goes in first, because placePartPicture looks it up by kBodyTag to line the head up
    // with it.
    addSprite(charLayer, "body.png", {w / 2 - 280, h / 2 + 270}, 11, kBodyTag);
    for (int p = 0; p < kPartCount; ++p)
        if (parts[p] > 0) placePartPicture(static_cast<Part>(p));

    struct Line {
        const char* file;
        eng::Vec2 anchor;
        float dy;
    };
    // The lines end at the same x, left of the buttons, at the row heights of kPartLooks. The
    // vertical anchors 1, 0.5 and 0 hang the top line below its height, centre the middle one and
    // stand the lowest on its height.
    for (const Line& line : {Line{"upgrade_line_top.png", {1, 1}, 450}, Line{"upgrade_line_middle.png", {1, 0.5f}, 250},
                             Line{"upgrade_line_under.png", {1, 0}, 50}})
        if (eng::Sprite* sprite = addSprite(charLayer, line.file, {w / 2 - 50, h / 2 + line.dy}, 11))
            sprite->setAnchorPoint(line.anchor);

    charMenu = eng::Menu::create();
    charMenu->setAnchorPoint({0, 0});
    charMenu->setPosition(0, 0);
    for (int p = 0; p < kPartCount; ++p) {
        const Part part = static_cast<Part>(p);
        PartRow& row = partRows[p];
        const eng::Vec2 at(w / 2 + 210, h / 2 + kPartLooks[p].rowOffset);
        // part is captured by value, since the loop variable is gone by the time the button is
        // pressed.
        row.button = eng::MenuItemImage::create("btn_level_upgrade.png", "btn_level_upgrade_prs.png",
                                                [this, part](eng::Ref*) { UpgradePart(part); });
        if (row.button) {
            row.button->setPosition(at);
            charMenu->addChild(row.button, static_cast<int>(charMenu->getChildrenCount()));
        }
        // Both labels start empty; showPartRow fills them at the end of the loop body. They sit
        // above and below the button's centre to make room for each other.
        row.levelLabel = addLabel(charLayer, "", kRegularFont, 55, {0.5f, 0.5f}, eng::TextHAlignment::Center,
                                  {at.x, at.y + 40}, 10);
        row.priceLabel = addLabel(charLayer, "", kRegularFont, 70, {0.5f, 0.5f}, eng::TextHAlignment::Center,
                                  {at.x + 30, at.y - 30}, 10);
        row.priceIcon = eng::Sprite::create("icon_coin.png");
        if (row.priceIcon) {
            row.priceIcon->setScale(0.8f);
            row.priceIcon->setAnchorPoint({1, 0.5f});
            charLayer->addChild(row.priceIcon, 10);
        }
        // The arrow stands between the two levels of an upgradable part. A part not owned yet
        // shows "GET" and a finished one "MAX", so neither has one.
        if (parts[p] >= 1 && parts[p] < kPartMaxLevel && row.levelLabel)
            addSprite(charLayer, "upgrade_arrow.png", row.levelLabel->getPosition(), 11, kArrowTags[p]);
        showPartRow(part);
    }

    for (int s = 0; s < kSkillCount; ++s) {
        const SkillLook& look = kSkillLooks[s];
        eng::MenuItemImage* button =
            eng::MenuItemImage::create(look.normal, look.pressed, [this, s](eng::Ref*) { UpgradeSkill(s); });
        skillButtons[s] = button;
        if (!button) continue;
        button->setPosition(w / 2 + look.dx, look.y);
        charMenu->addChild(button, static_cast<int>(charMenu->getChildrenCount()));
        // Must give an owned skill the same look UpgradeSkill gives it right after the purchase,
        // or the button would change between visits.
        if (skills[s] == 1) {
            button->setNormalImageFile(look.pressed);
            addSprite(charLayer, "complete.png", {button->getPositionX() + 73, button->getPositionY() - 35}, 14);
        }
    }
    // The menu goes in at 4, below the labels, icons and marks at 10 and above, which are drawn
    // over the buttons.
    charLayer->addChild(charMenu, 4);
}

void UpgradeScene::buildCoinDisplay() {
    const float w = visibleSize.width, h = visibleSize.height;
    coinLabel = addLabel(this, CoinText::format(DecodeCoin(coin)), kThinFont, 70, {1, 0.5f}, eng::TextHAlignment::Right,
                         {w - 60, h - 100}, 10);
    coinIcon = eng::Sprite::create("icon_coin.png");
    if (coinIcon) {
        coinIcon->setAnchorPoint({1, 0.5f});
        addChild(coinIcon, 10);
    }
    // The icon has no position until this call, as its place depends on the width of the balance
    // text.
    UpdateCoinDisplay();
}

// The head hangs from the hull's nose, the body sits on the hull and the booster under its tail.
// A part bought here is placed the same way as when the screen is opened again, so the ship does
// not shift between visits.
void UpgradeScene::placePartPicture(Part part) {
    const std::string file = numbered(kPartLooks[part].picture, parts[part]);
    // A part already on the ship only changes its texture and keeps its position and anchor; the
    // code below runs for the first picture of a part.
    if (auto* shown = dynamic_cast<eng::Sprite*>(charLayer->getChildByTag(kPartTags[part]))) {
        shown->setTexture(file);
        return;
    }
    const float w = visibleSize.width, h = visibleSize.height;
    eng::Node* body = charLayer->getChildByTag(kBodyTag);
    const float bodyX = body ? body->getPositionX() : w / 2 - 280;
    eng::Sprite* sprite = nullptr;
    switch (part) {
    case kFront: {
        // The head is anchored at its top edge, 25 above the hull's upper edge. With h = 1920 the
        // hull's centre is at 960 + 270 = 1230; if the hull is 200 high, its edge is at 1330 and
        // the head's top at 1355.
        const float bodyTop = body ? body->getPositionY() + body->getContentSize().height / 2 : h / 2 + 270;
        sprite = addSprite(charLayer, file, {bodyX, bodyTop + 25}, 12, kPartTags[part]);
        if (sprite) sprite->setAnchorPoint({0.5f, 1});
        break;
    }
    case kMiddle: addSprite(charLayer, file, {bodyX, h / 2 + 275}, 12, kPartTags[part]); break;
    case kBack: addSprite(charLayer, file, {w / 2 - 280, h / 2 + 163}, 12, kPartTags[part]); break;
    default: break;
    }
}

// ---------------------------------------------------------------- the coin balance
//
// While the screen is open the balance is held XORed with a key drawn from the random module
// when the screen is built, so a memory scanner looking for the balance the player sees finds
// nothing to change; every test and every display decodes it first, and the save file holds the
// plain value.

int UpgradeScene::DecodeCoin(int masked) const { return static_cast<int>(static_cast<uint32_t>(masked) ^ coinKey_); }

// XOR with the same key undoes itself, so this and DecodeCoin are the same operation: with key 12,
// a balance of 5 is held as 9, and 9 XOR 12 is 5 again. The casts keep the bit work on unsigned
// values.
int UpgradeScene::MaskCoin(int plain) const { return static_cast<int>(static_cast<uint32_t>(plain) ^ coinKey_); }

std::string UpgradeScene::IntToString(int value) { return std::to_string(value); }

// A purchase reaches the save file whole or not at all: what was bought is written first, then
// the balance; when the balance cannot be written the goods are written back as they were, so
// the file never holds goods that were not paid for, nor coins spent on nothing. A purchase
// that could not be stored is undone on screen too, and the press only clicks.
bool UpgradeScene::storePurchase(int price, const std::function<void(bool bought)>& setGoods,
                                 bool (UpgradeScene::*writeGoods)()) {
    // The caller must have checked that the balance covers the price; nothing here tests it.
    const int before = DecodeCoin(coin);
    // setGoods must assign fixed values rather than add or subtract, so that calling it with false
    // brings back exactly what was there before. writeGoods then saves whatever the members hold
    // at that moment.
    setGoods(true);
    if (!(this->*writeGoods)()) {
        setGoods(false);
        ENG_LOG("UpgradeScene: the purchase could not be saved; nothing was bought");
        return false;
    }
    // With a balance of 500 and a price of 300, coin now decodes to 200, and UpdateCoinToDB writes
    // that number. If the write fails, before puts the 500 back.
    coin = MaskCoin(before - price);
    if (UpdateCoinToDB()) return true;
    coin = MaskCoin(before);
    setGoods(false);
    if (!(this->*writeGoods)()) ENG_LOG("UpgradeScene: the unpaid purchase could not be taken back from the save");
    // UpdateCoinToDB has already stored the badge keys for the lowered balance and the new level.
    // They are worked out again here, after both coin and goods have been restored, so that they
    // match the undone purchase.
    CheckLessCost();
    ENG_LOG("UpgradeScene: the balance could not be saved; nothing was bought");
    return false;
}

void UpgradeScene::UpdateCoinDisplay() {
    if (!coinLabel) return;
    coinLabel->setString(CoinText::format(DecodeCoin(coin)));
    // The text is right-aligned at a fixed x, so the icon has to move whenever its width changes,
    // and it is measured after setString. With the label at 1020 and a text 200 wide, the icon's
    // right edge lands at 810.
    if (coinIcon)
        coinIcon->setPosition(coinLabel->getPositionX() - coinLabel->getContentSize().width - 10,
                              visibleSize.height - 100);
}

// ---------------------------------------------------------------- tabs and leaving

void UpgradeScene::ChangeCharLayer(eng::Ref*) {
    // Pressing the open tab does nothing, not even a click. charTabActive must stay in step with
    // which of the two layers is visible.
    if (charTabActive) return;
    click();
    charTabActive = true;
    charLayer->setVisible(true);
    itemLayer->setVisible(false);
    if (charTabButton) charTabButton->setNormalImageFile("btn_char_tap.png");
    if (itemTabButton) itemTabButton->setNormalImageFile("btn_item_tap_selected.png");
}

void UpgradeScene::ChangeItemLayer(eng::Ref*) {
    if (!charTabActive) return;
    click();
    charTabActive = false;
    charLayer->setVisible(false);
    itemLayer->setVisible(true);
    if (charTabButton) charTabButton->setNormalImageFile("btn_char_tap_selected.png");
    if (itemTabButton) itemTabButton->setNormalImageFile("btn_item_tap.png");
}

// Both the back and the play button lead here. Nothing has to be saved on the way out, since
// storePurchase writes each purchase when it is made.
void UpgradeScene::backToReadyScene(eng::Ref*) {
    click();
    eng::Scene* title = ReadyScene::createScene();
    if (!title) {
        ENG_LOG("UpgradeScene: there is no title scene to go back to; the upgrade screen stays");
        return;
    }
    eng::Director::instance().replaceScene(title);
}

// ---------------------------------------------------------------- character purchases

void UpgradeScene::showPartRow(Part part) {
    // Brings one row in line with parts[part] and can be called again after any change of level. A
    // level at the maximum ends the row for good; a lower one shows what the next step brings and
    // costs.
    PartRow& row = partRows[part];
    if (!row.levelLabel || !row.priceLabel) return;
    const int level = parts[part];
    if (level >= kPartMaxLevel) {
        if (row.button) {
            row.button->setNormalImageFile("btn_level_upgrade_prs.png");
            row.button->setEnabled(false);
            // With the price gone, the level text moves from above the button's centre onto it.
            row.levelLabel->setPosition(row.button->getPosition());
        }
        row.levelLabel->setString("MAX");
        row.priceLabel->setVisible(false);
        if (row.priceIcon) row.priceIcon->setVisible(false);
        charLayer->removeChildByTag(kArrowTags[part]);
        return;
    }
    if (level == 0) {
        row.levelLabel->setString("GET");
    } else {
        char text[48];
        // The wide gap leaves room for the arrow, which is centred on this label: level 3 reads
        // "Lv.3", the arrow, "Lv.4".
        std::snprintf(text, sizeof text, "Lv.%d        Lv.%d", level, level + 1);
        row.levelLabel->setString(text);
    }
    // kPartPrices[level] is the price of going from level to level + 1, so entry 0 buys the part
    // itself. The return above keeps the index below kPartMaxLevel.
    row.priceLabel->setString(CoinText::format(kPartPrices[level]));
    if (row.priceIcon)
        row.priceIcon->setPosition(row.priceLabel->getPositionX() - row.priceLabel->getContentSize().width / 2 - 20,
                                   row.priceLabel->getPositionY());
}

void UpgradeScene::UpgradePart(Part part) {
    const int level = parts[part];
    // Has to come before the price is looked up, because the table is indexed by the current
    // level.
    if (level >= kPartMaxLevel) return;
    const int price = kPartPrices[level];
    if (DecodeCoin(coin) < price) {
        click();
        eng::MessageBox::show("Not Enough Coins", "Not Enough Coins");
        return;
    }
    // The lambda carries the level from before the purchase, so undoing it restores that number
    // whatever parts[part] holds by then.
    if (!storePurchase(price, [this, part, level](bool bought) { parts[part] = bought ? level + 1 : level; },
                       &UpgradeScene::UpdateCharacterToDB)) {
        click();
        return;
    }
    eng::AudioEngine::instance().playEffect("btn_upgrade.wav");
    UpdateCoinDisplay();

    placePartPicture(part);
    // The part was just bought for the first time, so its row turns from "GET" to a pair of levels
    // and needs the arrow buildCharacterTab left out.
    if (parts[part] == 1 && partRows[part].levelLabel)
        addSprite(charLayer, "upgrade_arrow.png", partRows[part].levelLabel->getPosition(), 11, kArrowTags[part]);
    // Runs after the arrow is added, because at the maximum level it is this call that removes it.
    showPartRow(part);
}

void UpgradeScene::UpgradeSkill(int skill) {
    // An owned skill costs nothing and makes no sound when pressed again; skills have no further
    // levels.
    if (skills[skill] == 1) return;
    if (DecodeCoin(coin) < kSkillPrice) {
        click();
        eng::MessageBox::show("Not enough Coins", "Not enough Coins");
        return;
    }
    if (!storePurchase(kSkillPrice, [this, skill](bool bought) { skills[skill] = bought ? 1 : 0; },
                       &UpgradeScene::UpdateCharacterToDB)) {
        click();
        return;
    }
    eng::AudioEngine::instance().playEffect("shop_enter.wav");
    UpdateCoinDisplay();
    // The button stays pressable, but an owned skill ignores it.
    if (eng::MenuItemImage* button = skillButtons[skill]) {
        button->setNormalImageFile(kSkillLooks[skill].pressed);
        addSprite(charLayer, "complete.png", {button->getPositionX() + 73, button->getPositionY() - 35}, 14);
    }
}

// ---------------------------------------------------------------- the item list

int UpgradeScene::UnlockStage(int kind) {
    // Kinds count from 1, unlike the index into items. An unknown kind yields 0, the value of a
    // row that is never locked.
    if (kind < 1 || kind > kItemKinds) return 0;
    return kItemRows[kind - 1].unlockStage;
}

std::string UpgradeScene::ItemText(int kind, int level) {
    if (kind < 1 || kind > kItemKinds) return {};
    const ItemRow& row = kItemRows[kind - 1];
    // The seconds are worked out in double and shown as the single-precision value battle uses.
    const double seconds = static_cast<float>(level * row.step);
    char text[96];
    // Kind 7 at level 3 takes the StepB case: 3 * 0.2 gives 0.6 seconds and 3 * 3 gives 9, so the
    // row reads "Time + 0.6sec" and "Power + 9%". text has no initial value, so a new ItemValues
    // entry needs a case of its own.
    switch (row.values) {
    case ItemValues::A: std::snprintf(text, sizeof text, row.format, row.a * level); break;
    case ItemValues::AB: std::snprintf(text, sizeof text, row.format, row.a * level, row.b * level); break;
    case ItemValues::StepB: std::snprintf(text, sizeof text, row.format, seconds, row.b * level); break;
    case ItemValues::Step: std::snprintf(text, sizeof text, row.format, seconds); break;
    }
    return text;
}

// Buttons and description labels both use the plain kind as their tag; they don't clash because
// the buttons are children of itemMenu and the labels of container. Prices and icons share
// container with the labels, so their offsets must keep the tag ranges apart.
eng::MenuItemImage* UpgradeScene::itemButton(int kind) const {
    return itemMenu ? dynamic_cast<eng::MenuItemImage*>(itemMenu->getChildByTag(kind)) : nullptr;
}
eng::Label* UpgradeScene::itemLabel(int kind) const {
    return container ? dynamic_cast<eng::Label*>(container->getChildByTag(kind)) : nullptr;
}
eng::Label* UpgradeScene::itemPriceLabel(int kind) const {
    return container ? dynamic_cast<eng::Label*>(container->getChildByTag(kind + kPriceTagOffset)) : nullptr;
}
eng::Sprite* UpgradeScene::itemCoinIcon(int kind) const {
    return container ? dynamic_cast<eng::Sprite*>(container->getChildByTag(kind + kCoinTagOffset)) : nullptr;
}

void UpgradeScene::buildItemTab() {
    const float w = std::trunc(visibleSize.width);
    container = eng::LayerColor::create({255, 255, 255, 0}, w, kListHeight);
    container->setPosition(0, 0);
    // The window is 1200 high and starts at 500, while the container behind it is kListHeight high
    // and slides through it.
    scrollView = eng::ScrollView::create({w, 1200}, container);
    scrollView->setBounceable(false);
    scrollView->setDirection(eng::ScrollView::Direction::Vertical);
    scrollView->setPosition(0, 500);
    itemLayer->addChild(scrollView);
    scrollView->setContentOffset({0, -kListHeight}, false);  // held in range: the top of the list

    itemMenu = ScrollMenu::create();
    itemMenu->setAnchorPoint({0, 0});
    itemMenu->setPosition(0, 0);
    container->addChild(itemMenu, 4);

    if (eng::MenuItemImage* shopButton = eng::MenuItemImage::create(
            "btn_shop.png", "btn_shop_prs.png", [this](eng::Ref* sender) { GetShop(sender); })) {
        shopButton->setPosition(visibleSize.width / 2, kListHeight - 150);
        // Both pictures are replaced, so a press on the opened shop shows no change. GetShop does
        // the same after the purchase.
        if (shop == 1) {
            shopButton->setNormalImageFile("btn_shop_opened.png");
            shopButton->setSelectedImageFile("btn_shop_opened.png");
        }
        itemMenu->addChild(shopButton, static_cast<int>(itemMenu->getChildrenCount()), kShopTag);
    }

    for (int n = 1; n <= kItemKinds; ++n) {
        // Rows run down from the container's top, 220 apart: row 1 at kListHeight - 400, row 3 at
        // kListHeight - 840. kListHeight has to grow with kItemKinds to keep the last row inside.
        const float y = kListHeight - 400 - 220 * (n - 1);
        eng::MenuItemImage* button =
            eng::MenuItemImage::create("btn_item_upgrade.png", "btn_item_upgrade_prs.png",
                                       [this, n](eng::Ref* sender) { ItemUpgrade(sender, n - 1); });
        if (button) {
            button->setPosition(visibleSize.width / 2, y);
            itemMenu->addChild(button, static_cast<int>(itemMenu->getChildrenCount()), n);
        }
        addSprite(container, numbered("icon_%d.png", n), {250, y}, 100);
        // This text and the price's "0" are placeholders: a locked row gets its lock texts further
        // down, an open one its values from SetItemLabel.
        eng::Label* text =
            addLabel(container, "VORNIC", kRegularFont, 55, {0, 0.5f}, eng::TextHAlignment::Left, {330, y}, 100, n);
        eng::Label* price = addLabel(container, "0", kRegularFont, 70, {1, 0.5f}, eng::TextHAlignment::Right, {1020, y},
                                     100, n + kPriceTagOffset);
        eng::Sprite* icon = eng::Sprite::create("icon_coin.png");
        if (icon) {
            icon->setAnchorPoint({1, 0.5f});
            icon->setPosition((price ? price->getPositionX() - price->getContentSize().width : 1020) - 10, y);
            container->addChild(icon, 11, n + kCoinTagOffset);
        }
        if (top_stage < UnlockStage(n)) {
            if (text) text->setString("Not available");
            if (button) {
                button->setNormalImageFile("btn_item_upgrade_prs.png");
                // The disabled state is also the mark of a locked row: SetItemLabel reads it to
                // leave "Not available" and the stage number alone.
                button->setEnabled(false);
            }
            if (price) price->setString("Stage " + std::to_string(UnlockStage(n)));
            if (icon) icon->setVisible(false);
        }
    }
}

void UpgradeScene::SetItemLabel() {
    for (int n = 1; n <= kItemKinds; ++n) {
        eng::MenuItemImage* button = itemButton(n);
        if (button && !button->isEnabled()) continue;  // a locked row keeps its lock texts
        const int level = items[n - 1];
        ENG_LOG("item_%d : %d", n, level);
        if (eng::Label* text = itemLabel(n)) text->setString(ItemText(n, level));
        eng::Label* price = itemPriceLabel(n);
        eng::Sprite* icon = itemCoinIcon(n);
        // A finished row takes the pressed picture but stays enabled, since a disabled button
        // would be read as locked; ItemUpgrade ignores its presses.
        if (level >= kItemMaxLevel) {
            if (price) price->setString("MAX");
            if (icon) icon->setVisible(false);
            if (button) button->setNormalImageFile("btn_item_upgrade_prs.png");
            continue;
        }
        if (price) {
            // The same formula as in ItemUpgrade, and the two must agree or the row would show a
            // price other than the one charged. Level 0 costs one kItemPriceStep, level 3 costs
            // four.
            price->setString(CoinText::format((level + 1) * kItemPriceStep));
            if (icon) icon->setPositionX(price->getPositionX() - price->getContentSize().width - 10);
        }
    }
}

void UpgradeScene::ItemUpgrade(eng::Ref*, int index) {
    ENG_LOG("%d", index);
    // index counts from 0, one less than the kind in the tags; the button's lambda has already
    // subtracted the 1.
    if (index < 0 || index >= kItemKinds) return;
    const int level = items[index];
    if (level >= kItemMaxLevel) return;
    const int price = (level + 1) * kItemPriceStep;
    if (DecodeCoin(coin) < price) {
        click();
        eng::MessageBox::show("Not enough Coins", "Not enough Coins");
        return;
    }
    if (!storePurchase(price, [this, index, level](bool bought) { items[index] = bought ? level + 1 : level; },
                       &UpgradeScene::UpdateUpgradeToDB)) {
        click();
        return;
    }
    eng::AudioEngine::instance().playEffect("shop_enter.wav");
    UpdateCoinDisplay();
    // The whole list is refreshed, not just the row that was bought, so one method decides how a
    // row looks.
    SetItemLabel();
}

void UpgradeScene::GetShop(eng::Ref*) {
    if (shop == 1) return;
    if (DecodeCoin(coin) < kShopPrice) {
        click();
        eng::MessageBox::show("Not enough Coins", "Not enough Coins");
        return;
    }
    // The shop flag is stored in the same record as the item levels, so UpdateUpgradeToDB writes
    // it along with all of them.
    if (!storePurchase(kShopPrice, [this](bool bought) { shop = bought ? 1 : 0; }, &UpgradeScene::UpdateUpgradeToDB)) {
        click();
        return;
    }
    eng::AudioEngine::instance().playEffect("shop_enter.wav");
    UpdateCoinDisplay();
    if (auto* button = itemMenu ? dynamic_cast<eng::MenuItemImage*>(itemMenu->getChildByTag(kShopTag)) : nullptr) {
        button->setNormalImageFile("btn_shop_opened.png");
        button->setSelectedImageFile("btn_shop_opened.png");
    }
}

// ---------------------------------------------------------------- the save file and the stored keys

void UpgradeScene::GetInfoFromDB() {
    // The read needs a plain int to fill, so the balance passes through a local variable and is
    // masked again at once; coin itself must never hold the plain value.
    int plain = DecodeCoin(coin);
    SaveDatabase::read(SaveStatements::kSelectUpgradeSceneInfo, plain, top_stage, effect_sound);
    coin = MaskCoin(plain);
}

void UpgradeScene::GetCharacterFromDB() {
    int id = 0;
    // The variables are filled in the order the statement lists its columns, so this list and the
    // statement have to change together. id only takes up its column and is not used.
    SaveDatabase::read(SaveStatements::kSelectCharacter, id, parts[kFront], parts[kMiddle], parts[kBack], skills[0],
                       skills[1], skills[2], skills[3]);
    // A level out of range in the file would name a picture or a price that does not exist.
    for (int& level : parts) level = std::clamp(level, 0, kPartMaxLevel);
    // Only a stored 1 counts as owned; any other number becomes 0, so later tests can compare with
    // 1.
    for (int& owned : skills) owned = owned == 1 ? 1 : 0;
}

void UpgradeScene::GetUpgradeFromDB() {
    int id = 0;
    auto& i = items;
    SaveDatabase::read(SaveStatements::kSelectUpgrades, id, shop, i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], i[8],
                       i[9], i[10], i[11], i[12], i[13], i[14], i[15], i[16], i[17], i[18]);
    // Keeps each level within the range that prices, texts and the maximum test expect. Only the
    // members change here; the clamped values reach the file with the next purchase that writes
    // this record.
    for (int& level : items) level = std::clamp(level, 0, kItemMaxLevel);
}

bool UpgradeScene::UpdateCharacterToDB() {
    // Parts and skills are written together, so buying one stores the current value of all the
    // others as well; the members must therefore have been read from the save first.
    return SaveDatabase::write(SaveStatements::kUpdateCharacter, parts[kFront], parts[kMiddle], parts[kBack], skills[0],
                        skills[1], skills[2], skills[3]);
}

bool UpgradeScene::UpdateUpgradeToDB() {
    const auto& i = items;
    return SaveDatabase::write(SaveStatements::kUpdateUpgrade, shop, i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7],
                               i[8], i[9], i[10], i[11], i[12], i[13], i[14], i[15], i[16], i[17], i[18]);
}

bool UpgradeScene::UpdateCoinToDB() {
    // The badge keys are refreshed before the balance is written and whether or not that write
    // succeeds, which is why storePurchase calls CheckLessCost again when it fails.
    CheckLessCost();
    return SaveDatabase::write(SaveStatements::kUpdateCoin, DecodeCoin(coin));
}

// Locked kinds count too: the badge promises the cheapest upgrade anywhere in the list.
void UpgradeScene::CheckLessCost() {
    // The cheapest next step belongs to the lowest level, as the price rises with it: if the
    // lowest level is 1, less is 2 * kItemPriceStep, and the flag is 1 once the balance reaches
    // that sum.
    const int lowest = std::min(kItemMaxLevel, *std::min_element(items.begin(), items.end()));
    const int less = (lowest + 1) * kItemPriceStep;
    StoredKeys::write(StoredKeys::kLessCost, less);
    StoredKeys::write(StoredKeys::kEnableUpgrade, DecodeCoin(coin) >= less ? 1 : 0);
}
