#pragma once

#include <string_view>

// The pictures that the picture emitter (Shooter_Pattern) fires one row at a time: twenty-one
// words and drawings in block capitals for the picture volley, and two mazes whose walls fall
// with a winding corridor the ship has to follow. Each is `rows` lines of `width` characters,
// the top line first, with nothing between the lines; '#' is a bullet and ' ' a gap.
class PatternPictures {
public:
    struct Picture {
        int width;                // characters in a line
        int rows;                 // lines in the picture
        std::string_view bitmap;  // rows × width characters, the top line first; static, never freed
    };

    static constexpr int kCount = 21;     // pictures of the picture volley
    static constexpr int kMazeCount = 2;  // mazes, numbered 1 and 2

    // The picture volley's picture k (0 … 20); any other k is logged and gets picture 0.
    static const Picture& picture(int k);
    // Maze 1 or 2; any other number is logged and gets maze 1.
    static const Picture& maze(int number);
};
