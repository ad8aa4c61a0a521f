#pragma once

#include "engine/Color4B.h"
#include "support/TempDir.h"

#include <functional>
#include <string>
#include <vector>

namespace test {

// A temporary asset folder searched first while it lives: tests write the pictures they need
// into it and load them by name, as the game does. It carries "fonts/Roboto-Regular.ttf" (the
// system's Roboto), and on the way out it puts the search paths back and empties the texture
// and font caches, so no test sees another's pictures.
class TestAssets {
public:
    static constexpr const char* kSystemRoboto =
        "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
    static constexpr const char* kFont = "fonts/Roboto-Regular.ttf";

    TestAssets();
    ~TestAssets();
    TestAssets(const TestAssets&) = delete;
    TestAssets& operator=(const TestAssets&) = delete;

    // A one-colour PNG `name` in the folder; returns its full path.
    std::string image(const std::string& name, int width, int height, eng::Color4B rgba = {255, 255, 255, 255});
    // A PNG whose pixel (x, y) from the top-left is pixel(x, y).
    std::string image(const std::string& name, int width, int height,
                      const std::function<eng::Color4B(int x, int y)>& pixel);
    // Any file, such as one that only claims to be a picture.
    std::string file(const std::string& name, const std::string& content);
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;                              // the folder itself
    std::vector<std::string> savedSearchPaths_;  // as they were before
};

}  // namespace test
