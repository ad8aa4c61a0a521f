// Every table the game plays from, compared whole with a text copy kept beside this test
// (tests/battle/tables/*.tsv): the emitter patterns, the stages, the boss fights, the prices, the
// upgrade rows of the items and the pictures and mazes the picture emitter fires. Any changed
// cell fails with its table, row and column named. A deliberate change of a table is written
// into the copies with ZELBRIN_WRITE_TABLES=1 and reviewed in the diff like any other change.

#include "arsenal/ItemDrops.h"
#include "arsenal/ItemEffects.h"
#include "arsenal/ItemKind.h"
#include "battle/ShopLayer.h"
#include "battle/enemies/BossTable.h"
#include "battle/enemies/PatternPictures.h"
#include "battle/enemies/PatternSchedule.h"
#include "battle/enemies/StageTable.h"
#include "menus/UpgradeScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZELBRIN_SOURCE_DIR
#error "the table copies are read from the source tree"
#endif

namespace {

// One table as text: named columns, rows named by their first cell.
struct Table {
    // Doubles as the test's name suffix in the suite below, so it has to be unique and hold just
    // letters, digits and underscores.
    std::string name;                  // the file: tests/battle/tables/<name>.tsv
    // Written to the copy for readers only: readCopy leaves it empty and differences never looks
    // at it, so rewording it fails nothing.
    std::string about;                 // the comment line at its top
    std::vector<std::string> columns;  // after the row's name
    // Kept in the order the code gives, which is the order the copy is written in. differences
    // finds rows by name, so names must be unique within a table; the second of two equal names
    // would be reported as absent from the copy.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;

    // The number of cells isn't checked here. Each row needs one cell per column, in column order,
    // because differences indexes the cells by column.
    void add(std::string row, std::vector<std::string> cells) { rows.emplace_back(std::move(row), std::move(cells)); }
};

// Numbers as their shortest exact text, so that a copy holds what the code holds, to the bit.
template <class T>
std::string num(T value) {
    // Without a format or precision, to_chars gives the fewest digits that read back as the same
    // value, so 0.1f becomes "0.1" and not a long tail of digits. 64 characters are ample for that
    // form; text that did not fit would become "?".
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : "?";
}
std::string yes(bool on) { return on ? "yes" : "no"; }
std::string list(const std::vector<int>& values) {
    std::string text;
    for (int v : values) text += (text.empty() ? "" : ",") + num(v);
    // An empty list gets a visible mark instead of an empty cell: {} gives "-", {3, 5} gives
    // "3,5".
    return text.empty() ? "-" : text;
}
// Texts keep their line breaks and tabs visible on one line.
std::string escaped(const std::string& text) {
    // A tab separates cells in the copy and a line break ends a row, so a raw one inside a text
    // would shift or split the row. The copy is never unescaped; both sides are compared in this
    // escaped form.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// The rule is part of the text, so changing the rule alone changes the cell even when a and b stay
// the same. With a = 3 and b = 20, Fixed gives "3", Grows "3+L/20", Shrinks "3-L>=20" and Drawn
// "drawn 3..20"; GuidedInterval uses neither number.
std::string countText(const PatternSchedule::Count& c) {
    using Rule = PatternSchedule::Count::Rule;
    switch (c.rule) {
        case Rule::Fixed: return num(c.a);
        case Rule::Grows: return num(c.a) + "+L/" + num(c.b);
        case Rule::Shrinks: return num(c.a) + "-L>=" + num(c.b);
        case Rule::GuidedInterval: return "g";
        case Rule::Drawn: return "drawn " + num(c.a) + ".." + num(c.b);
    }
    // Reached only by a value that matches no case. Leaving out a default lets compilers that
    // check enum switches warn when a rule is added.
    return "?";
}

// The enumerator's value is the index into kNames, so the names must stand in the order of the
// enum; one inserted in the middle would shift every name after it. Values past the fourteen names
// print as a number, such as "recipe 14", and a negative one becomes a huge index and ends there
// too.
std::string recipeText(PatternSchedule::Recipe r) {
    static const char* const kNames[] = {"Aiming", "AimingNWay", "Bent", "Gap", "Guided", "NWay", "Overtaking",
                                         "Pattern", "Rain", "RandNWay", "RollingNWay", "Spiral", "Stop", "WavingNWay"};
    const auto i = static_cast<std::size_t>(r);
    return i < std::size(kNames) ? kNames[i] : "recipe " + num(static_cast<int>(r));
}

// Same lookup as recipeText. "Unused" holds index 2, so that "FromCentre" stays at 3 and the two
// names after it keep their places.
std::string whereText(PatternSchedule::Where w) {
    static const char* const kNames[] = {"Place", "Anywhere", "Unused", "FromCentre", "SignAnywhere", "SignFromCentre"};
    const auto i = static_cast<std::size_t>(w);
    return i < std::size(kNames) ? kNames[i] : "where " + num(static_cast<int>(w));
}

std::string drawingText(PatternSchedule::Drawing d) {
    static const char* const kNames[] = {"None", "Picture", "Maze"};
    const auto i = static_cast<std::size_t>(d);
    return i < std::size(kNames) ? kNames[i] : "drawing " + num(static_cast<int>(d));
}

std::string firesText(BossTable::Fires f) {
    static const char* const kNames[] = {"None", "ThirtyAwayFromCentre", "TenAnywhere", "ThreeInARow", "One"};
    const auto i = static_cast<std::size_t>(f);
    return i < std::size(kNames) ? kNames[i] : "fires " + num(static_cast<int>(f));
}

// ---------------------------------------------------------------- the tables as the code holds them

Table patterns() {
    // Column names and the cells added below are matched by position alone, 24 of each, so a new
    // field has to go into both lists at the same place. The offset's x and y share one cell.
    Table t{"patterns",
            "the emitter patterns: one row per emitter, the rows of a pattern in the order they are put down",
            {"seconds", "recipe", "where", "offset", "mode", "angle", "angle2", "spread", "amplitude",
             "amplitudePerTier", "angleStep", "angleStep2", "speed", "speedStep", "bulletAngleSpeed", "bulletAccel",
             "count", "interval", "groups", "waves", "waveInterval", "period", "rowInterval", "drawing"},
            {}};
    // Counts the emitters of each pattern from 1, which keeps the row names unique even if a
    // pattern's rows are not next to each other: the third row with pattern 5 is "pattern 5
    // emitter 3". Swapping two emitters of a pattern therefore shows up as changed cells in both
    // rows.
    std::map<int, int> seen;
    for (const PatternSchedule::Row& r : PatternSchedule::rows()) {
        const int emitter = ++seen[r.pattern];
        t.add("pattern " + num(r.pattern) + " emitter " + num(emitter),
              {num(r.seconds), recipeText(r.recipe), whereText(r.where), num(r.offset.x) + "," + num(r.offset.y),
               num(r.mode), num(r.angle), num(r.angle2), num(r.spread), num(r.amplitude), num(r.amplitudePerTier),
               num(r.angleStep), num(r.angleStep2), num(r.speed), num(r.speedStep), num(r.bulletAngleSpeed),
               num(r.bulletAccel), countText(r.count), countText(r.interval), countText(r.groups), countText(r.waves),
               num(r.waveInterval), num(r.period), num(r.rowInterval), drawingText(r.drawing)});
    }
    return t;
}

Table stages() {
    // Stages 1 … 400: every tier the replays and the soak reach, and beyond the point where each
    // interval stops shrinking.
    Table t{"stages", "the set-up of stages 1 to 400 before a boss fight overrides it",
            {"tier", "inRound", "itemInterval", "patternInterval", "maxBossItems", "patternSet", "bossStage"},
            {}};
    for (int stage = 1; stage <= 400; ++stage) {
        const StageTable::SetUp s = StageTable::forStage(stage);
        t.add("stage " + num(stage), {num(s.tier), num(s.inRound), num(s.itemInterval), num(s.patternInterval),
                                      num(s.maxBossItems), num(s.patternSet), yes(s.bossStage)});
    }
    return t;
}

Table bosses() {
    // All bosses of a fight share the first cell, separated by spaces. Move type 2, health class
    // 1, offset (0, -50) and scale 1.5 read "2/1/0,-50/1.5".
    Table t{"bosses",
            "the boss fights: bosses as move type/health class/offset/scale, then the fight's rhythm, draws and "
            "set piece",
            {"bosses", "alwaysShoot", "itemSeconds", "patternSeconds", "maxItems", "itemKinds", "patterns", "items",
             "greeting", "assistant", "mines", "fires", "drawnNumber"},
            {}};
    for (const BossTable::Row& r : BossTable::rows()) {
        std::string placed;
        for (const BossTable::Placement& p : r.bosses)
            placed += (placed.empty() ? "" : " ") + num(p.moveType) + "/" + num(p.hpClass) + "/" + num(p.offset.x) +
                      "," + num(p.offset.y) + "/" + num(p.scale);
        const BossTable::SetPiece& s = r.setPiece;
        // Number 0 marks the row that stands for all bosses beyond the numbered ones, so it gets a
        // name instead of "boss 0".
        t.add(r.number == 0 ? "every later boss" : "boss " + num(r.number),
              {placed, yes(r.alwaysShoot), num(r.itemSeconds), num(r.patternSeconds), num(r.maxItems),
               list(r.itemKinds), list(r.patterns), yes(s.items), num(s.greeting), num(s.assistant), yes(s.mines),
               firesText(s.fires), yes(r.drawnNumber)});
    }
    return t;
}

Table prices() {
    Table t{"prices", "what everything costs in coins", {"coins"}, {}};
    // The loop follows the array's size, so an added price appears as a new row that the copy
    // lacks. Index 0 is the step "part level 0 to 1".
    for (std::size_t level = 0; level < UpgradeScene::kPartPrices.size(); ++level)
        t.add("part level " + num(level) + " to " + num(level + 1), {num(UpgradeScene::kPartPrices[level])});
    t.add("skill", {num(UpgradeScene::kSkillPrice)});
    t.add("item level step", {num(UpgradeScene::kItemPriceStep)});
    t.add("in-battle shop", {num(UpgradeScene::kShopPrice)});
    t.add("shop: six items", {num(ItemDrops::kBundlePrice)});
    t.add("shop: mines", {num(ItemEffects::kMinePrice)});
    t.add("shop: storm", {num(ItemEffects::kStormPrice)});
    t.add("shop: door skip", {num(ShopLayer::kDoorSkipPrice)});
    return t;
}

Table itemRows() {
    Table t{"items",
            "the upgrade scene's item rows: the stage that opens each, and the bonus text of every level",
            {"unlockStage"},
            {}};
    // The level columns are made from kItemMaxLevel. Raising it changes the header, and
    // differences then reports the columns alone until the copy is written again.
    for (int level = 1; level <= UpgradeScene::kItemMaxLevel; ++level) t.columns.push_back("level " + num(level));
    for (int kind = ItemKind::kFirst; kind <= ItemKind::kLast; ++kind) {
        // The unlock stage goes first because it is the fixed column; the texts follow in the
        // order the level columns were appended.
        std::vector<std::string> cells{num(UpgradeScene::UnlockStage(kind))};
        for (int level = 1; level <= UpgradeScene::kItemMaxLevel; ++level)
            cells.push_back(escaped(UpgradeScene::ItemText(kind, level)));
        t.add("item " + num(kind), cells);
    }
    return t;
}

Table pictures() {
    Table t{"pictures", "the picture emitter's pictures and mazes, line by line from the top ('#' a bullet)",
            {"width", "rows", "line"},
            {}};
    auto addPicture = [&t](const std::string& name, const PatternPictures::Picture& p) {
        for (int line = 0; line < p.rows; ++line) {
            const auto from = static_cast<std::size_t>(line) * static_cast<std::size_t>(p.width);
            const std::string text(p.bitmap.substr(std::min(from, p.bitmap.size()), static_cast<std::size_t>(p.width)));
            // The bars make spaces at either end of a line visible and keep editors from trimming
            // them from the copy.
            t.add(name + " line " + num(line + 1), {num(p.width), num(p.rows), "|" + text + "|"});
        }
    };
    // Pictures are numbered from 0, mazes from 1, hence the different loop bounds.
    for (int k = 0; k < PatternPictures::kCount; ++k) addPicture("picture " + num(k), PatternPictures::picture(k));
    for (int m = 1; m <= PatternPictures::kMazeCount; ++m) addPicture("maze " + num(m), PatternPictures::maze(m));
    return t;
}

// ---------------------------------------------------------------- the copies

std::string copyPath(const Table& t) {
    // Starts from the source tree and not the build directory, so a written copy lands where it is
    // checked in.
    return std::string(ZELBRIN_SOURCE_DIR) + "/tests/battle/tables/" + t.name + ".tsv";
}

// Must stay the mirror of readCopy: a '#' line, a header whose first cell "row" is only a
// placeholder, then one line per row with its name first.
std::string toText(const Table& t) {
    std::string text = "# " + t.about + "\nrow";
    for (const std::string& c : t.columns) text += "\t" + c;
    text += "\n";
    for (const auto& [row, cells] : t.rows) {
        text += row;
        for (const std::string& cell : cells) text += "\t" + cell;
        text += "\n";
    }
    return text;
}

// Empty cells are kept, also at the end of the line: "a", tab, tab, "b" gives "a", "" and "b".
// There is at least one cell whatever the line holds, which readCopy relies on when it takes the
// front.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        cells.push_back(line.substr(at, tab - at));
    cells.push_back(line.substr(at));
    return cells;
}

// The copy as a table, or nothing (and a failure) when it cannot be read.
std::optional<Table> readCopy(const Table& like) {
    std::ifstream in(copyPath(like));
    if (!in) {
        ADD_FAILURE() << copyPath(like) << " is missing; write it with ZELBRIN_WRITE_TABLES=1";
        return std::nullopt;
    }
    Table t{like.name, "", {}, {}};
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        // A row whose name began with '#' would be dropped as a comment; the names built above
        // start with letters.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells = splitTabs(line);
        std::string first = cells.front();
        cells.erase(cells.begin());
        // The first line that is neither empty nor a comment is the header. Its leading "row" has
        // been taken off, as a row's name is, so the columns line up with the cells.
        if (header) {
            t.columns = cells;
            header = false;
        } else {
            t.add(first, cells);
        }
    }
    return t;
}

// Every difference between the code and the copy, one line each: row and column named.
std::vector<std::string> differences(const Table& code, const Table& copy) {
    std::vector<std::string> found;
    // Cells are compared by position, so with different columns each one would be measured against
    // the wrong neighbour. One message stands for the whole table then.
    if (code.columns != copy.columns) {
        found.push_back(code.name + ": the columns differ; the code has " + std::to_string(code.columns.size()) +
                        ", the copy " + std::to_string(copy.columns.size()));
        return found;
    }
    // Points into the copy's rows, which stay put for the length of this call.
    std::map<std::string, const std::vector<std::string>*> copied;
    for (const auto& [row, cells] : copy.rows) copied[row] = &cells;
    for (const auto& [row, cells] : code.rows) {
        auto it = copied.find(row);
        if (it == copied.end()) {
            found.push_back(code.name + ": " + row + " is in the code but not in the copy");
            continue;
        }
        const std::vector<std::string>& kept = *it->second;
        for (std::size_t c = 0; c < code.columns.size(); ++c) {
            // A row cut short in the copy is reported as "(nothing)" for its lacking cells instead
            // of being read past its end.
            const std::string held = c < kept.size() ? kept[c] : "(nothing)";
            if (cells[c] != held)
                found.push_back(code.name + ": " + row + ", column " + code.columns[c] + ": the code holds '" +
                                cells[c] + "', the copy '" + held + "'");
        }
        // Matched rows are taken out, so what remains after the loop is just what the code no
        // longer has. Those rows are reported in the map's name order, not the file's.
        copied.erase(it);
    }
    for (const auto& [row, cells] : copied)
        found.push_back(code.name + ": " + row + " is in the copy but not in the code");
    return found;
}

// The parameter is the function that builds a table, so each test builds its own when it runs.
class GameTables : public ::testing::TestWithParam<Table (*)()> {};

TEST_P(GameTables, EveryCellIsWhatTheCheckedInCopyHolds) {
    const Table code = GetParam()();
    // Without this an empty table would agree with an empty copy, or overwrite a good one in a
    // writing run.
    ASSERT_FALSE(code.rows.empty());
    // Only the exact value "1" writes. The test then skips instead of passing, since nothing was
    // compared; a run without the variable does the comparing.
    if (const char* write = std::getenv("ZELBRIN_WRITE_TABLES"); write && std::string(write) == "1") {
        std::ofstream(copyPath(code)) << toText(code);
        GTEST_SKIP() << "wrote " << copyPath(code);
    }
    std::optional<Table> copy = readCopy(code);
    if (!copy) return;
    // Non-fatal failures, so one run lists all the differences and not just the first.
    for (const std::string& d : differences(code, *copy)) ADD_FAILURE() << d;
}

// The name generator calls the builder just to read its name, while googletest registers the
// tests. The builders therefore can't depend on anything a fixture sets up.
INSTANTIATE_TEST_SUITE_P(Tables, GameTables,
                         ::testing::Values(&patterns, &stages, &bosses, &prices, &itemRows, &pictures),
                         [](const ::testing::TestParamInfo<Table (*)()>& info) { return info.param().name; });

// Tries differences on a copy altered in memory, without touching the files: one changed cell and
// one row taken away.
TEST(GameTables, AChangedCellIsNamedByItsRowAndColumn) {
    const Table code = bosses();
    // These two checks pin the indexes used below, so that a moved row or column fails here and
    // not with a puzzling message further down.
    ASSERT_EQ(code.rows[6].first, "boss 7");
    ASSERT_EQ(code.columns[3], "patternSeconds");
    Table copy = code;
    copy.rows[6].second[3] = "99";
    copy.rows.pop_back();
    const std::vector<std::string> found = differences(code, copy);
    // The messages follow the code's row order, so boss 7 comes before the removed last row.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "bosses: boss 7, column patternSeconds: the code holds '" + code.rows[6].second[3] +
                            "', the copy '99'");
    EXPECT_EQ(found[1], "bosses: every later boss is in the code but not in the copy");
}

}  // namespace
