#pragma once

namespace eng {
class Ref;
}
class GameScene;

// The pause menu over the frozen battle: play, home, the music and sound switches, and two
// pages (how-to and credit). While a page is open only the page's close button works. The
// battle's operations of the same names hand over to these.
class PauseLayer {
public:
    static constexpr int kHowToPageTag = 11;  // children of the pause layer
    static constexpr int kCreditPageTag = 12;

    // the menu
    static void PauseGame(GameScene& battle);
    // A player coming back from another app finds the battle paused, not under live bullets;
    // nothing happens when it is paused already, the stage is over or the shop is open.
    static void PauseOnReturn(GameScene& battle);
    // The back key: opens the pause menu, closes an open page, or plays on as the play button does.
    static void onBackKey(GameScene& battle);
    static void ResumeGame(GameScene& battle);
    static void ResetGame(GameScene& battle);

    // the switches; the sender is the switch, whose index 0 is on and 1 off
    static void onoffBGSound(GameScene& battle, eng::Ref* sender);
    static void onoffEffectSound(GameScene& battle, eng::Ref* sender);

    // the pages
    static void ShowCredit(GameScene& battle);
    static void HideCredit(GameScene& battle);
    static void ShowTutorial(GameScene& battle);
    static void HideTutorial(GameScene& battle);

private:
    static bool pageOpen(const GameScene& battle);
    static void open(GameScene& battle, bool pressed);  // `pressed`: a button or key did it, with its click
    static void showPage(GameScene& battle, const char* picture, int tag, void (*hide)(GameScene&));
};
