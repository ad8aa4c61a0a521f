#include "save/SaveDatabase.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "save/SaveStatements.h"
#include "save/StoredRanges.h"

#include <sqlite3.h>

#include <vector>

namespace {

// The one-shot executor's message, or the connection's own when it gave none (a connection that
// never opened answers without one).
class ExecResult {
public:
    ExecResult(sqlite3* db, const char* statement) {
        char* error = nullptr;
        code_ = sqlite3_exec(db, statement, nullptr, nullptr, &error);
        if (code_ != SQLITE_OK) message_ = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
    }
    bool ok() const { return code_ == SQLITE_OK; }
    int code() const { return code_; }
    const char* message() const { return message_.c_str(); }

private:
    int code_ = SQLITE_OK;  // the executor's result
    std::string message_;   // empty when it succeeded
};

// Opens the save file; a refused open is logged with its code and still hands back the handle,
// which must be closed whatever happened.
//
// Commits go to a write-ahead log beside the file and wait on no disk flush: a killed process
// loses no committed write, only a power cut can lose the last ones, and the file stays
// consistent. A file written in the rollback-journal mode of older builds is converted by the
// boot; one that cannot be (read-only, another writer holding it) keeps its mode until a later
// boot, and every operation goes on as before. Only the boot's connection merges the log back
// into the file when it closes (the one wait on the disk per launch); the reads and writes of play
// leave it there for the next opener, so that none of them waits on the disk inside a frame.
sqlite3* openSave(const std::string& file, bool& opened, bool boot) {
    sqlite3* db = nullptr;
    int code = sqlite3_open(file.c_str(), &db);
    opened = code == SQLITE_OK;
    if (!opened) {
        ENG_LOG("open database failed,  number%d", code);
        return db;
    }
    // The mode is kept in the file itself, so the boot's conversion holds for every later open;
    // a reader never writes it, so that reading a file that is not there yet leaves it empty.
    if (boot) sqlite3_exec(db, "pragma journal_mode = wal", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "pragma synchronous = normal", nullptr, nullptr, nullptr);
    if (!boot) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The log and its index stay beside the file once made, emptied rather than removed: a full
    // disk or a folder that can no longer be written to would not let them be made again, and
    // without them the file could not even be read.
    // Emptied means cut to nothing: frames left in a log could be laid over a file put in its place.
    sqlite3_exec(db, "pragma journal_size_limit = 0", nullptr, nullptr, nullptr);
    int keep = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    return db;
}

// Still inside the creation's transaction: SQLite ends a transaction by itself after some
// failures (a full disk, a lost lock), and a row written after that would stand alone.
bool inTransaction(sqlite3* db) {
    return db && sqlite3_get_autocommit(db) == 0;
}

// Runs a "select count(*)" into `rows`; false when it did not run to its end.
bool countRows(sqlite3* db, const char* statement, int& rows, bool logRows) {
    sqlite3_stmt* count = nullptr;
    bool done = false;
    if (sqlite3_prepare_v2(db, statement, -1, &count, nullptr) == SQLITE_OK) {
        int step = SQLITE_OK;
        while ((step = sqlite3_step(count)) == SQLITE_ROW) {
            rows = sqlite3_column_int(count, 0);
            if (logRows) ENG_LOG("rows : %d", rows);
        }
        done = step == SQLITE_DONE;
    }
    sqlite3_finalize(count);
    return done;
}

}  // namespace

std::string SaveDatabase::path() {
    return eng::FileUtils::instance().getWritablePath() + "save.sqlite";
}

bool SaveDatabase::createDefaults() { return createDefaults(std::span<const std::string>()); }

// A killed process must never leave a player record without its equipment and upgrade rows:
// the boot only looks at the player record, so such a file would never be repaired. Everything
// the boot writes goes into one transaction; a crash leaves either nothing or everything. The
// updates given go into the same transaction, after the rows they address.
bool SaveDatabase::createDefaults(std::span<const std::string> updates) {
    ENG_LOG("111");
    const std::string file = path();
    ENG_LOG("%s", file.c_str());

    bool opened = false;
    sqlite3* db = openSave(file, opened, true);
    bool whole = opened;

    // A folder that can no longer be written to leaves the log read-only, and no write lock can
    // be had: a plain transaction still reads a complete save, which needs nothing written.
    ExecResult begin(db, "begin immediate");
    if ((begin.code() & 0xff) == SQLITE_READONLY) begin = ExecResult(db, "begin");
    const bool transaction = begin.ok();
    if (!transaction) {
        ENG_LOG("begin transaction failed : %s", begin.message());
        whole = false;
    }

    for (const char* creation : {SaveStatements::kCreateCharacterTable, SaveStatements::kCreateUserTable,
                                 SaveStatements::kCreateUpgradeTable}) {
        const ExecResult created(db, creation);
        if (!created.ok()) {
            ENG_LOG("create table failed : %s", created.message());
            whole = false;
        }
    }

    // The player record alone tells whether the rows are there; when it is missing, the other
    // tables gain a default row only if they have none, so that equipment and upgrades a
    // player record was lost beside are kept, and stay the rows that every update addresses.
    int rows = 0;
    if (!countRows(db, SaveStatements::kCountUserRows, rows, true)) whole = false;

    if (rows == 0) {
        struct Default {
            const char* count;      // rows already there; null: the player record, known empty
            const char* insertion;  // the default row
        };
        const Default defaults[] = {{nullptr, SaveStatements::kInsertUserRow},
                                    {SaveStatements::kCountCharacterRows, SaveStatements::kInsertCharacterRow},
                                    {SaveStatements::kCountUpgradeRows, SaveStatements::kInsertUpgradeRow}};
        for (const Default& d : defaults) {
            if (!transaction || !inTransaction(db)) {
                ENG_LOG("Insert skipped : the default rows are only written together");
                whole = false;
                break;
            }
            int present = 0;
            if (d.count && !countRows(db, d.count, present, false)) {
                whole = false;
                break;
            }
            if (present > 0) continue;
            const ExecResult inserted(db, d.insertion);
            if (!inserted.ok()) {
                ENG_LOG("Insert Error : Code:%d  Msg:%s", inserted.code(), inserted.message());
                whole = false;
            }
        }
    }

    for (const std::string& update : updates) {
        if (!whole || !inTransaction(db)) {
            whole = false;
            break;
        }
        const ExecResult result(db, update.c_str());
        if (!result.ok()) ENG_LOG("update failed : %s", result.message());
        else if (sqlite3_changes(db) == 0) ENG_LOG("update failed : no row for \"%s\"", update.c_str());
        whole = whole && result.ok() && sqlite3_changes(db) > 0;
    }

    if (inTransaction(db)) {
        if (whole) {
            const ExecResult commit(db, "commit");
            if (!commit.ok()) {
                ENG_LOG("commit failed : %s", commit.message());
                whole = false;
            }
        }
        if (!whole && inTransaction(db)) {
            const ExecResult rollback(db, "rollback");
            ENG_LOG("save database creation rolled back");
        }
    }

    sqlite3_close(db);
    return whole;
}

std::optional<std::string> SaveDatabase::format(std::string_view text, std::span<const int> values) {
    if (countPlaceholders(text) != static_cast<int>(values.size())) return std::nullopt;
    std::string out;
    out.reserve(text.size() + values.size() * 11);
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            out += std::to_string(values[next++]);
            ++i;  // the 'd'
        } else {
            out += text[i];
        }
    }
    return out;
}

bool SaveDatabase::readInto(const char* statement, std::span<int* const> fields) {
    bool opened = false;
    sqlite3* db = openSave(path(), opened, false);
    bool done = false;
    if (opened) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, statement, -1, &query, nullptr) == SQLITE_OK) {
            // Rows are gathered aside and handed over only once the statement has run to its end,
            // so a failure halfway leaves the caller's values as they were.
            std::vector<int> row;
            for (int* field : fields) row.push_back(*field);
            const int columns = sqlite3_column_count(query);
            bool any = false;
            int step = SQLITE_OK;
            while ((step = sqlite3_step(query)) == SQLITE_ROW) {
                for (int i = 0; i < columns && i < static_cast<int>(row.size()); ++i) {
                    const char* name = sqlite3_column_name(query, i);
                    const int value = sqlite3_column_int(query, i);
                    row[static_cast<std::size_t>(i)] = name ? StoredRanges::column(name, value) : value;
                }
                any = true;
            }
            done = step == SQLITE_DONE;
            if (done && any)
                for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = row[i];
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return done;
}

bool SaveDatabase::execute(std::string_view statement, std::span<const int> values) {
    const std::optional<std::string> text = format(statement, values);
    if (!text) {
        ENG_LOG("update refused : values do not match \"%.*s\"", static_cast<int>(statement.size()),
                statement.data());
        return false;
    }
    bool opened = false;
    sqlite3* db = openSave(path(), opened, false);
    bool stored = false;
    if (opened) {
        const ExecResult result(db, text->c_str());
        if (!result.ok()) ENG_LOG("update failed : %s", result.message());
        // Every update addresses the one row; when it is missing the value went nowhere.
        else if (sqlite3_changes(db) == 0) ENG_LOG("update failed : no row for \"%s\"", text->c_str());
        else stored = true;
    }
    sqlite3_close(db);
    return stored;
}
