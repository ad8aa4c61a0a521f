#pragma once

class GameScene;

// The shop in the battle, for a player who bought it: 5 s into a stage a shop pickup appears at
// the top right; flying the ship onto it freezes the battle and opens the shop's panel, whose
// four buttons buy a bundle of six items, mines, a storm or a skip to the open door. It closes
// with its close button or a purchase, with an EMP blast where the pickup stood, and the ship
// stays safe a moment longer. One visit per stage. The battle's operations of the same names
// hand over to these.
class ShopLayer {
public:
    static constexpr int kPanelTag = 1000;
    static constexpr int kShadeTag = 1001;
    static constexpr int kHelpPageTag = 5000;
    static constexpr int kDoorSkipPrice = 10000;

    // Every picture the shop shows, decoded while a battle that owns the shop loads: opened
    // mid-fight, it would otherwise decode a dozen large pictures in one frame.
    static void preloadPictures();
    static void SetShop(GameScene& battle);
    static void OpenShop(GameScene& battle);
    static void CloseShop(GameScene& battle);
    static void ShowShopHelp(GameScene& battle);
    static void HideShopHelp(GameScene& battle);
    static void DoOpendoor(GameScene& battle);
};
