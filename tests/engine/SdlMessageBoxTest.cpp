/*
 * Shows a message box with no display available and checks that its title and text go to the log
 * as one line.
 */
#include "engine/SdlMessageBox.h"

#include "support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Keeps an environment variable unset for a while, so that no real dialog can open.
class UnsetForAWhile {
public:
    explicit UnsetForAWhile(const char* name) : name_(name) {
        // Copied into a string, because unsetenv may invalidate the pointer that getenv returned.
        if (const char* v = std::getenv(name)) saved_ = v;
        unsetenv(name);
    }
    ~UnsetForAWhile() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(SdlMessageBox, WithoutADisplayTheBoxIsLogged) {
    UnsetForAWhile display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    // Starts after SDL is set up, so that the one line counted below comes from the box.
    test::LogCapture log;
    eng::SdlMessageBox box(nullptr);
    box.show("You need 500 more coins.", "Not Enough Coins");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("[Not Enough Coins]: You need 500 more coins."));
}

}  // namespace
