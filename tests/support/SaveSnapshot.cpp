/*
 * Builds comparable pictures of the player's progress from the game's own insert statements, from
 * updates applied to a model, or from the files on disk. All of them end up in the same sorted
 * maps, so a model and a reading can be compared directly. The text helpers understand just the
 * plain statement shapes used here and are no general SQL parser. Equality leaves `problem` out,
 * so a caller has to check it separately after read().
 */
#include "support/SaveSnapshot.h"

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/LogCapture.h"

#include <sqlite3.h>

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace test {

namespace {

constexpr const char* kTables[] = {"UserTable", "CharacterTable", "UpgradeTable"};
// A key that is not listed here is not read from disk, so a model that sets one would never equal
// a reading.
constexpr const char* kKeys[] = {StoredKeys::kFirstStart, StoredKeys::kGameCount, StoredKeys::kGameOver,
                                 StoredKeys::kLessCost, StoredKeys::kEnableUpgrade};

// Strips spaces only, not tabs or line breaks. The result is a view into the caller's text and
// lives no longer than that text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The whole text has to be one number: " 12 " gives 12, while "12x" and an empty text give false.
// Go by the result and not by `value`, which "12x" has already set to 12.
bool integer(std::string_view text, int& value) {
    text = trimmed(text);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// There is always at least one part, and empty parts are kept: "a,,b" gives three. The parts are
// views into `text`, which has to outlive them.
std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        std::size_t next = text.find(by, at);
        parts.push_back(trimmed(text.substr(at, next == std::string_view::npos ? next : next - at)));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// "insert into T(a,b) values (1,2)" as the row it makes, the first one of its table.
void insertDefault(SaveSnapshot& into, std::string_view insert) {
    const std::string_view prefix = "insert into ";
    // In "insert into T(a,b) values (1,2)" the first brackets are at 13 and 17 and "values (" is
    // at 19, so the numbers run from 27 up to the last bracket at 30. The positions are used
    // unchecked, so the statement must have this shape.
    const std::size_t open = insert.find('('), close = insert.find(')');
    const std::size_t values = insert.find("values (");
    const std::string table(insert.substr(prefix.size(), open - prefix.size()));
    const auto columns = split(insert.substr(open + 1, close - open - 1), ',');
    const auto numbers = split(insert.substr(values + 8, insert.rfind(')') - values - 8), ',');
    // The key starts as 1, which is the row that apply() expects its updates to address.
    SaveSnapshot::Row row {{"ID", 1}};
    for (std::size_t i = 0; i < columns.size() && i < numbers.size(); ++i) {
        int value = 0;
        integer(numbers[i], value);
        row[std::string(columns[i])] = value;
    }
    into.tables[table] = {row};
}

}  // namespace

SaveSnapshot SaveSnapshot::defaults() {
    SaveSnapshot s;
    for (const char* insert :
         {SaveStatements::kInsertUserRow, SaveStatements::kInsertCharacterRow, SaveStatements::kInsertUpgradeRow})
        insertDefault(s, insert);
    return s;
}

bool SaveSnapshot::apply(const std::string& update) {
    std::string_view text = update;
    const std::string_view prefix = "update ", set = " set ", where = " where ID = 1";
    // The length is tested before the tail is cut out, since the unsigned subtraction would wrap
    // round for a text shorter than `where`.
    if (text.substr(0, prefix.size()) != prefix || text.size() < where.size() ||
        text.substr(text.size() - where.size()) != where)
        return false;
    text.remove_suffix(where.size());
    const std::size_t setAt = text.find(set);
    if (setAt == std::string_view::npos) return false;
    auto found = tables.find(std::string(text.substr(prefix.size(), setAt - prefix.size())));
    // The condition on ID is not evaluated against the row; the table simply has to hold exactly
    // one, which is taken to be the row meant.
    if (found == tables.end() || found->second.size() != 1) return false;
    // Changes go into a copy, so a bad number or an unknown column halfway through leaves the
    // model as it was. "update T set a = 5, b = 7 where ID = 1" changes both columns or neither.
    Row changed = found->second[0];
    for (std::string_view assignment : split(text.substr(setAt + set.size()), ',')) {
        const std::size_t equals = assignment.find('=');
        int value = 0;
        if (equals == std::string_view::npos || !integer(assignment.substr(equals + 1), value)) return false;
        auto column = changed.find(std::string(trimmed(assignment.substr(0, equals))));
        if (column == changed.end()) return false;
        column->second = value;
    }
    found->second[0] = changed;
    return true;
}

SaveSnapshot SaveSnapshot::read(const std::string& directory, const std::string& scratch) {
    SaveSnapshot s;
    namespace fs = std::filesystem;
    std::error_code error;
    // `scratch` is wiped first, so a journal from an earlier reading cannot end up beside the new
    // copy. Pass a directory whose content may be lost.
    fs::remove_all(scratch, error);
    fs::create_directories(scratch, error);
    const fs::path save = fs::path(directory) / "save.sqlite";
    const fs::path copy = fs::path(scratch) / "save.sqlite";
    // SQLite finds a journal by the database's name plus a suffix, so the side files are copied
    // under matching names. Without them an interrupted transaction could not be rolled back in
    // the copy.
    for (const char* suffix : {"", "-journal", "-wal"}) {
        fs::path from = save.string() + suffix;
        if (fs::exists(from)) fs::copy_file(from, copy.string() + suffix, error);
    }

    // With no save file `tables` stays empty, the same as in nothing().
    if (fs::exists(copy)) {
        sqlite3* db = nullptr;
        // Write access is needed to roll a journal back. SQLITE_OPEN_CREATE is left out, so
        // opening never makes a new database.
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            s.problem = std::string("the save file does not open: ") + sqlite3_errmsg(db);
        } else {
            sqlite3_stmt* query = nullptr;
            std::string verdict;
            if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &query, nullptr) == SQLITE_OK)
                while (sqlite3_step(query) == SQLITE_ROW)
                    verdict += reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            else
                verdict = sqlite3_errmsg(db);
            sqlite3_finalize(query);
            // A sound file gives the single row "ok"; faults come as one or more other rows, which
            // are strung together into the message.
            if (verdict != "ok") s.problem = "integrity check: " + verdict;

            for (const char* table : kTables) {
                query = nullptr;
                if (sqlite3_prepare_v2(db, (std::string("select * from ") + table).c_str(), -1, &query, nullptr) !=
                    SQLITE_OK) {
                    sqlite3_finalize(query);
                    continue;  // no such table
                }
                // Taking the reference creates the entry, so a table without rows shows up as an
                // empty list and differs from a missing table, which gets no entry.
                std::vector<Row>& rows = s.tables[table];
                int step = SQLITE_OK;
                while ((step = sqlite3_step(query)) == SQLITE_ROW) {
                    Row row;
                    for (int i = 0; i < sqlite3_column_count(query); ++i)
                        row[sqlite3_column_name(query, i)] = sqlite3_column_int(query, i);
                    rows.push_back(row);
                }
                // The loop also stops on an error, and only SQLITE_DONE means that all rows were
                // seen. The message is fetched before finalizing, while it still belongs to this
                // query.
                if (step != SQLITE_DONE) s.problem += std::string(" reading ") + table + ": " + sqlite3_errmsg(db);
                sqlite3_finalize(query);
            }
        }
        // Runs after a failed open as well, because SQLite usually hands back a handle even then,
        // and it has to be released.
        sqlite3_close(db);
    }

    // The store logs what it finds wrong with the file; anything it says while reading is a
    // problem, since the game only ever writes whole files. Sweeping away the temporary file of
    // a flush the kill cut off is what a start does, not a fault of the file.
    {
        LogCapture log;
        // The shared FileUtils is pointed at `directory` and not set back, so a caller that needs
        // another writable path afterwards has to set it again.
        eng::FileUtils::instance().setWritablePath(directory);
        eng::KeyValueStore& store = eng::KeyValueStore::instance();
        store.resetForTests();
        store.reload();
        // Asking hasKey first keeps a missing key out of the map instead of recording a default
        // value for it.
        for (const char* key : kKeys)
            if (store.hasKey(key)) s.keys[key] = store.getIntegerForKey(key);
        store.resetForTests();
        for (const std::string& line : log.lines())
            if (line.find("temporary file(s) of") == std::string::npos) s.problem += " preferences: " + line;
    }
    return s;
}

std::string SaveSnapshot::describe() const {
    std::string out;
    // The maps run in sorted order, so equal snapshots give equal text. A table T with one row
    // holding just ID 1 prints as "T: { ID=1 }".
    for (const auto& [table, rows] : tables) {
        out += table + ":";
        for (const Row& row : rows) {
            out += " {";
            for (const auto& [column, value] : row) out += " " + column + "=" + std::to_string(value);
            out += " }";
        }
        out += "\n";
    }
    if (tables.empty()) out += "no tables\n";
    out += "keys:";
    for (const auto& [key, value] : keys) out += " " + key + "=" + std::to_string(value);
    out += "\n";
    return out;
}

}  // namespace test
