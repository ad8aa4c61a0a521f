#pragma once

// Straight into the battle of a chosen stage, without the splash and the title screen: the
// `zelbrin --stage N` entry for developers and headless runs.
//
// The save is prepared as the boot prepares it (tables and default rows where missing, the
// title screen's first-entry mark), then N becomes the stage the battle plays. When N lies
// beyond the best stage reached, the best stage is raised to N as well: the developer asked to
// be there, and the title screen afterwards must offer the stage just played (it lets the
// player choose stages 1 to the best one only). The sign-in, the promotion client and the
// preloads of the boot are left out; the battle loads what it shows by itself.
class DirectStart {
public:
    static constexpr int kFirstStage = 1;

    // false, logged and nothing run, for a stage below the first; true once the battle runs
    // (a save that cannot be written is logged and the battle plays what the save says)
    static bool launch(int stage);

private:
    static void storeStage(int stage);
};
