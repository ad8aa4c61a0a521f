/*
 * Pins down how command-line words become an Options value, and what is said when they cannot. The
 * tests go through one small helper to the same static parser, which yields an empty optional and
 * fills the caller's error string when it refuses. Accepted runs are checked field by field and
 * then for the length a headless run settles on. Refusals are matched by a part of their message,
 * so wording asserted here is part of the behaviour. The help text is itself read back and its
 * option names fed to the parser, which ties the two together.
 */
#include "desktop/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Taking Args by const reference lets a test write a bare braced list, even an empty one, and have
// it become the argument vector.
std::optional<Options> parse(const Args& args, std::string& error) { return Options::parse(args, error); }

TEST(Options, ARunIsDescribedByItsArguments) {
    std::string error;
    // The run length is given as time: 2.5 seconds at 60 frames a second is 150 frames. The second
    // screenshot asks for frame 150 exactly, so it also shows that the last frame itself is still
    // allowed. The seed is the largest value 64 unsigned bits can hold.
    auto o = parse({"--headless", "--seconds", "2.5", "--seed", "18446744073709551615", "--stage", "5",
                    "--screenshot", "1:/tmp/a.png", "--screenshot", "150:shots/b:c.png", "--report", "-",
                    "--frame-log", "frames.txt", "--data-dir", "/tmp/d", "--assets", "/tmp/p", "--size", "1242x2208",
                    "--draw-all", "--java-host"},
                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 150);
    EXPECT_EQ(o->seed, 18446744073709551615ull);
    EXPECT_EQ(o->stage, 5);
    ASSERT_EQ(o->screenshots.size(), 2u);
    EXPECT_EQ(o->screenshots[0].frame, 1);
    EXPECT_EQ(o->screenshots[1].frame, 150);
    EXPECT_EQ(o->screenshots[1].path, "shots/b:c.png");  // only the first colon splits
    EXPECT_EQ(o->report, "-");
    EXPECT_EQ(o->frameLog, "frames.txt");
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->assetsDir, "/tmp/p");
    EXPECT_EQ(o->renderWidth, 1242);
    EXPECT_EQ(o->renderHeight, 2208);
    EXPECT_TRUE(o->drawAll);
    EXPECT_TRUE(o->javaHost);

    auto played = parse({"--autopilot", "--invincible", "--equipped", "--record", "run.rec", "--soak-check"}, error);
    ASSERT_TRUE(played) << error;
    EXPECT_TRUE(played->autopilot && played->invincible && played->equipped && played->soakCheck);
    // The earlier parse did not name this switch, so it must have stayed off.
    EXPECT_FALSE(o->soakCheck);
    EXPECT_EQ(played->record, "run.rec");
    auto replayed = parse({"--replay", "run.rec", "--verify"}, error);
    ASSERT_TRUE(replayed) << error;
    EXPECT_EQ(replayed->replay, "run.rec");
    EXPECT_TRUE(replayed->verify);

    // The capitals in the file ending are deliberate: the ending is recognised in either case,
    // while the path keeps its spelling.
    auto filmed = parse({"--video", "out/Run.WebM", "--video-fps", "30"}, error);
    ASSERT_TRUE(filmed) << error;
    EXPECT_EQ(filmed->video, "out/Run.WebM");
    EXPECT_EQ(filmed->videoFps, 30);
    EXPECT_EQ(parse({"--video", "run.mp4"}, error)->videoFps, 60);
    EXPECT_FALSE(o->video);
}

TEST(Options, AHeadlessRunLastsThirtySecondsOrToItsLastPicture) {
    std::string error;
    // With no length given, thirty seconds at 60 frames a second make 1800 frames.
    EXPECT_EQ(parse({"--headless"}, error)->headlessFrames(), 1800);
    // A picture beyond the default length stretches the run to 4000 frames. That holds only while
    // no length is given; beside an explicit one the same request is refused, as the last cases of
    // the next test show.
    EXPECT_EQ(parse({"--headless", "--screenshot", "4000:x.png"}, error)->headlessFrames(), 4000);
    EXPECT_EQ(parse({"--headless", "--frames", "10", "--screenshot", "10:x.png"}, error)->headlessFrames(), 10);
    // An explicit zero has to stay distinct from no length at all, which would give 1800.
    EXPECT_EQ(parse({"--headless", "--seconds", "0"}, error)->headlessFrames(), 0);
    auto window = parse({}, error);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->headless);
    EXPECT_FALSE(window->frames);  // a window runs until it is closed
}

TEST(Options, BadValuesAreRefusedWithWhatWasWrong) {
    struct Case {
        Args args;
        const char* message;  // a part of the error
    };
    // Several rows sit one step past a limit: a seed of 2 to the 64th, stage 100001, 61 pictures a
    // second. The last row puts the screenshot before the length, so the two can be compared only
    // once all the words are read: one second is 60 frames, and 101 lies beyond it.
    const Case cases[] = {
        {{"--god-mode"}, "unknown option '--god-mode'"},
        {{"--record", ""}, "--record wants a file"},
        {{"--verify"}, "give --replay FILE too"},
        {{"--replay", "a.rec", "--autopilot"}, "does not mix with --autopilot"},
        {{"--replay", "a.rec", "--record", "b.rec"}, "cannot be given together"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-1"}, "--frames wants a whole number of frames"},
        {{"--frames", "12x"}, "not '12x'"},
        {{"--frames", "99999999999999999999"}, "--frames wants"},
        {{"--seconds", "abc"}, "--seconds wants a number of seconds"},
        {{"--seconds", "-2"}, "--seconds wants"},
        {{"--seconds", "nan"}, "--seconds wants"},
        {{"--seconds", "inf"}, "--seconds wants"},
        {{"--seconds", "1e9"}, "--seconds wants"},
        {{"--seed", "-5"}, "--seed wants a non-negative whole number, not '-5'"},
        {{"--seed", "18446744073709551616"}, "--seed wants"},
        {{"--stage", "0"}, "--stage wants a stage number from 1 to 100000, not '0'"},
        {{"--stage", "100001"}, "--stage wants"},
        {{"--stage", "two"}, "--stage wants"},
        {{"--screenshot", "shot.png"}, "--screenshot wants FRAME:PATH"},
        {{"--screenshot", "0:shot.png"}, "--screenshot wants FRAME:PATH with a frame from 1"},
        {{"--screenshot", "10:"}, "--screenshot wants"},
        {{"--screenshot", ":a.png"}, "--screenshot wants"},
        {{"--screenshot", "-3:a.png"}, "--screenshot wants"},
        {{"--report", ""}, "--report wants a path or '-'"},
        {{"--frame-log", ""}, "--frame-log wants a path"},
        {{"--data-dir", ""}, "--data-dir wants a directory"},
        {{"--size", "621"}, "--size wants WIDTHxHEIGHT"},
        {{"--size", "0x100"}, "--size wants"},
        {{"--size", "100x99999"}, "--size wants"},
        {{"--promo-server", "ftp://promo.test"}, "--promo-server wants an http or https address"},
        {{"--promo-server", "promo.test"}, "--promo-server wants"},
        {{"--demo-dir", "out"}, "--demo-dir is the headless demo; give --headless too"},
        {{"--video", "run.avi"}, "--video wants a file ending in .webm or .mp4, not 'run.avi'"},
        {{"--video", ".mp4"}, "--video wants a file ending"},
        {{"--video", "run.mp4", "--video-fps", "61"}, "--video-fps wants frames per second from 1 to 60"},
        {{"--video", "run.mp4", "--video-fps", "0"}, "--video-fps wants"},
        {{"--video-fps", "30"}, "give --video PATH too"},
        {{"--headless", "--frames", "100", "--screenshot", "101:a.png"},
         "--screenshot at frame 101 comes after the run's last frame (100)"},
        {{"--headless", "--screenshot", "101:a.png", "--seconds", "1"}, "comes after the run's last frame (60)"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left by the one before cannot satisfy the
        // search.
        std::string error;
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_FALSE(parse(c.args, error)) << shown;
        EXPECT_NE(error.find(c.message), std::string::npos) << shown << "-> " << error;
    }
}

TEST(Options, EveryOptionHelpListsIsOneTheParserKnows) {
    std::string help = Options::usage();
    EXPECT_EQ(help.rfind("usage: zelbrin [options]\n", 0), 0u);
    int listed = 0;
    // A match begins at the newline, so adding 3 skips it and the two spaces and lands on the
    // first dash. The name then runs to the next space or newline: from "\n  --seed N" it takes
    // "--seed".
    for (std::size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
        std::string name = help.substr(at + 3, help.find_first_of(" \n", at + 3) - at - 3);
        std::string error;
        // No value follows the name, so an option that wants one is refused here too; only the
        // complaint that it is unknown counts as a failure.
        parse({name}, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
        ++listed;
    }
    // Without a lower bound, a change in the help's indentation would leave the loop with nothing
    // to check and the test would still pass.
    EXPECT_GT(listed, 20);
    std::string error;
    EXPECT_TRUE(parse({"-h"}, error)->help);
}

}  // namespace
