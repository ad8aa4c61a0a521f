#pragma once

// Where the run of the stage stands: its clock, the streak of deaths, what this fight counts,
// and the flags of the run. The battle's own operations change it (the start, the clock, the
// doors, the pause menu, the shop, the end of the run); besides them only these write it: the
// item drops count the items and ring the coins, the equipment's stealth and shields set
// stealth and immortality, the boss fight marks the kills, the shop freezes the ship and skips
// the clock, and the pause menu its own pages. The autopilot, the soak watch and the battle
// digest read it.
struct StageRun {
    // the run of the stage
    int timeLeft = 0;            // seconds still on the clock
    int gameOverCount = 0;       // deaths in a row without a cleared stage
    bool newBossRecord = false;  // this fight beat a boss for the first time: every kill pays
    int itemCount = 0;           // counted items still on the field
    int itemInfoCount = 0;       // item info pop-ups shown in this battle

    // run flags
    bool notStarted = true;         // the intro is still running: touches are ignored
    bool isOver = false;            // the battle is finished: weapons and emitters stop
    bool isPaused = false;          // the pause menu is open
    bool topDoorOpen = false;       // the exit is open
    bool isExiting = false;         // the ship went through the door
    bool isStealth = false;         // the ship cannot be seen, hit or followed
    bool bossKilled = false;        // no boss is left
    bool isImmortal = false;        // the ship cannot die
    bool shipFrozen = false;        // the ship does not move (the shop is open)
    bool avoidCooling = false;      // a near miss was just cheered
    bool coinSoundCooling = false;  // a coin just rang
    bool shopVisited = false;       // the shop has opened in this stage; it opens once
    bool isTutorialOpen = false;    // the how-to page is open in the pause menu
    bool isCreditOpen = false;      // the credit page is open in the pause menu
    bool isShopHelpOpen = false;    // the shop's help page is open
};
