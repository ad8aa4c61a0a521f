#pragma once

struct BattleNodes;

// The speech bubble beside the ship: a face for every item taken, a cheer for a near miss, and
// the lines of the assistants' dialogue. Each id has a picture and how quickly the bubble pops
// up and how long it holds; an id without a row moves the bubble's side but shows nothing.
class Emoticons {
public:
    struct Row {
        int id;               // what the battle asks to show: an item kind, or a dialogue line
        const char* picture;  // the bubble's picture
        float growSeconds;    // the pop-up, and the shrink afterwards, take this long
        float holdSeconds;    // the bubble stays at full size this long
    };

    static constexpr float kBubbleScale = 0.6f;  // the bubble's full size
    static constexpr int kLeftSideFrom = 1000;   // ids from here on sit left of the ship

    // The row of an id, or null when the id shows no picture.
    static const Row* find(int id);
    // The bubble takes the id's side and, if the id has a row, its picture and pop-up.
    static void showImoticon(BattleNodes& nodes, int id);
};
