#pragma once

#include <map>
#include <string>
#include <vector>

namespace test {

// What the player's progress is on disk at one moment: every row of the save file's three tables
// and every stored key, as values that can be compared. A harness keeps one as the model of what
// the game has written (applying the statements it sends) and reads another from the files.
class SaveSnapshot {
public:
    using Row = std::map<std::string, int>;  // column name -> value, the key column included

    std::map<std::string, std::vector<Row>> tables;  // the game's tables that exist, with every row
    std::map<std::string, int> keys;                 // the stored keys the key-value store reads
    std::string problem;                             // why the files could not be read whole; empty when they could

    // models
    static SaveSnapshot nothing() { return {}; }  // before the first launch
    static SaveSnapshot defaults();               // right after the first launch's creation
    bool apply(const std::string& update);        // one "update T set c = v, ... where ID = 1"; false if not one
    void setKey(const std::string& key, int value) { keys[key] = value; }

    // the files, read the way the next launch reads them: the save file through a copy in
    // `scratch` (a journal left by a killed writer is rolled back there, and stays for the game's
    // own recovery in `directory`), the stored keys through the engine's key-value store
    static SaveSnapshot read(const std::string& directory, const std::string& scratch);

    bool operator==(const SaveSnapshot& other) const { return tables == other.tables && keys == other.keys; }
    std::string describe() const;  // one line per table and one for the keys
};

}  // namespace test
