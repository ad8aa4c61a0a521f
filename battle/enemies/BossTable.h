#pragma once

#include "engine/Vec2.h"

#include <vector>

// The fifty-one boss fights, and the one every boss after the 51st repeats: which bosses stand
// where, how they move and how tough they are, how often items and patterns come, which items
// and patterns the fight draws from, and the set piece that opens some fights. Boss n is met on
// stage 5 n.
class BossTable {
public:
    static constexpr int kFixedRows = 51;       // bosses 1 … 51 have rows of their own
    static constexpr int kDrawnAssistant = -1;  // the assistant of the fight is drawn from 1 … 3

    // One boss of a fight, placed relative to the field's centre.
    struct Placement {
        int moveType;         // movement rule 0 … 9
        int hpClass;          // health class 0 … 4
        eng::Vec2 offset;     // from the centre (W/2, H/2)
        float scale = 0.0f;   // drawn at this scale; 0 keeps the picture's own size
    };

    // The fires laid on the field at the start of a few fights.
    enum class Fires {
        None,
        ThirtyAwayFromCentre,  // thirty at random spots, none within 300 px of the centre
        TenAnywhere,           // ten at random spots
        ThreeInARow,           // three across the bottom, 300 px apart
        One,                   // one in the middle of the bottom
    };

    // What opens a fight besides its bosses.
    struct SetPiece {
        bool items = false;   // three boost items along the bottom at once
        int greeting = 0;     // 1 … 3: the first boss says something; 0 = silent
        int assistant = 0;    // 1 … 3 or kDrawnAssistant: an assistant after the greeting; 0 = none
        bool mines = false;   // free mines every 10 s for the whole fight
        Fires fires = Fires::None;
    };

    struct Row {
        int number;                      // the boss number; 0 for the row of every later boss
        std::vector<Placement> bosses;   // created in this order
        bool alwaysShoot;                // the roaming homing emitter joins the fight
        float itemSeconds;               // seconds between item drops
        float patternSeconds;            // seconds between patterns
        int maxItems;                    // items the fight keeps on the field at most
        std::vector<int> itemKinds;      // the kinds the drops are drawn from
        std::vector<int> patterns;       // the patterns the fight draws from
        SetPiece setPiece;
        bool drawnNumber = false;        // the bosses are boss 1 … 51 drawn at random, for picture and health
    };

    static const std::vector<Row>& rows();  // bosses 1 … 51, then the row of every later boss
    static const Row& rowFor(int bossNumber);  // 1 … 51 their own; any other number the last row
};
