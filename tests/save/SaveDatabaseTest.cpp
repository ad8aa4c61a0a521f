/*
 * Exercises the save file from two sides: SaveDatabase creates, reads and updates it, and a
 * separate SQLite connection checks what really reached the disk. The fixture points the writable
 * path at a temporary directory and captures the log, so exact log lines can be compared too.
 * Tests run from the first launch through interrupted creation to ordinary reads and writes. A
 * parameterised suite at the end puts the file into an unusable or unwritable state, runs boot,
 * read and update against it, then lifts the obstacle and compares the file with what it held
 * before.
 */
#include "save/SaveDatabase.h"

#include "engine/FileUtils.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/UnprivilegedFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Row = std::vector<int>;

// A second connection straight to the file, looking at it the way any other tool would.
class RawFile {
public:
    // sqlite3_open makes the file when it is missing, which is how tables can be set up before the
    // game has run. If this is the last connection to a write-ahead-log file, closing it normally
    // merges the log into the file, so the scopes around RawFile objects in the tests decide when
    // the bytes on disk are complete.
    explicit RawFile(const std::string& file) { sqlite3_open(file.c_str(), &db_); }
    ~RawFile() { sqlite3_close(db_); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // Gives back SQLite's result code and drops any result rows. Callers compare it with
    // SQLITE_OK, so a setup statement that fails stops the test at that point and not at some
    // later, puzzling comparison.
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

    // Reads every column as an int, which is enough for the game's tables. Text that isn't a
    // number comes out as 0: in sqlite_sequence the name column reads as 0 and the seq column
    // carries the information.
    std::vector<Row> rows(const std::string& sql) {
        std::vector<Row> out;
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) {
            // A query that can't be prepared fails the test but doesn't end it, and the caller
            // gets an empty list. The SQL is printed because the mistake is usually a missing
            // table.
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(query) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(query); ++i) row.push_back(sqlite3_column_int(query, i));
            out.push_back(row);
        }
        sqlite3_finalize(query);
        return out;
    }

    // Returns -1 when the query itself failed, so a missing table can't pass for an empty one,
    // which gives 0.
    int count(const std::string& table) {
        std::vector<Row> result = rows("select count(*) from " + table);
        return result.empty() ? -1 : result[0][0];
    }

    // "name type" of each column, and whether it is the key, in table order
    std::vector<std::string> columns(const std::string& table) {
        std::vector<std::string> out;
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db_, ("pragma table_info(" + table + ")").c_str(), -1, &query, nullptr);
        while (sqlite3_step(query) == SQLITE_ROW) {
            // In the result of table_info, column 1 is the name, column 2 the declared type and
            // column 5 is nonzero for a primary key column. The ID column therefore becomes "ID
            // INTEGER key" and the shop column "shop INTEGER".
            std::string column = reinterpret_cast<const char*>(sqlite3_column_text(query, 1));
            column += " ";
            column += reinterpret_cast<const char*>(sqlite3_column_text(query, 2));
            if (sqlite3_column_int(query, 5)) column += " key";
            out.push_back(column);
        }
        sqlite3_finalize(query);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// A file that doesn't exist gives an empty string, the same as a file of zero length.
// ReadersAndWritersBeforeCreationChangeNothing relies on this to use one check for both of its
// starting states.
std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In table order: ID, top_stage, now_stage, coin, get_coin, effect_sound, bg_sound, boss, bonus. A
// new player thus stands at stage 1 with 3000 coins and zero in the remaining columns.
const Row kDefaultUser = {1, 1, 1, 3000, 0, 0, 0, 0, 0};
const Row kDefaultCharacter = {1, 0, 0, 0, 0, 0, 0, 0};
// The ID comes first, then shop, then the nineteen items, 21 values in all. Item k sits at index k
// + 1, so item_4 is at index 5.
const Row kDefaultUpgrade = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class SaveDatabaseTest : public ::testing::Test {
protected:
    // The members are built before SetUp runs, so the temporary directory already exists here.
    // Without this call SaveDatabase would work on whatever writable path was set earlier in the
    // process.
    void SetUp() override { ASSERT_TRUE(eng::FileUtils::instance().setWritablePath(dir.path())); }

    std::string file() const { return dir.file("save.sqlite"); }

    // Compares whole tables and not just row 1, so a duplicated default row fails here as surely
    // as a missing or changed one.
    void expectDefaults() {
        RawFile raw(file());
        EXPECT_EQ(raw.rows("select * from UserTable"), std::vector<Row>{kDefaultUser});
        EXPECT_EQ(raw.rows("select * from CharacterTable"), std::vector<Row>{kDefaultCharacter});
        EXPECT_EQ(raw.rows("select * from UpgradeTable"), std::vector<Row>{kDefaultUpgrade});
    }

    // the three tables as the game creates them, without any row
    void createEmptyTables() {
        // The journal mode is stored in the file itself. Setting it here leaves the boot no change
        // of mode to write, which the byte comparison in
        // PlayerRecordAloneDecidesWhetherRowsAreWritten needs. The connection closes when the
        // function returns, before the test goes on.
        RawFile raw(file());
        ASSERT_EQ(raw.exec("pragma journal_mode = wal"), SQLITE_OK);  // as the boot leaves it
        for (const char* creation : {SaveStatements::kCreateCharacterTable, SaveStatements::kCreateUserTable,
                                     SaveStatements::kCreateUpgradeTable})
            ASSERT_EQ(raw.exec(creation), SQLITE_OK);
    }

    test::TempDir dir;
    test::LogCapture log;
};

// --- the first launch -------------------------------------------------------------------------

TEST_F(SaveDatabaseTest, PathIsTheWritableDirectoryFollowedBySaveFile) {
    EXPECT_EQ(SaveDatabase::path(), dir.path() + "/save.sqlite");
    test::TempDir other;
    ASSERT_TRUE(eng::FileUtils::instance().setWritablePath(other.path()));
    EXPECT_EQ(SaveDatabase::path(), other.path() + "/save.sqlite");  // asked anew, never cached
}

TEST_F(SaveDatabaseTest, FirstLaunchGivesEachTableItsDefaultRow) {
    for (bool emptyFileFirst : {false, true}) {
        SCOPED_TRACE(emptyFileFirst ? "an empty file" : "no file");
        std::filesystem::remove(file());
        // Opening the stream for output creates a file of zero length, and SQLite takes such a
        // file for a new, empty database. The expected result is therefore the same as with no
        // file.
        if (emptyFileFirst) std::ofstream(file()).close();
        log.clear();

        EXPECT_TRUE(SaveDatabase::createDefaults());

        expectDefaults();
        // The number logged is the count of player rows found before anything was inserted: 0
        // here, although expectDefaults has just found the new rows, and 1 in the second-launch
        // test below.
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"111", file(), "rows : 0"}));
    }
}

TEST_F(SaveDatabaseTest, SecondLaunchChangesNothing) {
    ASSERT_TRUE(SaveDatabase::createDefaults());
    // Moves the coins away from the default 3000 and the gain away from 0. If the second boot
    // wrote the defaults again, the comparison would show it.
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, 45000, 120));
    // The write waits in the log beside the file; the boot merges it in and writes nothing else.
    const auto everything = [this] {
        // Compares contents through SQL because the bytes of the file may change when the log is
        // merged. sqlite_sequence is included since it keeps the highest ID handed out for
        // autoincrement tables: an insertion with a new ID would show there even if the row were
        // gone again.
        RawFile raw(file());
        std::vector<Row> rows;
        for (const char* table : {"UserTable", "CharacterTable", "UpgradeTable", "sqlite_sequence"})
            for (const Row& row : raw.rows(std::string("select * from ") + table)) rows.push_back(row);
        return rows;
    };
    const std::vector<Row> before = everything();
    log.clear();

    EXPECT_TRUE(SaveDatabase::createDefaults());

    EXPECT_EQ(everything(), before);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"111", file(), "rows : 1"}));
}

// Saves written by older builds use the rollback journal; the boot turns them to the
// write-ahead log and keeps every value, and what is written afterwards is seen by any other
// connection and stays when the boot merges the log into the file.
TEST_F(SaveDatabaseTest, AnOlderRollbackJournalSaveKeepsItsValuesAndTakesTheLog) {
    const auto journalMode = [this] {
        sqlite3* db = nullptr;
        sqlite3_open(file().c_str(), &db);
        sqlite3_stmt* query = nullptr;
        std::string mode;
        if (sqlite3_prepare_v2(db, "pragma journal_mode", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        sqlite3_finalize(query);
        sqlite3_close(db);
        return mode;
    };
    {
        // No journal mode is set on this connection, unlike in createEmptyTables, so the file is
        // made with SQLite's default rollback journal. The block closes the connection before the
        // mode is asked for.
        RawFile older(file());
        for (const char* creation : {SaveStatements::kCreateCharacterTable, SaveStatements::kCreateUserTable,
                                     SaveStatements::kCreateUpgradeTable})
            ASSERT_EQ(older.exec(creation), SQLITE_OK);
        // The values differ from the defaults. The two sound columns also differ from each other,
        // effect_sound 1 and bg_sound 0, so a reader that mixed them up would be noticed.
        ASSERT_EQ(older.exec("insert into UserTable values (1, 12, 9, 4321, 99, 1, 0, 3, 2)"), SQLITE_OK);
        ASSERT_EQ(older.exec(SaveStatements::kInsertCharacterRow), SQLITE_OK);
        ASSERT_EQ(older.exec(SaveStatements::kInsertUpgradeRow), SQLITE_OK);
    }
    ASSERT_EQ(journalMode(), "delete");

    EXPECT_TRUE(SaveDatabase::createDefaults());
    EXPECT_EQ(journalMode(), "wal");
    // Filled with -7, a number this save holds nowhere, so a field the reader failed to set would
    // stand out. The read tests below start from -1 or -7 for the same reason.
    Row info(8, -7);
    ASSERT_TRUE(SaveDatabase::read(SaveStatements::kSelectBattleInfo, info[0], info[1], info[2], info[3], info[4],
                                   info[5], info[6], info[7]));
    EXPECT_EQ(info, (Row{12, 9, 4321, 99, 0, 1, 3, 2}));  // sounds read background first
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, 5000, 120));
    EXPECT_EQ(RawFile(file()).rows("select * from UserTable"), (std::vector<Row>{{1, 12, 9, 5000, 120, 1, 0, 3, 2}}));

    // The boot merges the log back: the file alone then holds everything.
    EXPECT_TRUE(SaveDatabase::createDefaults());
    // file_size throws when the file is missing, so this asks for two things: the log still lies
    // beside the save, and it has been emptied.
    EXPECT_EQ(std::filesystem::file_size(file() + "-wal"), 0u);
    const std::string copy = dir.file("copy.sqlite");
    // Copies the main file without its log. The copy can only show 5000 coins and a gain of 120 if
    // the merge really moved the last update into the main file.
    std::filesystem::copy_file(file(), copy);
    EXPECT_EQ(RawFile(copy).rows("select * from UserTable"), (std::vector<Row>{{1, 12, 9, 5000, 120, 1, 0, 3, 2}}));
}

TEST_F(SaveDatabaseTest, SchemaAsTheCommandLineToolSeesIt) {
    ASSERT_TRUE(SaveDatabase::createDefaults());

    // The path is quoted for the shell, and the tool's error output is joined to its normal
    // output. If the tool is missing or fails, its message lands in `schema` and is printed by the
    // assertion on pclose.
    const std::string command = "sqlite3 '" + file() + "' .schema 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string schema;
    // A line longer than the buffer arrives in several pieces that are simply appended one after
    // another, so the buffer size has no effect on the result.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) schema += buffer;
    ASSERT_EQ(::pclose(pipe), 0) << "the sqlite3 command-line tool is needed here: " << schema;

    // SQLite keeps the text of a create statement as it was given, so this pins the spelling and
    // spacing of the game's statements as well as the columns. The tables stand in order of
    // creation. sqlite_sequence is SQLite's own: it appears along with the first autoincrement
    // table, hence its place after CharacterTable.
    EXPECT_EQ(schema,
              "CREATE TABLE CharacterTable(ID integer primary key autoincrement, front integer, middle integer, "
              "back integer, skill_1 integer, skill_2 integer, skill_3 integer, skill_4 integer);\n"
              "CREATE TABLE sqlite_sequence(name,seq);\n"
              "CREATE TABLE UserTable(ID integer primary key autoincrement, top_stage integer, now_stage integer, "
              "coin integer, get_coin integer, effect_sound integer, bg_sound integer, boss integer, "
              "bonus integer);\n"
              "CREATE TABLE UpgradeTable(ID integer primary key autoincrement, shop integer, item_1 integer, "
              "item_2 integer, item_3 integer, item_4 integer, item_5 integer, item_6 integer, item_7 integer, "
              "item_8 integer, item_9 integer, item_10 integer, item_11 integer, item_12 integer, "
              "item_13 integer, item_14 integer, item_15 integer, item_16 integer, item_17 integer, "
              "item_18 integer, item_19 integer);\n");
}

TEST_F(SaveDatabaseTest, ColumnsInTableOrder) {
    ASSERT_TRUE(SaveDatabase::createDefaults());
    // The type is expected in capitals although the schema text above has it in small letters:
    // table_info reports the type in its own spelling, not as a quotation of the create statement.
    std::vector<std::string> upgrade = {"ID INTEGER key", "shop INTEGER"};
    for (int k = 1; k <= 19; ++k) upgrade.push_back("item_" + std::to_string(k) + " INTEGER");
    const struct {
        const char* table;
        std::vector<std::string> columns;
    } cases[] = {
        {"UserTable",
         {"ID INTEGER key", "top_stage INTEGER", "now_stage INTEGER", "coin INTEGER", "get_coin INTEGER",
          "effect_sound INTEGER", "bg_sound INTEGER", "boss INTEGER", "bonus INTEGER"}},
        {"CharacterTable",
         {"ID INTEGER key", "front INTEGER", "middle INTEGER", "back INTEGER", "skill_1 INTEGER",
          "skill_2 INTEGER", "skill_3 INTEGER", "skill_4 INTEGER"}},
        {"UpgradeTable", upgrade},
    };
    RawFile raw(file());
    for (const auto& c : cases) EXPECT_EQ(raw.columns(c.table), c.columns) << c.table;
}

TEST_F(SaveDatabaseTest, PlayerRecordAloneDecidesWhetherRowsAreWritten) {
    createEmptyTables();
    {
        RawFile raw(file());
        ASSERT_EQ(raw.exec("insert into UserTable values (1, 7, 5, 123, 4, 1, 0, 2, 1)"), SQLITE_OK);
    }
    // Taken after the block has closed its connection, so that the inserted row has been merged
    // from the log into the file and belongs to the bytes being compared.
    const std::string before = bytesOf(file());

    EXPECT_TRUE(SaveDatabase::createDefaults());

    EXPECT_EQ(bytesOf(file()), before);
    RawFile raw(file());
    // CharacterTable and UpgradeTable stay empty: one row in UserTable is enough for the boot to
    // take the save as existing. The log check below also rules out an attempted or skipped
    // insertion.
    EXPECT_EQ(raw.count("CharacterTable"), 0);
    EXPECT_EQ(raw.count("UpgradeTable"), 0);
    EXPECT_FALSE(log.contains("Insert"));
}

// --- a first launch cut short -----------------------------------------------------------------

// A default row that cannot be written takes the ones before it back with it, so the file never
// holds a player record without its equipment and upgrades.
TEST_F(SaveDatabaseTest, DefaultRowsAreWrittenAllOrNone) {
    // Each table in turn is the one that refuses, so the failure falls on the first, a middle and
    // the last insertion, whatever order the creation uses.
    for (const char* refusing : {"UserTable", "CharacterTable", "UpgradeTable"}) {
        SCOPED_TRACE(refusing);
        std::filesystem::remove(file());
        createEmptyTables();
        {
            RawFile raw(file());
            // raise(abort) undoes just the statement that fired the trigger and leaves the
            // surrounding transaction open. Rows inserted earlier disappear only if createDefaults
            // itself rolls back, and that is what the three counts check.
            ASSERT_EQ(raw.exec(std::string("create trigger refuse before insert on ") + refusing +
                               " begin select raise(abort, 'disk pulled'); end"),
                      SQLITE_OK);
        }
        log.clear();

        EXPECT_FALSE(SaveDatabase::createDefaults());

        // Code 19 is SQLITE_CONSTRAINT, the result of a raise in a trigger, and the message is the
        // text given to raise. The log must carry both.
        EXPECT_TRUE(log.contains("Insert Error : Code:19  Msg:disk pulled"));
        RawFile raw(file());
        EXPECT_EQ(raw.count("UserTable"), 0);
        EXPECT_EQ(raw.count("CharacterTable"), 0);
        EXPECT_EQ(raw.count("UpgradeTable"), 0);

        // Nothing half-done stays behind, so the next launch finishes the job.
        ASSERT_EQ(raw.exec("drop trigger refuse"), SQLITE_OK);
        EXPECT_TRUE(SaveDatabase::createDefaults());
        expectDefaults();
    }
}

// Updates given with the creation go in with the default rows or not at all: one that is refused
// takes the rows back, so the next launch starts from a clean file again.
TEST_F(SaveDatabaseTest, UpdatesGivenWithTheCreationAreWrittenWithTheRowsOrNotAtAll) {
    const std::vector<std::string> updates = {"update CharacterTable set front = 5, skill_2 = 1 where ID = 1",
                                              "update UserTable set coin = 77 where ID = 1"};
    // On a new file the rows go in first and the updates then change them: front goes from 0 to 5,
    // skill_2 from 0 to 1 and the coins from 3000 to 77, while the other equipment columns keep
    // their defaults.
    EXPECT_TRUE(SaveDatabase::createDefaults(updates));
    {
        RawFile raw(file());
        EXPECT_EQ(raw.rows("select * from CharacterTable"), (std::vector<Row>{{1, 5, 0, 0, 0, 1, 0, 0}}));
        EXPECT_EQ(raw.rows("select coin from UserTable"), (std::vector<Row>{{77}}));
    }

    struct Case {
        const char* name;
        const char* trigger;  // set up before the creation; empty for none
        std::string update;
        const char* logged;
    };
    // The three cases fail in different ways. The trigger makes SQLite report an error while the
    // update runs. The update for ID 2 is valid SQL that merely changes no row, and createDefaults
    // has to count that as a failure too. The unknown table is refused before anything can run.
    const Case cases[] = {
        {"refused by the file",
         "create trigger refuse before update on UserTable begin select raise(abort, 'disk pulled'); end",
         "update UserTable set coin = 1 where ID = 1", "update failed : disk pulled"},
        {"addressing no row", "", "update UserTable set coin = 1 where ID = 2", "update failed : no row for"},
        {"no statement", "", "update NoTable set coin = 1", "update failed : no such table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        createEmptyTables();
        if (*c.trigger) {
            ASSERT_EQ(RawFile(file()).exec(c.trigger), SQLITE_OK);
        }
        log.clear();

        EXPECT_FALSE(SaveDatabase::createDefaults(std::vector<std::string>{c.update}));

        EXPECT_TRUE(log.contains(c.logged));
        RawFile raw(file());
        // The update fails after the default rows were inserted, so zero rows here mean that the
        // insertions were undone together with it.
        EXPECT_EQ(raw.count("UserTable"), 0);
        EXPECT_EQ(raw.count("CharacterTable"), 0);
        EXPECT_EQ(raw.count("UpgradeTable"), 0);
    }
}

constexpr int kKilled = 42;  // exit status of a child that died inside the creation

// _exit ends the process at once, without destructors, exit handlers or a rollback. SQLite gets no
// chance to tidy up, much as if the process had been killed from outside.
void dieNow(sqlite3_context*, int, sqlite3_value**) { ::_exit(kKilled); }

// Has the form SQLite expects of an extension's entry point and returns its result code. It gives
// the connection a function `die` without arguments for the trigger to call.
int addDieFunction(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_create_function(db, "die", 0, SQLITE_UTF8, nullptr, dieNow, nullptr, nullptr);
}

// The process is killed right after one of the default rows went in, before anything was
// committed; what the next launch finds must be all or nothing.
TEST_F(SaveDatabaseTest, ProcessKilledDuringCreationLeavesNoPartialRows) {
    for (const char* lastWritten : {"UserTable", "CharacterTable", "UpgradeTable"}) {
        SCOPED_TRACE(lastWritten);
        std::filesystem::remove(file());
        createEmptyTables();
        {
            RawFile raw(file());
            // SQLite doesn't look up the functions in a trigger's body when the trigger is
            // created, so this connection can name die() without having it. It is looked up when
            // an insertion fires the trigger.
            ASSERT_EQ(raw.exec(std::string("create trigger killed after insert on ") + lastWritten +
                               " begin select die(); end"),
                      SQLITE_OK);
        }

        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // SaveDatabase opens connections the test can't reach, so `die` is registered for
            // those opened in this process from now on. Doing it after the fork keeps it in the
            // child, and the parent's connections are unaffected. The cast is needed because
            // sqlite3_auto_extension takes a plain function pointer.
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(addDieFunction));
            // Should not return, because the trigger ends the process inside it. If it does, the
            // child leaves with status 0, which the parent reports as a failure, and it doesn't
            // run on into the rest of the test program.
            SaveDatabase::createDefaults();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), kKilled) << "the child was meant to die inside the creation";

        RawFile raw(file());
        // Nothing had been committed when the child died, so the rows it had inserted must be
        // ignored by this new connection. The other two tables are compared with this count to
        // show that the three agree.
        const int user = raw.count("UserTable");
        EXPECT_EQ(user, 0);
        EXPECT_EQ(raw.count("CharacterTable"), user);
        EXPECT_EQ(raw.count("UpgradeTable"), user);

        ASSERT_EQ(raw.exec("drop trigger killed"), SQLITE_OK);
        EXPECT_TRUE(SaveDatabase::createDefaults());
        expectDefaults();
    }
}

// --- reading and writing ----------------------------------------------------------------------

TEST_F(SaveDatabaseTest, ReadersTakeTheirColumnsInOrder) {
    ASSERT_TRUE(SaveDatabase::createDefaults());
    {
        RawFile raw(file());
        // Each column gets a number of its own, from 11 to 18. A reader that took a wrong column
        // or swapped two would return a number belonging to another field.
        ASSERT_EQ(raw.exec("update UserTable set top_stage = 11, now_stage = 12, coin = 13, get_coin = 14, "
                           "effect_sound = 15, bg_sound = 16, boss = 17, bonus = 18"),
                  SQLITE_OK);
        // Part and item levels within what the shop sells, so that each column still tells itself apart.
        ASSERT_EQ(raw.exec("update CharacterTable set front = 1, middle = 2, back = 3, skill_1 = 24, "
                           "skill_2 = 25, skill_3 = 26, skill_4 = 27"),
                  SQLITE_OK);
        std::string upgrade = "update UpgradeTable set shop = 30";
        for (int k = 1; k <= 19; ++k) upgrade += ", item_" + std::to_string(k) + " = " + std::to_string(k);
        ASSERT_EQ(raw.exec(upgrade), SQLITE_OK);
    }
    Row upgradeRow = {1, 30};
    for (int v = 1; v <= 19; ++v) upgradeRow.push_back(v);

    const struct {
        const char* statement;
        // Passes one int for each column the statement selects and returns them in that order. The
        // battle case expects 16 before 15 because its statement gives bg_sound before
        // effect_sound, the reverse of the table.
        std::function<Row()> read;
        Row expected;
    } cases[] = {
        {"battle",
         [] {
             Row r(8, -1);
             EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectBattleInfo, r[0], r[1], r[2], r[3], r[4],
                                            r[5], r[6], r[7]));
             return r;
         },
         {11, 12, 13, 14, 16, 15, 17, 18}},
        {"title",
         [] {
             Row r(4, -1);
             EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectTitleInfo, r[0], r[1], r[2], r[3]));
             return r;
         },
         {11, 12, 13, 15}},
        {"upgrade scene",
         [] {
             Row r(3, -1);
             EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectUpgradeSceneInfo, r[0], r[1], r[2]));
             return r;
         },
         {13, 11, 15}},
        {"collection",
         [] {
             Row r(2, -1);
             EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectCollectInfo, r[0], r[1]));
             return r;
         },
         {17, 15}},
        {"equipment",
         [] {
             Row r(8, -1);
             EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectCharacter, r[0], r[1], r[2], r[3], r[4], r[5],
                                            r[6], r[7]));
             return r;
         },
         {1, 1, 2, 3, 24, 25, 26, 27}},
        {"upgrades",
         [] {
             Row r(21, -1);
             EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectUpgrades, r[0], r[1], r[2], r[3], r[4], r[5],
                                            r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15],
                                            r[16], r[17], r[18], r[19], r[20]));
             return r;
         },
         upgradeRow},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(), c.expected) << c.statement;
}

// A hand-made save with a second row: what is read is the row every update writes, so a
// purchase shows at once instead of seeming to vanish behind the other row.
TEST_F(SaveDatabaseTest, ReadersTakeTheRowWritersAddressAndKeepFieldsWhenThereIsNone) {
    ASSERT_TRUE(SaveDatabase::createDefaults());
    {
        RawFile raw(file());
        ASSERT_EQ(raw.exec("insert into CharacterTable values (2, 5, 6, 7, 1, 1, 1, 1)"), SQLITE_OK);
        ASSERT_EQ(raw.exec("insert into UpgradeTable(ID, shop, item_1) values (2, 1, 9)"), SQLITE_OK);
    }
    int id = -1, front = -1, middle = -1;
    // Three targets for a statement that yields eight columns: the first three are filled and the
    // rest ignored. Other tests use the same short form when they need just the leading columns.
    EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectCharacter, id, front, middle));
    EXPECT_EQ((Row{id, front, middle}), (Row{1, 0, 0}));
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCharacter, 3, 0, 0, 1, 0, 0, 0));
    EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectCharacter, id, front, middle));
    EXPECT_EQ((Row{id, front, middle}), (Row{1, 3, 0}));
    int shop = -1, item1 = -1;
    EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectUpgrades, id, shop, item1));
    EXPECT_EQ((Row{id, shop, item1}), (Row{1, 0, 0}));

    {
        RawFile raw(file());
        ASSERT_EQ(raw.exec("delete from UserTable"), SQLITE_OK);
    }
    int boss = -7, effects = -7;
    // A table without a row still counts as a successful read, and the caller's variables keep
    // what they held. A missing table is different: there read returns false, as
    // ReadersAndWritersBeforeCreationChangeNothing shows.
    EXPECT_TRUE(SaveDatabase::read(SaveStatements::kSelectCollectInfo, boss, effects));
    EXPECT_EQ((Row{boss, effects}), (Row{-7, -7}));
}

// A save that lost its player record keeps the equipment and upgrades beside it: the boot makes
// the player record again and no second rows.
TEST_F(SaveDatabaseTest, ABootWithoutThePlayerTableKeepsTheOtherRows) {
    ASSERT_TRUE(SaveDatabase::createDefaults());
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCharacter, 2, 1, 0, 1, 0, 0, 0));
    {
        RawFile raw(file());
        ASSERT_EQ(raw.exec("update UpgradeTable set shop = 1, item_4 = 3"), SQLITE_OK);
        // With its table gone the player record counts as missing, so the boot goes through
        // creation again. The other two tables already hold a row and must get no second one.
        ASSERT_EQ(raw.exec("drop table UserTable"), SQLITE_OK);
    }
    EXPECT_TRUE(SaveDatabase::createDefaults());
    RawFile raw(file());
    EXPECT_EQ(raw.rows("select * from UserTable"), std::vector<Row>{kDefaultUser});
    EXPECT_EQ(raw.rows("select * from CharacterTable"), (std::vector<Row>{{1, 2, 1, 0, 1, 0, 0, 0}}));
    Row upgrades = kDefaultUpgrade;
    // Index 1 is shop and index 5 is item_4, the two columns changed above. The remaining values
    // are still the defaults.
    upgrades[1] = 1;
    upgrades[5] = 3;
    EXPECT_EQ(raw.rows("select * from UpgradeTable"), std::vector<Row>{upgrades});
}

// A hand-edited save can hold any integer; what the game reads is what it can play and show,
// each stored value out of range told once, and the file keeps what it held.
TEST_F(SaveDatabaseTest, StoredValuesOutOfRangeAreReadWithinWhatTheGamePlays) {
    ASSERT_TRUE(SaveDatabase::createDefaults());
    {
        RawFile raw(file());
        ASSERT_EQ(raw.exec("update UserTable set top_stage = -5, now_stage = 2147483647, coin = -100, "
                           "get_coin = 7, effect_sound = 7, boss = 1000000000"),
                  SQLITE_OK);
        ASSERT_EQ(raw.exec("update CharacterTable set front = 99, middle = 3, skill_1 = -1"), SQLITE_OK);
        ASSERT_EQ(raw.exec("update UpgradeTable set shop = 5, item_3 = 2147483647, item_19 = -8"), SQLITE_OK);
    }
    int top = 0, now = 0, coin = 0, gained = 0, music = 0, effects = 0, boss = 0, bonus = 0;
    ASSERT_TRUE(
        SaveDatabase::read(SaveStatements::kSelectBattleInfo, top, now, coin, gained, music, effects, boss, bonus));
    // Traced through: top_stage -5 becomes 1, now_stage 2147483647 becomes 100000, coin -100
    // becomes 0 and boss 1000000000 becomes 20000. The gain of 7 is within range, and effect_sound
    // comes back as the stored 7.
    EXPECT_EQ((Row{top, now, coin, gained, music, effects, boss, bonus}), (Row{1, 100000, 0, 7, 0, 7, 20000, 0}));
    EXPECT_TRUE(log.contains("stored now_stage = 2147483647 is out of range; played as 100000"));
    EXPECT_TRUE(log.contains("stored coin = -100 is out of range; played as 0"));

    int id = 0, front = 0, middle = 0, back = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    ASSERT_TRUE(SaveDatabase::read(SaveStatements::kSelectCharacter, id, front, middle, back, s1, s2, s3, s4));
    // A front part of 99 is read as 6, the middle part 3 is left alone, and skill_1 comes back as
    // the stored -1. Likewise below, shop stays 5 while item_3 is brought down to 20.
    EXPECT_EQ((Row{front, middle, s1}), (Row{6, 3, -1}));
    int shop = 0, l1 = 0, l2 = 0, l3 = 0;
    ASSERT_TRUE(SaveDatabase::read(SaveStatements::kSelectUpgrades, id, shop, l1, l2, l3));
    EXPECT_EQ((Row{shop, l2, l3}), (Row{5, 0, 20}));
    EXPECT_TRUE(log.contains("stored item_3 = 2147483647 is out of range; played as 20"));

    RawFile raw(file());
    // The limits apply to the values handed to the game. The file still holds INT_MAX, so reading
    // a save does not rewrite it.
    EXPECT_EQ(raw.rows("select now_stage from UserTable"), std::vector<Row>{{INT_MAX}});

    // The stored keys likewise.
    struct KeyCase {
        const char* key;
        int stored, read;
    };
    const KeyCase keys[] = {{StoredKeys::kGameCount, -3, 0}, {StoredKeys::kGameCount, INT_MAX, INT_MAX},
                            {StoredKeys::kGameOver, -1, 0},
                            {StoredKeys::kLessCost, -7, 0}};
    for (const KeyCase& k : keys) {
        ASSERT_TRUE(StoredKeys::write(k.key, k.stored));
        // kLessCost is read through lessCost() and the other keys through the general reader.
        // Turning one side into a std::string makes this a comparison of the text and not of two
        // pointers. The write above takes the value unlimited, so the change to 0 happens on
        // reading.
        EXPECT_EQ(k.key == std::string(StoredKeys::kLessCost) ? StoredKeys::lessCost() : StoredKeys::read(k.key),
                  k.read)
            << k.key << " " << k.stored;
    }
}

TEST_F(SaveDatabaseTest, EveryUpdateRoundTripsItsValues) {
    ASSERT_TRUE(SaveDatabase::createDefaults());
    Row upgrade = {1};
    // Builds 0, 1, -2, 3, -4 up to 19, the same list the upgrades case writes. The values all
    // differ, so two exchanged columns would show, and the negative ones must arrive with their
    // sign.
    for (int v = 0; v <= 19; ++v) upgrade.push_back(v % 2 ? v : -v);

    // The cases share one save and run in this order, and some build on earlier ones. "now stage"
    // expects the 23 that "stages" wrote, and "coin" expects the gain that "game over" set to 0. A
    // new case in between has to keep those values.
    const struct {
        const char* name;
        std::function<bool()> write;
        const char* check;
        Row expected;
    } cases[] = {
        {"sound", [] { return SaveDatabase::write(SaveStatements::kUpdateSound, 1, 0); },
         "select bg_sound, effect_sound from UserTable", {1, 0}},
        {"sound back", [] { return SaveDatabase::write(SaveStatements::kUpdateSound, 0, 1); },
         "select bg_sound, effect_sound from UserTable", {0, 1}},
        {"coin and gain", [] { return SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, 98765, 4321); },
         "select coin, get_coin from UserTable", {98765, 4321}},
        {"game over", [] { return SaveDatabase::write(SaveStatements::kUpdateGameOver, 55555); },
         "select coin, get_coin from UserTable", {55555, 0}},
        {"stages", [] { return SaveDatabase::write(SaveStatements::kUpdateStages, 23, 21); },
         "select top_stage, now_stage from UserTable", {23, 21}},
        {"boss", [] { return SaveDatabase::write(SaveStatements::kUpdateBoss, 6); },
         "select boss from UserTable", {6}},
        {"bonus", [] { return SaveDatabase::write(SaveStatements::kUpdateBonus, 1); },
         "select bonus from UserTable", {1}},
        {"coin", [] { return SaveDatabase::write(SaveStatements::kUpdateCoin, INT_MAX); },
         "select coin, get_coin from UserTable", {INT_MAX, 0}},
        {"coin below zero", [] { return SaveDatabase::write(SaveStatements::kUpdateCoin, INT_MIN); },
         "select coin from UserTable", {INT_MIN}},
        {"now stage", [] { return SaveDatabase::write(SaveStatements::kUpdateNowStage, 9); },
         "select top_stage, now_stage from UserTable", {23, 9}},
        {"equipment", [] { return SaveDatabase::write(SaveStatements::kUpdateCharacter, 3, 2, 1, 1, 0, 1, 0); },
         "select * from CharacterTable", {1, 3, 2, 1, 1, 0, 1, 0}},
        {"upgrades",
         [] {
             return SaveDatabase::write(SaveStatements::kUpdateUpgrade, 0, 1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11,
                                        -12, 13, -14, 15, -16, 17, -18, 19);
         },
         "select * from UpgradeTable", upgrade},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.write()) << c.name;
        // Opened afresh after each write, so the check sees what another connection sees, not
        // something held by the writer's own.
        RawFile raw(file());
        EXPECT_EQ(raw.rows(c.check), std::vector<Row>{c.expected}) << c.name;
    }
    // The log hasn't been cleared since the test began. The three lines are "111", the path and
    // the row count from createDefaults, so a successful update must log nothing.
    EXPECT_EQ(log.lines().size(), 3u) << "only the creation logs";
}

TEST_F(SaveDatabaseTest, UpdateWithoutItsRowReportsFailure) {
    createEmptyTables();
    // SQLite itself reports no error for an update that matches no row, so write has to notice
    // that nothing changed. The logged statement has its value already filled in, which shows what
    // was lost.
    EXPECT_FALSE(SaveDatabase::write(SaveStatements::kUpdateCoin, 100));
    EXPECT_TRUE(log.contains("update failed : no row for \"update UserTable set coin = 100 where ID = 1\""));
}

// The boot's preloaded screens read before the tables exist: they find nothing and change nothing.
TEST_F(SaveDatabaseTest, ReadersAndWritersBeforeCreationChangeNothing) {
    for (bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile ? "an empty file" : "no file");
        std::filesystem::remove(file());
        if (emptyFile) std::ofstream(file()).close();
        log.clear();

        int coin = -7, topStage = -7, effects = -7;
        EXPECT_FALSE(SaveDatabase::read(SaveStatements::kSelectUpgradeSceneInfo, coin, topStage, effects));
        EXPECT_EQ((Row{coin, topStage, effects}), (Row{-7, -7, -7}));
        EXPECT_FALSE(SaveDatabase::write(SaveStatements::kUpdateCoin, 100));
        // The only line comes from the update. The reader ahead of it fails on the same missing
        // table but stays quiet, since finding no tables is expected this early.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"update failed : no such table: UserTable"});
        EXPECT_EQ(bytesOf(file()), "");
    }
}

// Only integers can reach a statement, and only as many as it has places for.
template <typename Value>
concept Writable = requires(Value value) { SaveDatabase::write(SaveStatements::kUpdateCoin, value); };
// The concept turns a call that would not compile into false, so refusals can be checked while the
// test still builds. long and double are refused as well, although C++ would otherwise convert
// them to int silently and perhaps change their value.
static_assert(Writable<int>);
static_assert(!Writable<const char*>);
static_assert(!Writable<std::string>);
static_assert(!Writable<double>);
static_assert(!Writable<long>);

TEST(SaveDatabaseFormat, FillsIntegersAndRefusesAnythingElse) {
    // A negative number and the largest 32-bit int, to show that sign and full range survive being
    // written as text.
    const int two[] = {-5, 2147483647};
    EXPECT_EQ(SaveDatabase::format("set a = %d, b = %d", two), "set a = -5, b = 2147483647");
    EXPECT_EQ(SaveDatabase::format("no values", {}), "no values");

    const struct {
        const char* text;
        int values;
    } refused[] = {
        {"a = %d", 0},         // a place left empty
        {"a = %d", 2},         // a value with no place
        {"a = '%s'", 1},       // text placeholders never
        {"a = %x", 1},         //
        {"a = 100%", 0},       // a lone percent sign
        {"a = %d%%", 1},       //
    };
    // Each case passes the first 0, 1 or 2 of these. A case added above with a larger count would
    // run past the end of the array. A refusal gives nullopt and not a partly filled statement.
    // Even the escaped percent sign of the last case is refused, though its one value has a place.
    const int values[] = {1, 2};
    for (const auto& r : refused)
        EXPECT_EQ(SaveDatabase::format(r.text, std::span<const int>(values, static_cast<std::size_t>(r.values))),
                  std::nullopt)
            << r.text;
}

// --- a save file that cannot be used ----------------------------------------------------------

struct FailureCase {
    const char* name;
    // Puts the save file into its state and returns what keeps it there (a lock, lost rights).
    std::function<std::shared_ptr<void>(const std::string& directory, const std::string& file)> arrange;
    bool readable;                         // a complete save that can still be read as it is
    // The two lists are compared whole and in order, so a message too many, too few or out of
    // place fails the case.
    std::vector<std::string> createLines;  // logged by the boot's creation after the path, in order
    std::vector<std::string> readLines;    // logged by a reader
    std::string writeLine;                 // logged by a refused update
};

// A complete save with values of its own, so that any change would show.
void completeSave() {
    ASSERT_TRUE(SaveDatabase::createDefaults());
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateStages, 8, 7));
    ASSERT_TRUE(SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, 777, 70));
    ASSERT_TRUE(SaveDatabase::createDefaults());  // the next boot merges the log into the file
}

std::shared_ptr<void> withoutRights(const std::string& directory, mode_t directoryMode, const std::string& file,
                                    mode_t fileMode) {
    ::chmod(file.c_str(), fileMode);
    ::chmod(directory.c_str(), directoryMode);
    // Made after the modes are set, which needs the rights it takes away. A file that doesn't
    // exist is no obstacle: its chmod fails and the call goes on. The caller's shared_ptr<void>
    // still destroys the object as its real type, so letting go of it ends the restriction.
    auto rights = std::make_shared<test::UnprivilegedFiles>();
    if (!rights->active()) ADD_FAILURE() << "file permissions cannot be made to apply here";
    return rights;
}

// In the order of kSelectBattleInfo: stages 8 and 7, 777 coins and a gain of 70 as completeSave
// writes them, then the four zeros left from the default row.
const Row kCompleteBattleInfo = {8, 7, 777, 70, 0, 0, 0, 0};

// GoogleTest finds this by argument lookup and prints the case's name. Without it a failure would
// show the struct as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

class SaveDatabaseFailure : public SaveDatabaseTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveDatabaseFailure, LogsLeavesValuesAndChangesNothing) {
    const FailureCase& c = GetParam();
    const std::string path = file();
    std::shared_ptr<void> hold = c.arrange(dir.path(), path);
    // A fatal assertion inside a helper such as completeSave returns from that helper alone.
    // Without this check the test would go on with a save that was never finished.
    if (HasFatalFailure()) return;
    // A directory in the file's place, or no file at all, has no bytes to compare, so the
    // comparison near the end is skipped for those cases.
    const bool regular = std::filesystem::is_regular_file(path);
    const std::string before = regular ? bytesOf(path) : "";
    log.clear();

    // A complete save needs no writing, so the boot succeeds on it even where nothing can be written.
    EXPECT_EQ(SaveDatabase::createDefaults(), c.readable);
    // "111" and the path are logged before the file is touched, so they come first whatever state
    // it is in. The case supplies just the lines that follow.
    std::vector<std::string> expected = {"111", path};
    expected.insert(expected.end(), c.createLines.begin(), c.createLines.end());
    EXPECT_EQ(log.lines(), expected);
    log.clear();

    Row info(8, -7);
    const bool read = SaveDatabase::read(SaveStatements::kSelectBattleInfo, info[0], info[1], info[2], info[3],
                                         info[4], info[5], info[6], info[7]);
    EXPECT_EQ(read, c.readable);
    EXPECT_EQ(info, c.readable ? kCompleteBattleInfo : Row(8, -7));
    EXPECT_EQ(log.lines(), c.readLines);
    log.clear();

    // Must fail in all the cases, also where reading works. If it got through, the coins would
    // drop from 777 to 1 and the checks below would show it.
    EXPECT_FALSE(SaveDatabase::write(SaveStatements::kUpdateCoin, 1));
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.writeLine});

    // Releases the lock or gives the rights back first, so the last checks look at the file under
    // ordinary conditions. A value that had changed then can't be hidden by the obstacle itself.
    hold.reset();
    if (regular) {
        EXPECT_EQ(bytesOf(path), before);
    }
    if (c.readable) {
        // The result of this read isn't checked separately: if it failed, the fields would keep -7
        // and the comparison would fail.
        Row after(8, -7);
        SaveDatabase::read(SaveStatements::kSelectBattleInfo, after[0], after[1], after[2], after[3], after[4],
                           after[5], after[6], after[7]);
        EXPECT_EQ(after, kCompleteBattleInfo);
    }
}

namespace {

// A failed begin doesn't stop the boot from trying the three tables, each of which logs its own
// refusal. The rows are then skipped, because without a transaction they could be left half
// written. The two lists below follow the same pattern.
const std::vector<std::string> kNotADatabase = {
    "begin transaction failed : file is not a database",
    "create table failed : file is not a database",
    "create table failed : file is not a database",
    "create table failed : file is not a database",
    "Insert skipped : the default rows are only written together",
};

// 14 is SQLITE_CANTOPEN, the same failure SQLite words as "unable to open database file" in the
// lines below.
const std::string kOpenFailed = "open database failed,  number14";

const std::vector<std::string> kCannotOpen = {
    kOpenFailed,
    "begin transaction failed : unable to open database file",
    "create table failed : unable to open database file",
    "create table failed : unable to open database file",
    "create table failed : unable to open database file",
    "Insert skipped : the default rows are only written together",
};

const std::vector<std::string> kLocked = {
    "begin transaction failed : database is locked",
    "create table failed : database is locked",
    "create table failed : database is locked",
    "create table failed : database is locked",
    "Insert skipped : the default rows are only written together",
};

// Another connection holding the write lock for as long as it lives.
class WriteLock {
public:
    explicit WriteLock(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        // A write-ahead-log writer lets readers through unless it locks the file for itself alone.
        sqlite3_exec(db_, "pragma locking_mode = exclusive", nullptr, nullptr, nullptr);
        // Takes the lock at once instead of waiting for a first write. If something else held the
        // file, the case would be testing the wrong situation, so that is reported as a failure.
        if (sqlite3_exec(db_, "begin exclusive", nullptr, nullptr, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "no write lock: " << sqlite3_errmsg(db_);
    }
    ~WriteLock() {
        // The transaction wrote nothing, so ending it leaves the file as it was. In exclusive
        // locking mode SQLite keeps its file locks after a transaction, and it is the close that
        // lets others in again.
        sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

// Each case names the state it sets up, whether the save stays readable, and the log lines for
// boot, read and update. Cases that need a complete save write it inside their arrange step,
// before the obstacle is in place, since afterwards those writes would be refused.
INSTANTIATE_TEST_SUITE_P(
    UnusableFile, SaveDatabaseFailure,
    ::testing::Values(
        FailureCase{"RandomBytes",
                    [](const std::string&, const std::string& file) -> std::shared_ptr<void> {
                        std::ofstream out(file, std::ios::binary);
                        // A fixed pattern, identical in each run: the first two bytes are 13 and
                        // 151. It doesn't begin with the header text of an SQLite file, so the
                        // contents are rejected as no database.
                        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919 + 13) % 251));
                        return nullptr;
                    },
                    false, kNotADatabase, {}, "update failed : file is not a database"},
        FailureCase{"ReadOnlyFile",
                    [](const std::string& directory, const std::string& file) -> std::shared_ptr<void> {
                        completeSave();
                        // The directory stays open to writing and only the file is read-only. The
                        // next case turns this around, and the same refusal is expected of both.
                        return withoutRights(directory, 0777, file, 0444);
                    },
                    true, {"rows : 1"}, {}, "update failed : attempt to write a readonly database"},
        FailureCase{"ReadOnlyDirectory",
                    [](const std::string& directory, const std::string& file) -> std::shared_ptr<void> {
                        completeSave();
                        return withoutRights(directory, 0555, file, 0666);
                    },
                    true, {"rows : 1"}, {}, "update failed : attempt to write a readonly database"},
        FailureCase{"ReadOnlyDirectoryWithoutFile",
                    [](const std::string& directory, const std::string& file) -> std::shared_ptr<void> {
                        // No save is written first, so there is nothing to open, and the
                        // directory's mode prevents a new file from being created. Even the reader
                        // fails at opening and logs it, unlike the cases where the file opens and
                        // the query fails.
                        return withoutRights(directory, 0555, file, 0666);
                    },
                    false, kCannotOpen, {kOpenFailed}, kOpenFailed},
        FailureCase{"LockedByAnotherWriter",
                    [](const std::string&, const std::string& file) -> std::shared_ptr<void> {
                        completeSave();
                        // The save behind the lock is complete, yet the case counts as unreadable
                        // because the exclusive lock shuts readers out as well. The reader must
                        // then leave its variables alone and log nothing.
                        return std::make_shared<WriteLock>(file);
                    },
                    false, kLocked, {}, "update failed : database is locked"},
        FailureCase{"DirectoryInPlaceOfTheFile",
                    [](const std::string&, const std::string& file) -> std::shared_ptr<void> {
                        // SQLite can't open a directory as a database, so boot, read and update
                        // all stop at opening, with the same lines as when the file can't be
                        // created.
                        std::filesystem::create_directory(file);
                        return nullptr;
                    },
                    false, kCannotOpen, {kOpenFailed}, kOpenFailed}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });
