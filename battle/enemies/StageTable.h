#pragma once

// What a stage number makes of a battle before the boss fight, if any, overrides it. Each run of
// twenty stages has sixteen ordinary stages, each with a pattern set of its own, and four boss
// stages; each further run (tier) fires wider choices of patterns faster and drops items more
// often.
class StageTable {
public:
    static constexpr int kNoPatternSet = -1;  // a boss stage: the boss's list takes the place of a set
    static constexpr int kStagesPerTier = 20;

    // The set-up of one stage.
    struct SetUp {
        int tier = 0;                 // stage / 20
        int inRound = 0;              // stage % 20
        float itemInterval = 0.0f;    // seconds between item drops
        float patternInterval = 0.0f; // seconds between patterns
        int maxBossItems = 0;         // items a boss fight keeps on the field at most
        int patternSet = kNoPatternSet;  // the first pattern of the stage's choice; none on a boss stage
        bool bossStage = false;       // every fifth stage is a boss fight
    };

    static SetUp forStage(int stage);
    // The pattern set of each place in a run of twenty; kNoPatternSet at the boss stages.
    static int patternSetOf(int inRound);
};
