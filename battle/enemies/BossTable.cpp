#include "battle/enemies/BossTable.h"

namespace {

using Fires = BossTable::Fires;
using SetPiece = BossTable::SetPiece;

constexpr bool AS = true;   // the roaming homing emitter joins the fight
constexpr bool no = false;  // it does not

// Places relative to the centre of the field.
constexpr eng::Vec2 C{0, 0};
constexpr eng::Vec2 Cy(float y) { return {0, y}; }
constexpr eng::Vec2 At(float x, float y) { return {x, y}; }

// Item kinds 1 … n in ascending order.
std::vector<int> upTo(int n) {
    std::vector<int> kinds;
    for (int k = 1; k <= n; ++k) kinds.push_back(k);
    return kinds;
}

const SetPiece kNone{};
const SetPiece kItemsHello{.items = true, .greeting = 1, .assistant = 3};
const SetPiece kHaHa{.greeting = 2, .assistant = 2};
const SetPiece kComeOn{.greeting = 3, .assistant = BossTable::kDrawnAssistant};
const SetPiece kMines{.mines = true};
SetPiece fires(Fires f) { return SetPiece{.fires = f}; }

std::vector<BossTable::Row> build() {
    const std::vector<int> all = upTo(19);
    // number, bosses (move type, health class, place, scale), AS, item s, pattern s, max items,
    // item kinds, patterns, set piece
    return {
        {1, {{1, 0, C}}, AS, 2.5f, 6.0f, 10, {3, 4}, {100}, kNone},
        {2, {{2, 0, Cy(400)}}, no, 4.0f, 4.0f, 3, upTo(6), {200}, kItemsHello},
        {3, {{4, 0, C}}, AS, 4.0f, 4.0f, 4, upTo(8), {1, 4, 8, 100}, kNone},
        {4, {{2, 0, C}}, no, 4.0f, 4.0f, 6, {3, 4}, {2, 6, 7, 9, 11, 13}, fires(Fires::ThirtyAwayFromCentre)},
        {5, {{1, 1, C}}, no, 3.0f, 4.0f, 7, upTo(9), {1, 100}, kNone},
        {6, {{2, 2, Cy(200)}, {1, 2, At(-300, 200)}, {1, 2, At(300, 200)}}, AS, 4.0f, 2.5f, 4, upTo(10),
         {8, 12, 102}, kHaHa},
        {7, {{3, 0, C}}, AS, 4.0f, 3.2f, 5, upTo(12), {4, 5, 9, 12, 101}, kNone},
        {8, {{2, 0, Cy(400)}}, AS, 4.0f, 6.0f, 5, upTo(12), {201, 102}, kNone},
        {9, {{0, 0, C}}, AS, 4.0f, 3.2f, 5, upTo(15), {3, 4, 5, 9, 12, 7, 101}, kNone},
        {10, {{4, 0, C}}, AS, 4.0f, 3.8f, 7, upTo(15), {202}, kNone},
        {11, {{3, 0, C}}, AS, 4.0f, 4.0f, 5, all, {2, 4, 6, 9, 10, 12, 101}, kNone},
        {12, {{5, 0, C}}, AS, 4.0f, 4.0f, 5, all, {203}, kNone},
        {13, {{2, 0, Cy(500)}}, AS, 4.0f, 4.0f, 5, all, {10}, kNone},
        {14, {{2, 0, Cy(500)}}, AS, 3.5f, 5.0f, 5, all, {204}, kNone},
        {15, {{6, 0, Cy(500)}}, AS, 3.0f, 4.0f, 1, {4}, {102}, kNone},
        {16, {{0, 0, C}}, AS, 3.0f, 4.0f, 1, {5}, {203, 102}, kNone},
        {17, {{1, 1, C}}, no, 2.0f, 3.0f, 8, all, {202}, kNone},
        {18, {{2, 0, C}}, AS, 3.0f, 4.0f, 6, all, {205}, kNone},
        {19, {{2, 2, Cy(500)}, {2, 2, At(300, 500)}, {2, 2, At(-300, 500)}}, no, 3.0f, 4.0f, 6, all, {206}, kNone},
        {20, {{3, 0, Cy(500)}}, AS, 3.0f, 4.0f, 7, all, {13, 202}, kNone},
        {21, {{6, 0, Cy(500)}}, no, 4.0f, 2.5f, 2, {4}, {4, 13, 208}, fires(Fires::ThreeInARow)},
        {22, {{2, 0, Cy(500)}}, AS, 4.0f, 4.0f, 5, all, {14}, fires(Fires::One)},
        {23, {{1, 1, C}}, AS, 2.0f, 9.0f, 8, all, {2, 4, 6, 8, 205}, kNone},
        {24, {{4, 0, C}}, AS, 4.0f, 4.0f, 7, all, {203}, kNone},
        {25, {{2, 0, Cy(400)}}, AS, 4.0f, 2.5f, 6, all, {200}, kItemsHello},
        {26, {{0, 0, C}}, AS, 3.0f, 4.0f, 8, {3}, {2, 9, 7, 11, 202, 204, 206}, kNone},
        {27, {{1, 1, C}}, AS, 4.0f, 3.0f, 4, all, {2, 4, 6, 8, 205}, kHaHa},
        {28, {{3, 0, C}}, AS, 4.0f, 3.2f, 4, {3, 4, 5, 9, 16, 17, 18, 19}, {1, 2, 12, 15, 206}, kNone},
        {29, {{4, 0, C}}, AS, 4.0f, 4.0f, 7, all, {2, 5, 7, 9, 11, 12, 13, 205}, fires(Fires::TenAnywhere)},
        {30, {{2, 0, C}}, AS, 3.0f, 10.0f, 6, all, {209}, kNone},
        {31, {{4, 0, C}}, AS, 3.0f, 5.0f, 6, all, {210}, kNone},
        {32, {{4, 0, C}}, AS, 4.0f, 3.8f, 7, upTo(15), {202}, kNone},
        {33, {{1, 0, C}}, AS, 3.0f, 5.0f, 6, all, {211}, kNone},
        {34, {{0, 0, C}}, AS, 4.0f, 3.2f, 5, all, {0, 3, 4, 5, 9, 11, 12, 7, 101, 203, 206}, kNone},
        {35, {{5, 0, C, 1.5f}}, AS, 4.0f, 4.2f, 7, all, {0, 1, 3, 4, 5, 9, 11, 7, 201, 203, 206}, kNone},
        {36, {{7, 1, C, 1.3f}}, AS, 4.0f, 5.0f, 4, all, {0, 2, 4, 201}, kNone},
        {37, {{3, 0, C, 1.1f}}, AS, 4.0f, 4.0f, 7, all, {201, 202, 203}, kNone},
        {38, {{2, 0, Cy(500), 1.5f}}, AS, 4.0f, 6.2f, 7, all, {13}, kNone},
        {39, {{4, 0, C}}, AS, 4.0f, 4.0f, 7, all, {2, 5, 7, 9, 11, 12, 13, 205, 209}, kMines},
        {40, {{4, 0, C}}, AS, 4.0f, 5.0f, 7, all, {211, 212}, kNone},
        {41, {{3, 0, C, 2.0f}}, AS, 2.5f, 3.2f, 7, {3}, {0, 5, 1, 13, 9, 12, 202, 209}, kNone},
        {42, {{5, 0, C, 2.0f}}, AS, 2.5f, 3.2f, 7, {3, 5, 6, 13, 7}, {0, 5, 1, 13, 9, 12, 202, 14}, kNone},
        {43, {{2, 0, C}}, AS, 4.0f, 3.0f, 6, {3, 4}, {0, 1, 2, 6, 7, 9, 11, 13}, kNone},
        {44, {{2, 0, Cy(500), 0.7f}}, AS, 3.0f, 4.0f, 6, all, {213}, kNone},
        {45, {{1, 1, Cy(500), 1.2f}}, AS, 3.0f, 4.0f, 6, all, {0, 201, 204}, kNone},
        {46, {{3, 1, Cy(500), 1.2f}}, AS, 3.0f, 4.0f, 6, {3, 4}, {101}, kNone},
        {47, {{3, 2, At(-300, 500), 1.2f}, {3, 2, Cy(500), 1.2f}, {3, 2, At(300, 500), 1.2f}}, AS, 3.0f, 3.5f, 6, all,
         {0, 200, 202}, kNone},
        {48, {{5, 3, Cy(500), 2.5f}}, AS, 3.0f, 3.0f, 7, all, {0, 201, 200, 202, 12, 2, 3, 9, 7}, kNone},
        {49, {{8, 0, Cy(500), 0.8f}}, AS, 3.0f, 3.0f, 7, all, {0, 200, 12, 203}, kNone},
        {50, {{2, 3, Cy(600), 1.2f}}, AS, 3.0f, 3.0f, 7, all, {0, 207, 208, 12, 13, 11, 209, 205}, kNone},
        {51, {{9, 4, C, 0.8f}}, AS, 1.5f, 2.5f, 10, all, {0, 213, 212, 211, 207, 208, 13, 209, 205, 203}, kComeOn},
        // every boss after the 51st: one of the first 51, drawn at random, at its hardest
        {0, {{8, 4, C, 0.8f}}, AS, 1.5f, 1.0f, 10, all, {213, 212, 211, 207, 208, 13, 209, 205, 203, 200, 210}, kComeOn,
         true},
    };
}

}  // namespace

const std::vector<BossTable::Row>& BossTable::rows() {
    static const std::vector<Row> table = build();
    return table;
}

const BossTable::Row& BossTable::rowFor(int bossNumber) {
    const std::vector<Row>& table = rows();
    if (bossNumber >= 1 && bossNumber <= kFixedRows) return table[static_cast<std::size_t>(bossNumber - 1)];
    return table.back();
}
