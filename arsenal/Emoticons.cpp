/*
 * Shows ids as pop-ups of one reusable bubble: the id selects a row in a fixed table, and the row
 * supplies the picture and the timing of a grow, hold and shrink sequence. The table never
 * changes; what a call alters is the remembered id and the bubble node, both held by BattleNodes.
 */
#include "arsenal/Emoticons.h"

#include "battle/BattleNodes.h"
#include "engine/DelayTime.h"
#include "engine/Ease.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"

namespace {

// Item faces pop up a little slower than the dialogue, which has more to say in its 1.2 s steps.
constexpr float kFaceGrow = 0.3f, kFaceHold = 0.5f;
// The growth time counts twice, up and down: a line takes 0.2 + 0.4 + 0.2 = 0.8 s, a face 0.3 +
// 0.5 + 0.3 = 1.1 s, both shorter than a 1.2 s dialogue step.
constexpr float kLineGrow = 0.2f, kLineHold = 0.4f;

constexpr Emoticons::Row kRows[] = {
    {1, "emoji_item_1.png", kFaceGrow, kFaceHold},
    {2, "emoji_item_2.png", kFaceGrow, kFaceHold},
    {3, "emoji_item_3.png", kFaceGrow, kFaceHold},
    {4, "emoji_item_4_1.png", kFaceGrow, kFaceHold},
    {5, "emoji_item_5.png", kFaceGrow, kFaceHold},
    {6, "emoji_item_6.png", kFaceGrow, kFaceHold},
    {7, "emoji_item_7.png", kFaceGrow, kFaceHold},
    {8, "emoji_item_8.png", kFaceGrow, kFaceHold},
    {9, "emoji_item_9.png", kFaceGrow, kFaceHold},
    {10, "emoji_item_10.png", kFaceGrow, kFaceHold},
    {11, "emoji_item_11.png", kFaceGrow, kFaceHold},
    {12, "emoji_item_12.png", kFaceGrow, kFaceHold},
    {13, "emoji_item_13.png", kFaceGrow, kFaceHold},
    {14, "emoji_item_14.png", kFaceGrow, kFaceHold},
    {15, "help_0.png", kFaceGrow, kFaceHold},           // "help!" — also a boss calling an assistant
    {99, "emoji_woops.png", kLineGrow, kLineHold},      // a near miss
    {100, "emoji_item_4_2.png", kFaceGrow, kFaceHold},  // the charged big missile leaves
    {900, "help_2.png", kLineGrow, kLineHold},
    {901, "help_4_1.png", kLineGrow, kLineHold},        // Alpha is coming
    {902, "help_4_2.png", kLineGrow, kLineHold},        // Bravo is coming
    {903, "help_4_3.png", kLineGrow, kLineHold},        // Zelbrin is coming
    {1000, "help_1.png", kLineGrow, kLineHold},
    {1001, "help_3.png", kLineGrow, kLineHold},
    {1002, "help_5.png", kLineGrow, kLineHold},
};

}  // namespace

// Scans from the top, so ids may have gaps, but a repeated id would yield its first row. The
// pointer leads into the static table and must not be freed.
const Emoticons::Row* Emoticons::find(int id) {
    for (const Row& row : kRows)
        if (row.id == id) return &row;
    return nullptr;
}

void Emoticons::showImoticon(BattleNodes& nodes, int id) {
    // Stored before the early returns, so the id changes even when there is no bubble or no row.
    nodes.imoticonId = id;
    if (!nodes.imoticon) return;
    // Id 903 anchors the left edge and 1000 the right, so the bubble extends to opposite sides of
    // the same position.
    nodes.imoticon->setAnchorPoint({id >= kLeftSideFrom ? 1.0f : 0.0f, 0});
    const Row* row = find(id);
    if (!row) return;
    nodes.imoticon->setTexture(row->picture);
    // Ending at scale 0 hides the bubble without removing it, leaving the node ready for the next
    // id.
    nodes.imoticon->runAction(
        eng::Sequence::create(eng::Ease::backOut(eng::ScaleTo::create(row->growSeconds, kBubbleScale)),
                              eng::DelayTime::create(row->holdSeconds),
                              eng::Ease::backIn(eng::ScaleTo::create(row->growSeconds, 0))));
}
