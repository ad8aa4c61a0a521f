#pragma once

#include "arsenal/ItemKind.h"
#include "engine/Log.h"

#include <array>

// The player's progress as a battle holds it: read from the save file when the battle is built,
// changed by what happens in it, and written back at its ends. Until it was read, none of it is
// written (the placeholders would overwrite the player's progress).
struct SaveRecord {
    int nowStage = 0;         // the stage this battle plays
    int topStage = 0;         // the highest stage reached
    int coin = 0;             // the coin balance
    int gainedCoin = 0;       // coins gained since the last game over
    int bgSoundOff = 0;       // 1 = music off
    int effectSoundOff = 0;   // 1 = sound effects off
    int bossRecord = 0;       // the highest boss number beaten
    int bonus = 0;            // 1 once the game-over layer's hidden bonus was paid
    int shopLevel = 0;        // 1 = the in-battle shop is owned
    std::array<int, ItemKind::kCount + 1> itemLevel{};  // upgrade level of item kind k at [k]; [0] unused
    bool recordRead = false;  // the record above came from the save file; until then none of it is saved

    // The record was read, so writing it keeps the player's progress; otherwise a log line says
    // why nothing is saved.
    bool writable() const {
        if (!recordRead) ENG_LOG("GameScene: not saved, the player record was never read");
        return recordRead;
    }
};
