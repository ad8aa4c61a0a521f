#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace eng {

// The game's small integer preferences ("first_start", "game_count", ...), kept in a text file in
// the writable directory. Values live in memory and reach the disk on flush(); a damaged file
// reads as an empty store and stays on disk as it is until the next flush replaces it.
// Main thread only.
//
// File format, one line each, "\n" terminated:
//   zelbrin-preferences 1       header with the format version
//   key=value                   one per key, sorted by key, value a decimal 32-bit integer
//   crc32 1a2b3c4d              CRC-32 of every byte above it, in lower-case hex
class KeyValueStore {
public:
    static constexpr const char* kFileName = "preferences.txt";
    static constexpr std::size_t kMaxKeyLength = 128;  // longer keys are refused

    static KeyValueStore& instance();

    // values
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setIntegerForKey(const std::string& key, int value);  // a bad key is logged and ignored
    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);

    // persistence
    bool flush();          // writes unsaved changes atomically; on failure keeps them and says so
    void reload();         // reads the file in the writable directory now, dropping unsaved changes
    void resetForTests();  // forgets everything; the next use loads from the writable directory of then
    std::string filePath() const { return path_; }  // of the loaded file; empty before the first load

    static bool isValidKey(const std::string& key);

private:
    KeyValueStore() = default;
    void ensureLoaded();
    std::string serialize() const;
    bool parse(const std::string& text, std::map<std::string, int>& into, std::string& problem) const;

    std::map<std::string, int> values_;  // what the game sees
    std::string path_;                    // the file the values came from and go back to
    bool loaded_ = false;                 // the file has been read since the last reset
    bool dirty_ = false;                  // values_ differ from what the file holds
};

}  // namespace eng
