#pragma once

#include <vector>

// What the stage number made of this battle when it was set up: its length, how hard it fires
// and how often, and on a boss stage which boss it is and what the fight draws from. Chosen
// as the stage is set up (SetStage, SetBoss) and started, and only read afterwards.
struct StageSetUp {
    int stageDuration = 0;       // seconds on the clock at the start
    bool isBossStage = false;    // every fifth stage is a boss fight
    bool alwaysShootOn = false;  // the roaming homing emitter joins the fight at the start
    int stageTier = 0;           // nowStage / 20: how hard the patterns are
    int stageInRound = 0;        // nowStage % 20: which pattern set the stage uses
    float itemInterval = 0.0f;     // seconds between item drops; 0 until the stage set-up chose it
    float patternInterval = 0.0f;  // seconds between patterns; 0 until the stage set-up chose it
    int bossNumber = 0;          // which boss this fight is against
    int patternSet = 0;          // the first pattern of an ordinary stage's choice
    std::vector<int> bossItemKinds;  // the boss fight's item kinds, picked from at random
    int maxBossItems = 0;        // items a boss fight keeps on the field at most
    std::vector<int> bossPatterns;   // the boss fight's patterns, picked from at random
};
