/*
 * Holds the settings of every boss fight: one row for each of bosses 1 to 51, then a last row
 * shared by all other numbers. The shorthands at the top keep the rows short, build assembles
 * them, rows keeps the one finished table, and rowFor picks from it. The lookup goes by position
 * and never reads a row's number field, so the rows must stay in ascending order without gaps,
 * with the shared row at the end. The set piece in each row is what BossSetPieces::play acts on.
 */
#include "battle/enemies/BossTable.h"

namespace {

using Fires = BossTable::Fires;
using SetPiece = BossTable::SetPiece;

// Each row puts one of these two in its alwaysShoot field. Rows 2, 4, 5, 17, 19 and 21 take the
// second; all others, the shared last row included, take the first.
constexpr bool AS = true;   // the roaming homing emitter joins the fight
constexpr bool no = false;  // it does not

// Places relative to the centre of the field.
constexpr eng::Vec2 C{0, 0};
// Only the height changes: Cy(400) is 400 above the centre, on the vertical middle line.
constexpr eng::Vec2 Cy(float y) { return {0, y}; }
// For places off the middle line. Row 19 combines At(300, 500) and At(-300, 500) with Cy(500),
// which sets three bosses level with each other, 300 apart.
constexpr eng::Vec2 At(float x, float y) { return {x, y}; }

// Item kinds 1 … n in ascending order.
std::vector<int> upTo(int n) {
    // Each call returns a fresh list, so a row owns its kinds and shares them with no other. An n
    // below 1 gives an empty list.
    std::vector<int> kinds;
    // The end is included: upTo(6) gives 1, 2, 3, 4, 5, 6.
    for (int k = 1; k <= n; ++k) kinds.push_back(k);
    return kinds;
}

// Every member keeps its default. The pieces below name only what they change and leave the rest
// at the defaults too; the names must follow the order in which SetPiece declares its members, or
// the code does not compile.
const SetPiece kNone{};
// Used by rows 2 and 25. Three items are laid at once, greeting 1 shows after 3.3 seconds, and
// assistant 3 comes after 6.6.
const SetPiece kItemsHello{.items = true, .greeting = 1, .assistant = 3};
// Used by rows 6 and 27. The greeting number also picks the picture, here boss_emoji_2.png, so a
// new number needs a picture of that name.
const SetPiece kHaHa{.greeting = 2, .assistant = 2};
// Used by row 51 and the shared last row. The table holds only the marker; the kind, 1 to 3, is
// drawn when the assistant is due, so it can differ from fight to fight although the table never
// changes.
const SetPiece kComeOn{.greeting = 3, .assistant = BossTable::kDrawnAssistant};
// Used by row 39 alone. play turns the flag into a timer on the battle's layer, set at 10 seconds.
const SetPiece kMines{.mines = true};
// A function, because the layout differs by row: row 4 lays up to thirty fires, row 21 three, row
// 22 one and row 29 ten.
SetPiece fires(Fires f) { return SetPiece{.fires = f}; }

// A boss entry may leave out its scale, as most do, and then takes the default; row 35 gives 1.5.
// The second number matters most when a boss runs out of health: class 1, found in rows 5, 17, 23,
// 27, 36, 45 and 46, makes it split instead of dying at once. The rows with three bosses, 6, 19
// and 47, use class 2 throughout. A new numbered row goes just before the shared last one, and
// kFixedRows has to grow with it.
std::vector<BossTable::Row> build() {
    // Kinds 1 to 19, copied into each row that names it. Raising the 19 would widen all those rows
    // together, but not the ones that call upTo themselves or list their kinds by hand, as row 28
    // does.
    const std::vector<int> all = upTo(19);
    // bosses: move type, health class, place, scale
    return {
        {.number = 1, .bosses = {{1, 0, C}}, .alwaysShoot = AS, .itemSeconds = 2.5f, .patternSeconds = 6.0f,
         .maxItems = 10, .itemKinds = {3, 4}, .patterns = {100}, .setPiece = kNone},
        {.number = 2, .bosses = {{2, 0, Cy(400)}}, .alwaysShoot = no, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 3, .itemKinds = upTo(6), .patterns = {200}, .setPiece = kItemsHello},
        {.number = 3, .bosses = {{4, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 4, .itemKinds = upTo(8), .patterns = {1, 4, 8, 100}, .setPiece = kNone},
        {.number = 4, .bosses = {{2, 0, C}}, .alwaysShoot = no, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 6, .itemKinds = {3, 4}, .patterns = {2, 6, 7, 9, 11, 13},
         .setPiece = fires(Fires::ThirtyAwayFromCentre)},
        {.number = 5, .bosses = {{1, 1, C}}, .alwaysShoot = no, .itemSeconds = 3.0f, .patternSeconds = 4.0f,
         .maxItems = 7, .itemKinds = upTo(9), .patterns = {1, 100}, .setPiece = kNone},
        {.number = 6, .bosses = {{2, 2, Cy(200)}, {1, 2, At(-300, 200)}, {1, 2, At(300, 200)}}, .alwaysShoot = AS,
         .itemSeconds = 4.0f, .patternSeconds = 2.5f, .maxItems = 4, .itemKinds = upTo(10), .patterns = {8, 12, 102},
         .setPiece = kHaHa},
        {.number = 7, .bosses = {{3, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 3.2f,
         .maxItems = 5, .itemKinds = upTo(12), .patterns = {4, 5, 9, 12, 101}, .setPiece = kNone},
        {.number = 8, .bosses = {{2, 0, Cy(400)}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 6.0f,
         .maxItems = 5, .itemKinds = upTo(12), .patterns = {201, 102}, .setPiece = kNone},
        {.number = 9, .bosses = {{0, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 3.2f,
         .maxItems = 5, .itemKinds = upTo(15), .patterns = {3, 4, 5, 9, 12, 7, 101}, .setPiece = kNone},
        {.number = 10, .bosses = {{4, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 3.8f,
         .maxItems = 7, .itemKinds = upTo(15), .patterns = {202}, .setPiece = kNone},
        {.number = 11, .bosses = {{3, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 5, .itemKinds = all, .patterns = {2, 4, 6, 9, 10, 12, 101}, .setPiece = kNone},
        {.number = 12, .bosses = {{5, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 5, .itemKinds = all, .patterns = {203}, .setPiece = kNone},
        {.number = 13, .bosses = {{2, 0, Cy(500)}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 5, .itemKinds = all, .patterns = {10}, .setPiece = kNone},
        {.number = 14, .bosses = {{2, 0, Cy(500)}}, .alwaysShoot = AS, .itemSeconds = 3.5f, .patternSeconds = 5.0f,
         .maxItems = 5, .itemKinds = all, .patterns = {204}, .setPiece = kNone},
        {.number = 15, .bosses = {{6, 0, Cy(500)}}, .alwaysShoot = AS, .itemSeconds = 3.0f, .patternSeconds = 4.0f,
         .maxItems = 1, .itemKinds = {4}, .patterns = {102}, .setPiece = kNone},
        {.number = 16, .bosses = {{0, 0, C}}, .alwaysShoot = AS, .itemSeconds = 3.0f, .patternSeconds = 4.0f,
         .maxItems = 1, .itemKinds = {5}, .patterns = {203, 102}, .setPiece = kNone},
        {.number = 17, .bosses = {{1, 1, C}}, .alwaysShoot = no, .itemSeconds = 2.0f, .patternSeconds = 3.0f,
         .maxItems = 8, .itemKinds = all, .patterns = {202}, .setPiece = kNone},
        {.number = 18, .bosses = {{2, 0, C}}, .alwaysShoot = AS, .itemSeconds = 3.0f, .patternSeconds = 4.0f,
         .maxItems = 6, .itemKinds = all, .patterns = {205}, .setPiece = kNone},
        {.number = 19, .bosses = {{2, 2, Cy(500)}, {2, 2, At(300, 500)}, {2, 2, At(-300, 500)}}, .alwaysShoot = no,
         .itemSeconds = 3.0f, .patternSeconds = 4.0f, .maxItems = 6, .itemKinds = all, .patterns = {206},
         .setPiece = kNone},
        {.number = 20, .bosses = {{3, 0, Cy(500)}}, .alwaysShoot = AS, .itemSeconds = 3.0f, .patternSeconds = 4.0f,
         .maxItems = 7, .itemKinds = all, .patterns = {13, 202}, .setPiece = kNone},
        {.number = 21, .bosses = {{6, 0, Cy(500)}}, .alwaysShoot = no, .itemSeconds = 4.0f, .patternSeconds = 2.5f,
         .maxItems = 2, .itemKinds = {4}, .patterns = {4, 13, 208}, .setPiece = fires(Fires::ThreeInARow)},
        {.number = 22, .bosses = {{2, 0, Cy(500)}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 5, .itemKinds = all, .patterns = {14}, .setPiece = fires(Fires::One)},
        {.number = 23, .bosses = {{1, 1, C}}, .alwaysShoot = AS, .itemSeconds = 2.0f, .patternSeconds = 9.0f,
         .maxItems = 8, .itemKinds = all, .patterns = {2, 4, 6, 8, 205}, .setPiece = kNone},
        {.number = 24, .bosses = {{4, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 7, .itemKinds = all, .patterns = {203}, .setPiece = kNone},
        {.number = 25, .bosses = {{2, 0, Cy(400)}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 2.5f,
         .maxItems = 6, .itemKinds = all, .patterns = {200}, .setPiece = kItemsHello},
        {.number = 26, .bosses = {{0, 0, C}}, .alwaysShoot = AS, .itemSeconds = 3.0f, .patternSeconds = 4.0f,
         .maxItems = 8, .itemKinds = {3}, .patterns = {2, 9, 7, 11, 202, 204, 206}, .setPiece = kNone},
        {.number = 27, .bosses = {{1, 1, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 3.0f,
         .maxItems = 4, .itemKinds = all, .patterns = {2, 4, 6, 8, 205}, .setPiece = kHaHa},
        {.number = 28, .bosses = {{3, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 3.2f,
         .maxItems = 4, .itemKinds = {3, 4, 5, 9, 16, 17, 18, 19}, .patterns = {1, 2, 12, 15, 206}, .setPiece = kNone},
        {.number = 29, .bosses = {{4, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 7, .itemKinds = all, .patterns = {2, 5, 7, 9, 11, 12, 13, 205},
         .setPiece = fires(Fires::TenAnywhere)},
        {.number = 30, .bosses = {{2, 0, C}}, .alwaysShoot = AS, .itemSeconds = 3.0f, .patternSeconds = 10.0f,
         .maxItems = 6, .itemKinds = all, .patterns = {209}, .setPiece = kNone},
        {.number = 31, .bosses = {{4, 0, C}}, .alwaysShoot = AS, .itemSeconds = 3.0f, .patternSeconds = 5.0f,
         .maxItems = 6, .itemKinds = all, .patterns = {210}, .setPiece = kNone},
        {.number = 32, .bosses = {{4, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 3.8f,
         .maxItems = 7, .itemKinds = upTo(15), .patterns = {202}, .setPiece = kNone},
        {.number = 33, .bosses = {{1, 0, C}}, .alwaysShoot = AS, .itemSeconds = 3.0f, .patternSeconds = 5.0f,
         .maxItems = 6, .itemKinds = all, .patterns = {211}, .setPiece = kNone},
        {.number = 34, .bosses = {{0, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 3.2f,
         .maxItems = 5, .itemKinds = all, .patterns = {0, 3, 4, 5, 9, 11, 12, 7, 101, 203, 206}, .setPiece = kNone},
        {.number = 35, .bosses = {{5, 0, C, 1.5f}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.2f,
         .maxItems = 7, .itemKinds = all, .patterns = {0, 1, 3, 4, 5, 9, 11, 7, 201, 203, 206}, .setPiece = kNone},
        {.number = 36, .bosses = {{7, 1, C, 1.3f}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 5.0f,
         .maxItems = 4, .itemKinds = all, .patterns = {0, 2, 4, 201}, .setPiece = kNone},
        {.number = 37, .bosses = {{3, 0, C, 1.1f}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 7, .itemKinds = all, .patterns = {201, 202, 203}, .setPiece = kNone},
        {.number = 38, .bosses = {{2, 0, Cy(500), 1.5f}}, .alwaysShoot = AS, .itemSeconds = 4.0f,
         .patternSeconds = 6.2f, .maxItems = 7, .itemKinds = all, .patterns = {13}, .setPiece = kNone},
        {.number = 39, .bosses = {{4, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 4.0f,
         .maxItems = 7, .itemKinds = all, .patterns = {2, 5, 7, 9, 11, 12, 13, 205, 209}, .setPiece = kMines},
        {.number = 40, .bosses = {{4, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 5.0f,
         .maxItems = 7, .itemKinds = all, .patterns = {211, 212}, .setPiece = kNone},
        {.number = 41, .bosses = {{3, 0, C, 2.0f}}, .alwaysShoot = AS, .itemSeconds = 2.5f, .patternSeconds = 3.2f,
         .maxItems = 7, .itemKinds = {3}, .patterns = {0, 5, 1, 13, 9, 12, 202, 209}, .setPiece = kNone},
        {.number = 42, .bosses = {{5, 0, C, 2.0f}}, .alwaysShoot = AS, .itemSeconds = 2.5f, .patternSeconds = 3.2f,
         .maxItems = 7, .itemKinds = {3, 5, 6, 13, 7}, .patterns = {0, 5, 1, 13, 9, 12, 202, 14}, .setPiece = kNone},
        {.number = 43, .bosses = {{2, 0, C}}, .alwaysShoot = AS, .itemSeconds = 4.0f, .patternSeconds = 3.0f,
         .maxItems = 6, .itemKinds = {3, 4}, .patterns = {0, 1, 2, 6, 7, 9, 11, 13}, .setPiece = kNone},
        {.number = 44, .bosses = {{2, 0, Cy(500), 0.7f}}, .alwaysShoot = AS, .itemSeconds = 3.0f,
         .patternSeconds = 4.0f, .maxItems = 6, .itemKinds = all, .patterns = {213}, .setPiece = kNone},
        {.number = 45, .bosses = {{1, 1, Cy(500), 1.2f}}, .alwaysShoot = AS, .itemSeconds = 3.0f,
         .patternSeconds = 4.0f, .maxItems = 6, .itemKinds = all, .patterns = {0, 201, 204}, .setPiece = kNone},
        {.number = 46, .bosses = {{3, 1, Cy(500), 1.2f}}, .alwaysShoot = AS, .itemSeconds = 3.0f,
         .patternSeconds = 4.0f, .maxItems = 6, .itemKinds = {3, 4}, .patterns = {101}, .setPiece = kNone},
        {.number = 47, .bosses = {{3, 2, At(-300, 500), 1.2f}, {3, 2, Cy(500), 1.2f}, {3, 2, At(300, 500), 1.2f}},
         .alwaysShoot = AS, .itemSeconds = 3.0f, .patternSeconds = 3.5f, .maxItems = 6, .itemKinds = all,
         .patterns = {0, 200, 202}, .setPiece = kNone},
        {.number = 48, .bosses = {{5, 3, Cy(500), 2.5f}}, .alwaysShoot = AS, .itemSeconds = 3.0f,
         .patternSeconds = 3.0f, .maxItems = 7, .itemKinds = all, .patterns = {0, 201, 200, 202, 12, 2, 3, 9, 7},
         .setPiece = kNone},
        {.number = 49, .bosses = {{8, 0, Cy(500), 0.8f}}, .alwaysShoot = AS, .itemSeconds = 3.0f,
         .patternSeconds = 3.0f, .maxItems = 7, .itemKinds = all, .patterns = {0, 200, 12, 203}, .setPiece = kNone},
        {.number = 50, .bosses = {{2, 3, Cy(600), 1.2f}}, .alwaysShoot = AS, .itemSeconds = 3.0f,
         .patternSeconds = 3.0f, .maxItems = 7, .itemKinds = all, .patterns = {0, 207, 208, 12, 13, 11, 209, 205},
         .setPiece = kNone},
        {.number = 51, .bosses = {{9, 4, C, 0.8f}}, .alwaysShoot = AS, .itemSeconds = 1.5f, .patternSeconds = 2.5f,
         .maxItems = 10, .itemKinds = all, .patterns = {0, 213, 212, 211, 207, 208, 13, 209, 205, 203},
         .setPiece = kComeOn},
        // every boss after the 51st: one of the first 51, drawn at random, at its hardest
        {.number = 0, .bosses = {{8, 4, C, 0.8f}}, .alwaysShoot = AS, .itemSeconds = 1.5f, .patternSeconds = 1.0f,
         .maxItems = 10, .itemKinds = all, .patterns = {213, 212, 211, 207, 208, 13, 209, 205, 203, 200, 210},
         .setPiece = kComeOn, .drawnNumber = true},
    };
}

}  // namespace

const std::vector<BossTable::Row>& BossTable::rows() {
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid between fights. The language guarantees that it is built only once, even if two
    // threads arrive together. It is const, so one fight cannot alter the settings of the next.
    static const std::vector<Row> table = build();
    return table;
}

// Boss 1 gets index 0 and boss 35 index 34. Zero, negative numbers and numbers above kFixedRows
// all get the last row, so every int has an answer and no caller needs to check the range first.
const BossTable::Row& BossTable::rowFor(int bossNumber) {
    const std::vector<Row>& table = rows();
    // The range is tested while the number is still signed; a negative number cast to size_t first
    // would become a huge index. kFixedRows must not exceed the count of numbered rows, or this
    // could return the shared row or read past the end.
    if (bossNumber >= 1 && bossNumber <= kFixedRows) return table[static_cast<std::size_t>(bossNumber - 1)];
    // This row's number is 0, whatever boss was asked for, and its drawnNumber flag is set. A
    // caller must therefore not take the number field as the boss's number without looking at that
    // flag.
    return table.back();
}
