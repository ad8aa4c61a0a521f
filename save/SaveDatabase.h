#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// The save file: one SQLite database in the writable directory, holding the player record, the
// ship's equipment and the battle upgrades, one row each. No connection stays open: every
// operation opens the file, does its one job and closes it again, so the file and the write-ahead
// log beside it are whole between any two calls; the boot merges the log into the file. Failures
// are logged and leave the caller's values as they were; nothing here can stop the game.
class SaveDatabase {
public:
    // A statement text whose "%d" count is checked against the values when the program is
    // compiled, so an update can never be sent with a placeholder left unfilled.
    template <typename... Values>
    class Statement {
    public:
        consteval Statement(const char* text) : text_(text) {
            if (countPlaceholders(text) != static_cast<int>(sizeof...(Values))) placeholderCountMismatch();
        }
        const char* text() const { return text_; }

    private:
        static void placeholderCountMismatch();  // never defined: reaching it fails the build
        const char* text_;                        // one of SaveStatements' constants
    };

    // the file
    static std::string path();  // the writable directory + "save.sqlite", asked anew each time

    // the first launch
    static bool createDefaults();  // schema and default rows, all or nothing; true when whole
    // The same, and the given updates (statements already formatted) written over the rows in
    // the same transaction: all of it or none, for one wait on the disk instead of one each.
    static bool createDefaults(std::span<const std::string> updates);

    // reading: the statement's integer columns, in order, into the caller's fields
    template <typename... Fields>
        requires(sizeof...(Fields) > 0 && (std::same_as<Fields, int> && ...))
    static bool read(const char* statement, Fields&... fields) {
        int* targets[] = {&fields...};
        return readInto(statement, targets);
    }

    // writing: integers only, filled into the statement's "%d" in order; true when stored
    template <typename... Values>
        requires(std::same_as<Values, int> && ...)
    static bool write(std::type_identity_t<Statement<Values...>> statement, Values... values) {
        const int filled[] = {values..., 0};  // the trailing 0 keeps the array non-empty
        return execute(statement.text(), std::span<const int>(filled, sizeof...(Values)));
    }

    // formatting
    static constexpr int countPlaceholders(std::string_view text) {  // "%d" count; -1 for any other "%"
        int count = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%') continue;
            if (i + 1 >= text.size() || text[i + 1] != 'd') return -1;
            ++count;
            ++i;
        }
        return count;
    }
    static std::optional<std::string> format(std::string_view text, std::span<const int> values);

private:
    static bool readInto(const char* statement, std::span<int* const> fields);
    static bool execute(std::string_view statement, std::span<const int> values);
};
