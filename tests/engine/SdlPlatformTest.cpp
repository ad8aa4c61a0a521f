/*
 * Builds synthetic SDL events, feeds them to an SdlPlatform and compares the engine callbacks that
 * follow with expected text. One string trace is shared by all the fixture's sources: touch and
 * key listeners write to it when a frame delivers queued input, while the background, foreground
 * and quit callbacks write during handle() itself. Order within the trace therefore reflects both
 * paths, and a touch shows up only after a frame has been stepped. The SdlWindow tests at the end
 * stand apart from the fixture and check the start size and the icon.
 */
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/SdlPlatform.h"
#include "engine/RefPtr.h"
#include "engine/SdlWindow.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "support/EngineFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using eng::Vec2;

// The default `which` of 0 stands for an ordinary mouse; passing SDL_TOUCH_MOUSEID marks the event
// as one SDL synthesised from a finger.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The motion's button state stays zero, even in drags, so the platform has to remember from the
// earlier press that the button is held.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, not pixels: (0.25, 0.75) in a 621 x 1104
// window is pixel (155.25, 828).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// For SDL_WINDOWEVENT_SIZE_CHANGED, data1 and data2 are the new width and height; the other events
// used here leave them at zero.
SDL_Event windowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Only the keycode is filled in, so these tests cover recognition by `sym` and not by scancode.
SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

// A 621 x 1104 window shows the 1242 x 2208 design at half size without borders, so window
// pixel (x, y) is design point (2x, 2208 - 2y).
class SdlPlatformTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        runScene();
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](eng::Touch* t) {
            record("began", t);
            return true;
        };
        listener->onTouchMoved = [this](eng::Touch* t) { record("moved", t); };
        listener->onTouchEnded = [this](eng::Touch* t) { record("ended", t); };
        listener->onTouchCancelled = [this](eng::Touch* t) { record("cancelled", t); };
        director().eventDispatcher().addEventListenerWithFixedPriority(listener, -1);
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](int code) { trace.push_back("key " + std::to_string(code)); };
        director().eventDispatcher().addEventListenerWithFixedPriority(keys, -1);
        platform = std::make_unique<eng::SdlPlatform>(
            eng::SdlPlatform::Callbacks{[this] { trace.push_back("background"); },
                                        [this] { trace.push_back("foreground"); },
                                        [this] { trace.push_back("quit"); }},
            621, 1104);
    }
    void record(const char* what, eng::Touch* t) {
        // Rounding keeps the strings exact: a finger at x 0.25 gives design x 310.5, which lround
        // takes away from zero to 311.
        Vec2 p = t->getLocation();
        trace.push_back(std::string(what) + " " + std::to_string(std::lround(p.x)) + "," +
                        std::to_string(std::lround(p.y)));
    }
    // Feeds the events, runs a frame so that the queued input arrives, and hands back the trace.
    std::vector<std::string> feed(std::initializer_list<SDL_Event> events) {
        // Clearing limits the result to this call, but a button, finger or background state left
        // over from an earlier call stays in the platform, so each sequence should end released.
        trace.clear();
        for (const SDL_Event& e : events) platform->handle(e);
        stepFrames(1);
        return trace;
    }

    // Declared before the platform, so it is destroyed after it and the platform's callbacks never
    // hold a dead trace.
    std::vector<std::string> trace;
    std::unique_ptr<eng::SdlPlatform> platform;
};

using Trace = std::vector<std::string>;

TEST_F(SdlPlatformTest, TheLeftButtonIsOneFingerInDesignCoordinates) {
    EXPECT_EQ(feed({mouseMotion(10, 10)}), Trace{});  // hovering is no touch
    // Worked through: window (100, 1000) becomes (2 * 100, 2208 - 2 * 1000) = (200, 208). The y
    // axis flips, so dragging up the window raises design y.
    EXPECT_EQ(feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 1000), mouseMotion(110, 990), mouseMotion(120, 980),
                    mouseButton(SDL_MOUSEBUTTONUP, 120, 980)}),
              (Trace{"began 200,208", "moved 220,228", "moved 240,248", "ended 240,248"}));
    EXPECT_EQ(feed({mouseMotion(300, 300)}), Trace{});  // lifted: hovering again
    EXPECT_EQ(feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT),
                    mouseButton(SDL_MOUSEBUTTONUP, 100, 100, SDL_BUTTON_RIGHT)}),
              Trace{});
}

TEST_F(SdlPlatformTest, TouchesFollowTheLetterboxOfAResizedWindow) {
    // 1001 x 1104: the design shows at half size with 190-pixel borders left and right.
    platform->handle(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1001, 1104));
    // The left border is subtracted before scaling: x 190 gives 0, and x 811 gives (811 - 190) * 2
    // = 1242. The two points are opposite corners of the design.
    EXPECT_EQ(feed({mouseButton(SDL_MOUSEBUTTONDOWN, 190, 1104), mouseButton(SDL_MOUSEBUTTONUP, 811, 0)}),
              (Trace{"began 0,0", "ended 1242,2208"}));
}

TEST_F(SdlPlatformTest, ADragThatLeavesTheWindowIsCancelled) {
    // The cancel reports the last position inside the window, and the motion and release that
    // follow find no touch to act on.
    EXPECT_EQ(feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 1000), mouseMotion(50, 1000),
                    windowEvent(SDL_WINDOWEVENT_LEAVE), mouseMotion(0, 1000),
                    mouseButton(SDL_MOUSEBUTTONUP, 0, 1000)}),
              (Trace{"began 200,208", "moved 100,208", "cancelled 100,208"}));
    // Out past an edge while the button is held counts as leaving too.
    EXPECT_EQ(feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 1000), mouseMotion(-3, 1000), mouseMotion(10, 1000),
                    mouseButton(SDL_MOUSEBUTTONUP, 10, 1000)}),
              (Trace{"began 200,208", "cancelled 200,208"}));
    // Rows run from 0 to 1103, so moving to y 1104 is already outside and cancels. A press at that
    // same y is still accepted, as the next check shows.
    EXPECT_EQ(feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 1000), mouseMotion(100, 1104)}),
              (Trace{"began 200,208", "cancelled 200,208"}));
    // A new press after the cancel is a new touch.
    EXPECT_EQ(feed({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 1104), mouseButton(SDL_MOUSEBUTTONUP, 10, 1104)}),
              (Trace{"began 20,0", "ended 20,0"}));
}

TEST_F(SdlPlatformTest, AFingerOnATouchScreenIsTheOneTouchAndItsMouseCopyIsIgnored) {
    const SDL_FingerID first = 7, second = 9;
    // While the first finger is down, the second one's press, motion and release leave no trace,
    // and neither do the mouse copies.
    EXPECT_EQ(feed({finger(SDL_FINGERDOWN, first, 0.5f, 0.5f),
                    mouseButton(SDL_MOUSEBUTTONDOWN, 310, 552, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                    finger(SDL_FINGERDOWN, second, 0.1f, 0.1f), finger(SDL_FINGERMOTION, second, 0.2f, 0.2f),
                    finger(SDL_FINGERMOTION, first, 0.25f, 0.5f), finger(SDL_FINGERUP, second, 0.2f, 0.2f),
                    finger(SDL_FINGERUP, first, 0.25f, 0.75f),
                    mouseButton(SDL_MOUSEBUTTONUP, 155, 828, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}),
              (Trace{"began 621,1104", "moved 311,1104", "ended 311,552"}));
}

TEST_F(SdlPlatformTest, EscapeAndTheBackKeyAreTheBackKeyWhenReleased) {
    // The press alone must stay silent; both keys then report the same code on release, and a key
    // without a mapping reports nothing.
    EXPECT_EQ(feed({key(SDL_KEYDOWN, SDLK_ESCAPE)}), Trace{});
    EXPECT_EQ(feed({key(SDL_KEYUP, SDLK_ESCAPE)}), Trace{"key 6"});
    EXPECT_EQ(feed({key(SDL_KEYUP, SDLK_AC_BACK)}), Trace{"key 6"});
    EXPECT_EQ(feed({key(SDL_KEYUP, SDLK_SPACE)}), Trace{});
}

TEST_F(SdlPlatformTest, HidingOrLosingFocusSendsTheGameToTheBackgroundOnce) {
    struct Case {
        const char* name;
        Uint8 away, back;
    };
    const Case cases[] = {
        {"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
        {"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one platform, so each must end in the foreground for the next to start
        // from the same state.
        trace.clear();
        platform->handle(windowEvent(c.away));
        platform->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));  // a second reason changes nothing
        EXPECT_TRUE(platform->inBackground());
        platform->handle(windowEvent(c.back));
        // The state is checked only after both return events, so the test does not settle which of
        // them triggers the foreground callback, just that it fires once.
        platform->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        EXPECT_FALSE(platform->inBackground());
        EXPECT_EQ(trace, (Trace{"background", "foreground"}));
    }
}

TEST_F(SdlPlatformTest, LosingFocusMidDragCancelsTheTouch) {
    // "background" comes first although the press was earlier, because that callback runs inside
    // handle() while both touch entries wait for the frame.
    EXPECT_EQ(feed({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 1000), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                    mouseButton(SDL_MOUSEBUTTONUP, 100, 1000)}),
              (Trace{"background", "began 200,208", "cancelled 200,208"}));
}

TEST_F(SdlPlatformTest, ClosingTheWindowAsksToQuitOnce) {
    // SDL normally follows the closing of the last window with SDL_QUIT, so both can arrive for
    // one user action and must yield one callback.
    platform->handle(windowEvent(SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    platform->handle(quit);
    EXPECT_TRUE(platform->quitRequested());
    EXPECT_EQ(trace, Trace{"quit"});
}

TEST(SdlWindow, TheStartSizeKeepsThePortraitShapeAndFitsTheScreen) {
    struct Case {
        int usableWidth, usableHeight;
        int width, height;
    };
    // In the second row nine tenths of 1050 is 945, and 945 * 1242 / 2208 = 531.6 rounds to 532.
    // In the first, nine tenths of 1440 would be 1296, so the half-size limit of 1104 applies.
    const Case cases[] = {
        {2560, 1440, 621, 1104},  // room enough: half the design size
        {1920, 1050, 532, 945},   // a 1080p screen less its panel: nine tenths of its height
        {400, 2000, 360, 640},    // narrow: nine tenths of its width
        {0, 0, 621, 1104},        // a screen that gives no size
    };
    for (const Case& c : cases) {
        auto size = eng::SdlWindow::startSizeFor(c.usableWidth, c.usableHeight);
        EXPECT_EQ(size.width, c.width) << c.usableWidth << "x" << c.usableHeight;
        EXPECT_EQ(size.height, c.height) << c.usableWidth << "x" << c.usableHeight;
    }
}

}  // namespace

// The window takes the pack's icon: the texture's bytes reach SDL in the order they are kept.
TEST(SdlWindow, TakesAnIconFromATexture) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer from getenv; afterwards `before` serves
    // only to tell whether the variable was set.
    const std::string kept = before ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto window = eng::SdlWindow::create("Zelbrin");
    // Restored before the skip below, which returns from the test at once, so later tests see the
    // environment unchanged. A variable that was unset is removed again, not left empty.
    if (before) {
        setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    if (!window) GTEST_SKIP() << "SDL has no off-screen video here";
    EXPECT_EQ(window->title(), "Zelbrin");
    std::vector<uint8_t> rgba(16 * 16 * 4, 200);
    eng::RefPtr<eng::Texture> icon = eng::Texture::create(16, 16, std::move(rgba), "icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(window->setIcon(*icon));
    eng::RefPtr<eng::Texture> empty = eng::Texture::create(0, 0, {}, "nothing");
    // Creating a zero-sized texture may yield null, which is accepted; if one is returned, setIcon
    // must refuse it.
    if (empty) {
        EXPECT_FALSE(window->setIcon(*empty));
    }
}
