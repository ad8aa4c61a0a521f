/*
 * Checks the bitmaps the picture emitter draws from: their sizes, where their drawings lie, and
 * that mazes can be passed. A bitmap is one string of '#' and spaces, row after row from the top
 * without line breaks, so the tests cut it up by width and check its length before indexing into
 * it. The mazes are searched for an open way instead of being compared whole. The last test covers
 * numbers outside the set, which get the first picture or maze and a line in the log.
 */
#include "battle/enemies/PatternPictures.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

TEST(PatternPictures, EachPictureHasItsSizeAndIsDrawnOnlyOnItsRows) {
    struct Case {
        int k, width, rows;
        std::vector<std::pair<int, int>> drawn;  // first and last row of each part of the drawing
    };
    // Picture 13 is the only one in two parts, rows 1 to 5 and 7 to 11, so its row 6 must be
    // blank.
    const Case cases[] = {
        {0, 32, 8, {{2, 7}}},  {1, 37, 8, {{2, 7}}},  {2, 36, 8, {{3, 7}}},  {3, 37, 8, {{3, 7}}},
        {4, 35, 8, {{2, 7}}},  {5, 37, 9, {{3, 8}}},  {6, 36, 8, {{3, 7}}},  {7, 37, 8, {{3, 7}}},
        {8, 34, 8, {{3, 7}}},  {9, 40, 9, {{2, 8}}},  {10, 34, 8, {{3, 7}}}, {11, 34, 8, {{3, 7}}},
        {12, 37, 8, {{3, 7}}}, {13, 36, 12, {{1, 5}, {7, 11}}}, {14, 34, 8, {{3, 7}}}, {15, 35, 8, {{3, 7}}},
        {16, 37, 8, {{2, 7}}}, {17, 37, 8, {{3, 7}}}, {18, 34, 8, {{3, 7}}}, {19, 37, 8, {{3, 7}}},
        {20, 36, 8, {{3, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        const PatternPictures::Picture& p = PatternPictures::picture(c.k);
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.rows, c.rows);
        // Has to stop the test when it fails, because the rows below are cut out on the strength
        // of this length.
        ASSERT_EQ(p.bitmap.size(), static_cast<std::size_t>(c.width * c.rows));
        EXPECT_EQ(p.bitmap.find_first_not_of("# "), std::string_view::npos);
        for (int r = 0; r < c.rows; ++r) {
            const std::string_view line =
                p.bitmap.substr(static_cast<std::size_t>(r * c.width), static_cast<std::size_t>(c.width));
            const bool blank = line.find('#') == std::string_view::npos;
            bool inDrawing = false;
            for (auto [first, last] : c.drawn) inDrawing = inDrawing || (r >= first && r <= last);
            bool edge = false;
            // The first and last row of a part must hold a bullet, which pins its extent exactly.
            // Rows between them may be blank or not.
            for (auto [first, last] : c.drawn) edge = edge || r == first || r == last;
            if (!inDrawing) {
                EXPECT_TRUE(blank) << "row " << r;
            }
            if (edge) {
                EXPECT_FALSE(blank) << "row " << r;
            }
        }
    }
}

TEST(PatternPictures, HelloIsDrawnExactly) {
    // The literals join into one string of 8 rows of 34 characters, the same layout as the bitmap.
    // Trailing spaces count, so each line must keep its full width.
    const std::string hello =
        "                                  "
        "                                  "
        "                                  "
        "#   # ##### #     #      ###    ##"
        "#   # #     #     #     #   #   ##"
        "##### ##### #     #     #   #   ##"
        "#   # #     #     #     #   #     "
        "#   # ##### ##### #####  ###    ##";
    EXPECT_EQ(PatternPictures::picture(14).bitmap, hello);
}

TEST(PatternPictures, EachMazeHasACorridorFromTheBottomRowToTheTop) {
    for (int m = 1; m <= PatternPictures::kMazeCount; ++m) {
        SCOPED_TRACE(m);
        const PatternPictures::Picture& maze = PatternPictures::maze(m);
        ASSERT_EQ(maze.width, 36);
        ASSERT_EQ(maze.rows, 21);
        ASSERT_EQ(maze.bitmap.size(), 36u * 21u);
        // Row 20, column 5 of a maze 36 wide is character 725. There is no range check here; the
        // search below tests its neighbours' bounds before asking.
        auto open = [&](int r, int c) { return maze.bitmap[static_cast<std::size_t>(r * maze.width + c)] == ' '; };
        // Walls on both sides all the way: the corridor never opens onto the screen's edges.
        for (int r = 0; r < maze.rows; ++r) {
            EXPECT_FALSE(open(r, 0));
            EXPECT_FALSE(open(r, maze.width - 1));
        }
        // The bottom row arrives first; a gap in it must lead to a gap in the top row.
        std::vector<bool> seen(maze.bitmap.size(), false);
        std::deque<std::pair<int, int>> todo;
        for (int c = 0; c < maze.width; ++c)
            if (open(maze.rows - 1, c)) todo.emplace_back(maze.rows - 1, c);
        // With no gap in the bottom row the search would have nowhere to start, and the maze would
        // be a closed wall.
        ASSERT_FALSE(todo.empty());
        bool reachedTop = false;
        // A breadth-first search from all the gaps of the bottom row at once. A cell is marked
        // when taken out, not when put in, so it may wait in the queue more than once but is
        // expanded only once, and the search ends.
        while (!todo.empty()) {
            auto [r, c] = todo.front();
            todo.pop_front();
            const auto index = static_cast<std::size_t>(r * maze.width + c);
            if (seen[index]) continue;
            seen[index] = true;
            reachedTop = reachedTop || r == 0;
            // Steps go up, down and sideways but not diagonally, so two gaps that touch only at a
            // corner don't count as a way through.
            for (auto [dr, dc] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int rr = r + dr, cc = c + dc;
                if (rr >= 0 && rr < maze.rows && cc >= 0 && cc < maze.width && open(rr, cc)) todo.emplace_back(rr, cc);
            }
        }
        EXPECT_TRUE(reachedTop);
    }
    // Maze 1 starts (at the top of the picture, which falls last) with its corridor by the left wall.
    EXPECT_EQ(PatternPictures::maze(1).bitmap.substr(0, 36), "####       #########################");
    // Row 20 is the last of 21, so this is maze 2's bottom row, with its gap in columns 6 to 10.
    EXPECT_EQ(PatternPictures::maze(2).bitmap.substr(20 * 36, 36), "######     #########################");
}

TEST(PatternPictures, NumbersOutsideTheSetAreLoggedAndGetTheFirst) {
    // Set up before the calls, since it has to be listening when they log.
    test::LogCapture log;
    // Compares addresses, not text: the fallback must be the very same bitmap as the first, not
    // just one that looks alike. 21 is one past the last picture and -1 one before the first.
    EXPECT_EQ(PatternPictures::picture(21).bitmap.data(), PatternPictures::picture(0).bitmap.data());
    EXPECT_EQ(PatternPictures::picture(-1).bitmap.data(), PatternPictures::picture(0).bitmap.data());
    // Mazes count from 1, so their fallback is maze 1, not 0.
    EXPECT_EQ(PatternPictures::maze(3).bitmap.data(), PatternPictures::maze(1).bitmap.data());
    EXPECT_TRUE(log.contains("no picture 21"));
    EXPECT_TRUE(log.contains("no maze 3"));
}

}  // namespace
