#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Where the game's files live: the read-only assets, found through a list of search paths, and
// the one writable directory that holds the save database, the preferences and downloaded
// pictures. Used from the main thread; writes are safe from any thread.
class FileUtils {
public:
    static constexpr std::size_t kMaxFileSize = 64u * 1024u * 1024u;  // larger reads are refused

    static FileUtils& instance();

    // writable directory
    bool setWritablePath(const std::string& directory);  // created if missing; false (and kept) on failure
    std::string getWritablePath();                       // always ends with "/"

    // asset lookup
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    std::string fullPathForFilename(const std::string& filename) const;  // "" when nowhere to be found

    // queries
    bool isFileExist(const std::string& path) const;       // a regular file
    bool isDirectoryExist(const std::string& path) const;
    bool createDirectory(const std::string& path) const;   // with missing parents

    // reading
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& path) const;
    std::optional<std::string> getStringFromFile(const std::string& path) const;

    // writing: the target holds either its old or its new content, also after a crash
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const;
    bool writeStringToFile(std::string_view text, const std::string& path) const;
    bool removeFile(const std::string& path) const;
    // Removes the hidden temporary files of `name` in `directory` that a killed write left
    // behind, and none that another process is writing now; how many went.
    int removeStaleTemporaries(const std::string& directory, const std::string& name) const;

    // paths and descriptors, for every writer of files
    static std::string parentOf(const std::string& path);    // "." for a bare name, "/" at the root
    static std::string baseNameOf(const std::string& path);  // what follows the last "/"
    // Writes everything or reports why not in `error`; short writes (signals, a nearly full
    // disk) go on where they stopped.
    static bool writeAll(int fd, const void* bytes, std::size_t size, int& error);

private:
    FileUtils() = default;
    bool writeBytes(const void* bytes, std::size_t size, const std::string& path) const;
    static std::string defaultWritablePath();

    std::string writablePath_;              // with a trailing "/", empty until first asked for
    std::vector<std::string> searchPaths_;  // each with a trailing "/", searched in order
};

}  // namespace eng
