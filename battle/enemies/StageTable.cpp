#include "battle/enemies/StageTable.h"

#include "engine/Log.h"

namespace {

constexpr int B = StageTable::kNoPatternSet;

// By place in the run of twenty: stages 1 … 4 play sets 0 … 3, 6 … 9 sets 4 … 7, 11 … 14 sets
// 8 … 11 and 16 … 19 sets 12 … 15; stages 0, 5, 10 and 15 of a run are boss fights.
constexpr int kPatternSetByRound[StageTable::kStagesPerTier] = {
    B, 0,  1,  2,  3,   //  0 …  4
    B, 4,  5,  6,  7,   //  5 …  9
    B, 8,  9,  10, 11,  // 10 … 14
    B, 12, 13, 14, 15,  // 15 … 19
};

constexpr float kItemSeconds = 5.0f, kFewestItemSeconds = 3.0f;
constexpr double kItemStepPerTier = 0.3;
constexpr float kPatternSeconds = 7.0f, kFewestPatternSeconds = 2.0f;
constexpr double kPatternStepPerTier = 0.5;

// The step per tier is multiplied in double precision and rounded to single before it is taken
// off, so tier 1 gives 4.7 s and 6.5 s exactly as written.
float shortened(float start, double perTier, int tier, float floor) {
    const float cut = static_cast<float>(tier * perTier);
    const float seconds = start - cut;
    return seconds < floor ? floor : seconds;
}

}  // namespace

int StageTable::patternSetOf(int inRound) {
    const int place = ((inRound % kStagesPerTier) + kStagesPerTier) % kStagesPerTier;
    return kPatternSetByRound[place];
}

StageTable::SetUp StageTable::forStage(int stage) {
    if (stage < 1) ENG_LOG("StageTable: stage %d is before the first; it is set up as it stands", stage);
    SetUp s;
    s.tier = stage / kStagesPerTier;
    s.inRound = stage % kStagesPerTier;
    s.itemInterval = shortened(kItemSeconds, kItemStepPerTier, s.tier, kFewestItemSeconds);
    s.patternInterval = shortened(kPatternSeconds, kPatternStepPerTier, s.tier, kFewestPatternSeconds);
    s.maxBossItems = stage / 40 + 4;
    s.patternSet = patternSetOf(s.inRound);
    s.bossStage = s.patternSet == kNoPatternSet;
    return s;
}
