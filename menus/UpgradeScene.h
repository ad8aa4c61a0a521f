#pragma once

#include "arsenal/ItemKind.h"
#include "engine/Layer.h"
#include "engine/Size.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class Label;
class LayerColor;
class Menu;
class MenuItemImage;
class Ref;
class Scene;
class ScrollView;
class Sprite;
}  // namespace eng
class ScrollMenu;

// The upgrade screen, where coins are spent between runs. The character tab fits the ship's
// three parts (five levels each) and buys its four skills; the item tab raises the 19 battle
// items one level at a time and opens the in-battle shop. Every purchase reaches the save file
// at once, so leaving the screen at any moment loses nothing; the next battle reads it.
class UpgradeScene : public eng::Layer {
public:
    // the ship panel and the part rows
    enum Part { kFront, kMiddle, kBack, kPartCount };
    static constexpr int kBodyTag = 1;                            // the hull, always shown
    static constexpr std::array<int, kPartCount> kPartTags = {2, 3, 4};        // head, body, booster pictures
    static constexpr std::array<int, kPartCount> kArrowTags = {101, 102, 103}; // "from → to" arrow of a row
    static constexpr int kPartMaxLevel = 5;
    // what a part's next level costs, by the level it has now
    static constexpr std::array<int, kPartMaxLevel> kPartPrices = {5000, 10000, 50000, 100000, 200000};
    static constexpr int kSkillCount = 4;
    static constexpr int kSkillPrice = 100000;  // each skill, bought once

    // the item list
    static constexpr int kItemKinds = ItemKind::kCount;
    static constexpr int kItemMaxLevel = 20;
    static constexpr int kItemPriceStep = 5000;   // the next level of an item at level L costs (L + 1) × this
    static constexpr int kShopPrice = 100000;     // the in-battle shop, bought once
    static constexpr int kShopTag = 777;          // the shop button in the item menu
    static constexpr int kPriceTagOffset = 100;   // a row's price label is tagged kind + this
    static constexpr int kCoinTagOffset = 200;    // and its coin icon kind + this
    static constexpr float kListHeight = 4500;    // the scrolled list, shop on top

    // One row of the character tab.
    struct PartRow {
        eng::MenuItemImage* button = nullptr;  // buys the next level
        eng::Label* levelLabel = nullptr;      // "GET", "Lv.1        Lv.2" or "MAX"
        eng::Label* priceLabel = nullptr;      // price of the next level
        eng::Sprite* priceIcon = nullptr;      // coin left of the price
    };

    eng::Size visibleSize;                    // the screen, taken when the scene is built
    std::array<int, kPartCount> parts {};     // front, middle, back levels 0…5; 0 = not fitted
    std::array<int, kSkillCount> skills {};   // skill_1 … skill_4, 1 once owned
    int coin = 0;                             // the balance, masked: see MaskCoin
    int top_stage = 1;                        // best stage reached; unlocks item rows
    int shop = 0;                             // 1 once the in-battle shop is owned
    std::array<int, kItemKinds> items {};     // item_1 … item_19 levels 0…20, kind k at [k − 1]
    int effect_sound = 0;                     // 1 when sound effects are switched off
    bool charTabActive = true;                // the character tab is the one shown

    eng::Layer* charLayer = nullptr;          // the character tab's page
    eng::Layer* itemLayer = nullptr;          // the item tab's page
    eng::Label* coinLabel = nullptr;          // the balance at the top right
    eng::Sprite* coinIcon = nullptr;          // the coin just left of it
    eng::MenuItemImage* charTabButton = nullptr;
    eng::MenuItemImage* itemTabButton = nullptr;
    eng::MenuItemImage* backButton = nullptr;  // both go back to the title scene
    eng::MenuItemImage* playButton = nullptr;
    std::array<PartRow, kPartCount> partRows {};
    std::array<eng::MenuItemImage*, kSkillCount> skillButtons {};
    eng::Menu* menu = nullptr;                // tabs, back and play
    eng::Menu* charMenu = nullptr;            // part and skill buttons
    eng::ScrollView* scrollView = nullptr;    // the window onto the item list
    eng::LayerColor* container = nullptr;     // the item list itself
    ScrollMenu* itemMenu = nullptr;           // shop and row buttons, which let drags scroll

    // building
    static eng::Scene* createScene();  // a scene holding one upgrade layer
    static UpgradeScene* create();
    bool init() override;

    // the coin balance
    int DecodeCoin(int masked) const;
    int MaskCoin(int plain) const;
    static std::string IntToString(int value);

    // tabs and leaving
    void ChangeCharLayer(eng::Ref* sender);
    void ChangeItemLayer(eng::Ref* sender);
    void backToReadyScene(eng::Ref* sender);

    // character purchases
    void UpgradeFront(eng::Ref*) { UpgradePart(kFront); }
    void UpgradeMiddle(eng::Ref*) { UpgradePart(kMiddle); }
    void UpgradeBack(eng::Ref*) { UpgradePart(kBack); }
    void UpgradeSkill1(eng::Ref*) { UpgradeSkill(0); }
    void UpgradeSkill2(eng::Ref*) { UpgradeSkill(1); }
    void UpgradeSkill3(eng::Ref*) { UpgradeSkill(2); }
    void UpgradeSkill4(eng::Ref*) { UpgradeSkill(3); }

    // item purchases
    void ItemUpgrade(eng::Ref* sender, int index);  // row button of kind index + 1
    void GetShop(eng::Ref* sender);
    void SetItemLabel();
    static std::string ItemText(int kind, int level);  // the bonus a kind's level gives, as its row reads
    static int UnlockStage(int kind);                  // best stage that opens a row; 0 for always open
    eng::MenuItemImage* itemButton(int kind) const;
    eng::Label* itemLabel(int kind) const;
    eng::Label* itemPriceLabel(int kind) const;
    eng::Sprite* itemCoinIcon(int kind) const;

    // the save file and the stored keys
    void GetInfoFromDB();
    void GetCharacterFromDB();
    void GetUpgradeFromDB();
    // writers: true when stored
    bool UpdateCharacterToDB();
    bool UpdateUpgradeToDB();
    bool UpdateCoinToDB();  // refreshes the cheapest-upgrade keys first
    void CheckLessCost();

private:
    void buildFrame();
    void buildCharacterTab();
    void buildItemTab();
    void buildCoinDisplay();
    void UpdateCoinDisplay();
    void UpgradePart(Part part);
    void UpgradeSkill(int skill);
    void showPartRow(Part part);   // labels, price and arrow for the part's level now
    void placePartPicture(Part part);
    bool storePurchase(int price, const std::function<void(bool bought)>& setGoods, bool (UpgradeScene::*writeGoods)());

    uint32_t coinKey_ = 0;  // this scene's mask for the balance
};
