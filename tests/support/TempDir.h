#pragma once

#include <string>

namespace test {

// A fresh directory under the system's temporary directory, removed with everything in it when
// the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }           // without a trailing "/"
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;  // created by the constructor
};

}  // namespace test
