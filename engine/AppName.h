#pragma once

#include <string>

namespace eng {

// The name the game gives itself: the folder of its files under the user's data directory, the
// first word of the preferences file and the HTTP client's user agent. The game names itself
// once, as its library loads, before any thread or file is started; the engine has no name of
// its own for a game.
class AppName {
public:
    static void set(const std::string& name);  // an empty name is refused and the old one kept
    static const std::string& get();           // "app" until the game has named itself
};

}  // namespace eng
