#pragma once

#include "engine/Size.h"

struct SaveRecord;
struct StageRun;
namespace eng {
class Node;
class Ref;
}  // namespace eng

// The pause menu over the frozen battle: play, home, the music and sound switches, and two
// pages (how-to and credit). While a page is open only the page's close button works. The
// battle's operations of the same names hand over to these. It changes the run's pause and page
// flags and the sound settings of the record, which it saves itself.
class PauseLayer {
public:
    static constexpr int kHowToPageTag = 11;  // children of the pause layer
    static constexpr int kCreditPageTag = 12;

    // what the pause menu reaches of the battle
    struct View {
        StageRun& run;          // the pause and the open pages
        SaveRecord& record;     // the sound settings
        eng::Node& layer;       // the battle, which the menu is a child of
        eng::Size visibleSize;  // the field the menu covers
    };

    // the menu
    static void PauseGame(const View& battle);
    // A player coming back from another app finds the battle paused, not under live bullets;
    // nothing happens when it is paused already, the stage is over or the shop is open.
    static void PauseOnReturn(const View& battle);
    // The back key: opens the pause menu, closes an open page, or plays on as the play button does.
    static void onBackKey(const View& battle);
    static void ResumeGame(const View& battle);
    static void ResetGame(const View& battle);

    // the switches; the sender is the switch, whose index 0 is on and 1 off
    static void onoffBGSound(const View& battle, eng::Ref* sender);
    static void onoffEffectSound(const View& battle, eng::Ref* sender);

    // The sound settings into the save file, once the record was read.
    static void saveSound(const SaveRecord& record);

    // the pages
    static void ShowCredit(const View& battle);
    static void HideCredit(const View& battle);
    static void ShowTutorial(const View& battle);
    static void HideTutorial(const View& battle);

private:
    static bool pageOpen(const View& battle);
    static void open(const View& battle, bool pressed);  // `pressed`: a button or key did it, with its click
    static void showPage(const View& battle, const char* picture, int tag, void (*hide)(const View&));
};
