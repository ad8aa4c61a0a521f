/*
 * Checks that a recorded run of the game can be written down, read back and played again to the
 * same state. The first tests take the recording's text alone: a round trip, tolerant reading and
 * refusals that name a line. The fixture for runs then starts the real game in this process, steps
 * it with a recorder or a player around each frame, and compares the result at checkpoints of the
 * battle's digest. Director, audio, key-value store and the invincible switch are shared by the
 * whole process, so each launch sets them up again in a fixed order. The last tests drive the
 * built program through a shell and judge it by its exit code and output.
 */
#include "app/AppDelegate.h"
#include "app/GameEvents.h"
#include "battle/GameScene.h"
#include "desktop/BattleStateHash.h"
#include "desktop/FrameDriver.h"
#include "desktop/GameLaunch.h"
#include "desktop/InputRecorder.h"
#include "desktop/Options.h"
#include "desktop/Recording.h"
#include "desktop/ReplayPlayer.h"
#include "desktop/RunRecorder.h"
#include "desktop/RunReport.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/AudioEngine.h"
#include "engine/KeyValueStore.h"
#include "support/TempDir.h"
#include "support/Shell.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kind = Recording::Event::Kind;

using test::readFile;

// The stream is a temporary that closes at the end of the statement, so the text is complete
// before a reader opens the file. An older file of that name is replaced.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// ---------------------------------------------------------------- the file

Recording sample() {
    // The launch is given values away from the plain boot on purpose: a field left at its default
    // would compare equal after the round trip even if the text had lost it.
    Recording r;
    r.seed = 18446744073709551615ull;
    r.launch.stage = 7;
    r.launch.equipped = true;
    r.launch.invincible = true;
    r.launch.freshSave = false;
    r.clock = {{1, 1766444400}, {61, 1766444401}};
    // Frames may repeat but never fall, which the parser insists on. The places are floats that a
    // short decimal form would spoil: negative zero, the smallest denormal, the largest finite
    // float and neighbours of round numbers.
    r.events = {
        {3, Kind::Began, 0, {0.1f, 2207.99988f}},
        {3, Kind::Moved, 0, {-0.0f, 1e-30f}},
        {4, Kind::Moved, 0, {std::numeric_limits<float>::denorm_min(), -1241.5f}},
        {9, Kind::Ended, 0, {620.999939f, 3.40282347e38f}},
        {9, Kind::Cancelled, 2, {1, 2}},
        {61, Kind::KeyReleased, 6, {}},
        {80, Kind::Background, 0, {}},
        {80, Kind::Foreground, 0, {}},
    };
    // One digest begins with a zero digit and the other has every bit set; the parser refuses a
    // digest such as 12345, so the leading zero has to be written out.
    r.checkpoints = {{60, 0x0123456789abcdefull}, {120, 0xffffffffffffffffull}};
    // Later than every event and checkpoint above, so the end frame can only come from this value.
    r.lastFrame = 125;
    // the outside world: every byte a body may hold, addresses a line could not hold as they
    // stand, and every kind of host answer
    using HostKind = eng::OutsideWorld::HostAnswer::Kind;
    r.launch.promotion = "http://127.0.0.1:8000";
    std::vector<uint8_t> everyByte;
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<uint8_t>(b));
    // Request numbers must rise but may leave gaps. An address starting with "=" is refused when
    // it stands in the file as it is, so the third one passes only if the writer encodes it.
    r.requests = {{1, 1, "http://127.0.0.1:8000/v3/l/30719/i/android/ZZ/dev"},
                  {3, 2, "http://h/a b\nc"},
                  {3, 5, "=looks-encoded"},
                  {4, 6, ""}};
    // Each answer names a request sent on an earlier frame, since an answer to an unsent one is
    // refused. They need not come in the order of the requests: 5 is answered before 2, and 6 is
    // never answered.
    r.answers = {{2, 1, {true, 200, {'{', '}'}, ""}},
                 {4, 5, {false, 0, everyByte, "the server answered with status 500"}},
                 {4, 2, {false, 503, {}, ""}}};
    // An empty text and an answer without any text are different kinds and must stay so after
    // reading.
    r.hostCalls = {{1, "com/vornic/crossmarketing/CrossMarketing.getCountryCode", {HostKind::Text, 0, "NO"}},
                   {1, "com/vornic/crossmarketing/CrossMarketing.getDeviceUniqueID", {HostKind::Text, 0, ""}},
                   {60, "com/vornic/zelbrin2/GSCommunicator.reconnect", {HostKind::Void, 0, {}}},
                   {61, "com/vornic/zelbrin2/GSCommunicator.openLeaderBoard", {HostKind::Int, -7, {}}},
                   {62, "com/vornic/zelbrin2/GSCommunicator.submitScore", {HostKind::Nothing, 0, {}}},
                   {63, "com/vornic/zelbrin2/SupersonicCommunicator.playVideoAd", {HostKind::Missing, 0, {}}}};
    // The last byte is not valid UTF-8, so the text has to be carried as bytes.
    r.reports = {{90, "successVideo", ""}, {91, "saveReferrerData", "utm_source=a b&x=\xff"}};
    return r;
}

TEST(Recording, AFileRoundTripsEntryForEntryAndFloatForFloatBitExact) {
    const Recording original = sample();
    std::string error;
    std::optional<Recording> back = Recording::parse(original.toText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, original);
    ASSERT_EQ(back->events.size(), original.events.size());
    for (std::size_t i = 0; i < original.events.size(); ++i) {
        // The bits are compared because == calls 0.0 and -0.0 equal, so a lost sign would slip
        // through the comparison of whole recordings above.
        EXPECT_EQ(std::bit_cast<uint32_t>(back->events[i].point.x),
                  std::bit_cast<uint32_t>(original.events[i].point.x));
        EXPECT_EQ(std::bit_cast<uint32_t>(back->events[i].point.y),
                  std::bit_cast<uint32_t>(original.events[i].point.y));
    }
    // Writing what was read must give the same text, so loading and saving a recording again does
    // not alter it.
    EXPECT_EQ(back->toText(), original.toText());
    EXPECT_EQ(back->endFrame(), 125);

    Recording boot;  // the defaults: the boot, a fresh save, nothing happened
    boot.seed = 0;
    back = Recording::parse(boot.toText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, boot);
    EXPECT_FALSE(back->launch.stage);
}

// Notes, blank lines and the line ends of another system are read past; a file cut off before
// its end line plays to the last frame it mentions.
TEST(Recording, NotesAndCutOffFilesAreRead) {
    std::string error;
    std::optional<Recording> r = Recording::parse(
        "zelbrin-replay 1\r\n# the autopilot played\r\n\r\nseed 5\r\nstart boot\r\ntouch 10 began 1 2 3\r\n"
        "  # a note\nhash 60 00000000000000aa\ntouch 61 ended 1 2 3\n",
        error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->seed, 5u);
    EXPECT_FALSE(r->lastFrame);
    // There is no end line, so the last frame mentioned counts: the touch at 61, not the
    // checkpoint at 60.
    EXPECT_EQ(r->endFrame(), 61);
    // The two touches are events; the hash line goes to the checkpoints instead.
    EXPECT_EQ(r->events.size(), 2u);
    EXPECT_EQ(r->checkpoints[0].hash, 0xaau);
}

TEST(Recording, RefusesABadFileNamingTheLine) {
    const std::string head = "zelbrin-replay 1\nseed 1\nstart boot\n";  // lines 1 to 3
    const std::string v2 = "zelbrin-replay 2\nseed 1\nstart boot\n";
    struct Case {
        std::string text;
        std::string error;  // what the refusal begins with
    };
    const Case cases[] = {
        {"", "line 0: an empty file"},
        {"zelbrin-replay\n", "line 1: not a recording"},
        {"zelbrin-film 1\n", "line 1: not a recording"},
        {"zelbrin-replay 3\n", "line 1: version 3 is not one"},
        {"zelbrin-replay 0\n", "line 1: version 0 is not one"},
        {head + "request 5 1 http://h/a\n", "line 4: 'request' belongs to version 2"},
        {head + "promotion http://h\n", "line 4: 'promotion' belongs to version 2"},
        {"zelbrin-replay one\n", "line 1: the version"},
        {"\x7f" "ELF\x01\x01\n", "line 1: not a recording"},
        {"zelbrin-replay 1\nstart boot\n", "line 2: the recording has no seed"},
        {"zelbrin-replay 1\nseed 1\n", "line 2: the recording has no start"},
        {head + "seed 2\n", "line 4: a second 'seed'"},
        {"zelbrin-replay 1\nseed -1\n", "line 2: 'seed' wants"},
        {"zelbrin-replay 1\nseed 99999999999999999999\n", "line 2: 'seed' wants"},
        {head + "start stage 0\n", "line 4: a second 'start'"},
        {"zelbrin-replay 1\nseed 1\nstart stage 0\n", "line 3: 'start' wants"},
        {"zelbrin-replay 1\nseed 1\nstart level 3\n", "line 3: 'start' wants"},
        {head + "equipped 2\n", "line 4: 'equipped' wants 0 or 1"},
        {head + "invincible\n", "line 4: 'invincible' wants 0 or 1"},
        {head + "save stolen\n", "line 4: 'save' wants"},
        {head + "teleport 5\n", "line 4: unknown entry 'teleport'"},
        {head + "touch 5 began 0 1\n", "line 4: 'touch' wants"},
        {head + "touch 5 pressed 0 1 2\n", "line 4: 'pressed' is no touch phase"},
        {head + "touch 5 began x 1 2\n", "line 4: the finger"},
        {head + "touch 5 began 0 nan 2\n", "line 4: the touch's place"},
        {head + "touch 5 began 0 1 inf\n", "line 4: the touch's place"},
        {head + "touch 5 began 0 1 1e39\n", "line 4: the touch's place"},
        {head + "touch 5 began 0 1 2.5.1\n", "line 4: the touch's place"},
        {head + "touch 0 began 0 1 2\n", "line 4: 'touch' wants a frame from 1"},
        {head + "touch -3 began 0 1 2\n", "line 4: 'touch' wants a frame from 1"},
        {head + "touch 999999999999 began 0 1 2\n", "line 4: 'touch' wants a frame from 1"},
        {head + "touch 9 began 0 1 2\ntouch 8 ended 0 1 2\n", "line 5: frame 8 comes after frame 9"},
        {head + "hash 60 12345\n", "line 4: 'hash' wants"},
        {head + "hash 60 0123456789abcdeg\n", "line 4: 'hash' wants"},
        {head + "hash 60 -123456789abcdef\n", "line 4: 'hash' wants"},
        {head + "hash 60 0123456789abcdef\nhash 60 0123456789abcdef\n", "line 5: a second hash for frame 60"},
        {head + "key 5\n", "line 4: 'key' wants"},
        {head + "window 5 minimised\n", "line 4: 'window' wants"},
        {head + "clock 5 -1\n", "line 4: 'clock' wants"},
        {head + "end 10 11\n", "line 4: 'end' wants"},
        {head + "end 10\ntouch 10 began 0 1 2\n", "line 5: nothing may follow the end line"},
        {head + "touch 9 began 0 1 2\nequipped 1\n", "line 5: 'equipped' belongs before"},
        {v2 + "promotion ftp://h\n", "line 4: 'promotion' wants"},
        {v2 + "request 5 0 http://h/a\n", "line 4: 'request' wants"},
        {v2 + "request 5 1\n", "line 4: 'request' wants"},
        {v2 + "request 5 1 =abc\n", "line 4: 'request' wants"},
        {v2 + "request 5 2 http://h/a\nrequest 5 2 http://h/b\n", "line 5: request 2 comes after request 2"},
        {v2 + "answer 5 1 200 ok - -\n", "line 4: answer to request 1, which was never sent"},
        {v2 + "request 5 1 http://h/a\nanswer 6 1 200 fine - -\n", "line 5: 'answer' wants"},
        {v2 + "request 5 1 http://h/a\nanswer 6 1 200 ok e30 -\n", "line 5: 'answer' wants"},
        {v2 + "request 5 1 http://h/a\nanswer 6 1 200 ok e3!= -\n", "line 5: 'answer' wants"},
        {v2 + "request 5 1 http://h/a\nanswer 6 1 -1 ok - -\n", "line 5: 'answer' wants"},
        {v2 + "host 5 a.b\n", "line 4: 'host' wants"},
        {v2 + "host 5 a.b int x\n", "line 4: 'host' wants"},
        {v2 + "host 5 a.b text Zm9v=\n", "line 4: the host's text"},
        {v2 + "host 5 a.b void 1\n", "line 4: 'host' wants"},
        {v2 + "report 5 successVideo\n", "line 4: 'report' wants"},
        {v2 + "report 5 successVideo ==ab\n", "line 4: 'report' wants"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Recording::parse(c.text, error)) << c.text;
        // A result of 0 from rfind limited to position 0 means the error begins with the expected
        // text, so the line number has to be right and not merely present somewhere.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "for:\n" << c.text << "\ngot: " << error;
    }
}

// ---------------------------------------------------------------- runs

// A run of the game as the program makes one: a fresh save, the seed and the launch, then the
// drivers around every frame; `script` plays the part of the window and may queue input or
// send the application away before a frame.
class Replays : public test::TestWorld {
protected:
    static constexpr uint64_t kRunSeed = 20240611;
    // A minute counted in frames, at 60 a second.
    static constexpr int64_t kMinute = 60 * 60;

    // The switch is static and would outlive this test, leaving the ship of a later one unable to
    // die.
    void TearDown() override {
        GameScene::setInvincible(false);
        test::TestWorld::TearDown();
    }

    // A fresh folder for the next run's save.
    std::string freshSave() {
        // The folders are held by the fixture until it ends, so the save of an earlier run is
        // still in place while the next one plays.
        saves_.push_back(std::make_unique<test::TempDir>());
        return saves_.back()->file("data");
    }

    // Starts the game as `options` ask, from the save folder they name; the drivers are made
    // by then. The music is stopped first, as in a program that has just started: whether a
    // track still plays decides whether the battle draws the next one.
    bool launch(const Options& options) {
        // The order matters. The director is reset so that frames count from 1 again, the save
        // folder is set before the store reloads, or it would read the previous run's values, and
        // the random numbers are seeded before the game starts and draws from them.
        eng::Director::instance().reset();
        eng::AudioEngine::instance().stopBackgroundMusic();
        if (!options.dataDir || !eng::FileUtils::instance().setWritablePath(*options.dataDir)) return false;
        eng::KeyValueStore::instance().reload();
        GameLaunch::seedRandom(options);
        AppDelegate app;
        return GameLaunch::startGame(options, app);
    }

    // Steps up to `frames` frames with the drivers around each; returns the frames stepped.
    int64_t run(const std::vector<FrameDriver*>& drivers, int64_t frames,
                const std::function<void(int64_t)>& script = {}) {
        eng::Director& director = eng::Director::instance();
        int64_t stepped = 0;
        while (stepped < frames) {
            // The director counts the frames already stepped, so the one about to run is one more.
            // This is the number that recordings and scripts use.
            const int64_t frame = director.getTotalFrames() + 1;
            // The script goes ahead of the drivers, so input it queues is already waiting when
            // their beforeFrame runs. That is how a recorder gets to see it and how a player gets
            // to set it aside.
            if (script) script(frame);
            for (FrameDriver* d : drivers) d->beforeFrame(frame);
            director.stepFrame();
            ++stepped;
            bool finished = false;
            // Every driver is told of the frame even after one has finished, and the loop is left
            // only afterwards; finished() stands first in the || so that it too is asked of each.
            for (FrameDriver* d : drivers) {
                d->afterFrame(frame);
                finished = d->finished() || finished;
            }
            if (finished) break;
        }
        return stepped;
    }

    // Records a run of `frames` frames of stage 1 with the ship that cannot die; the report's
    // recording section goes to `section`.
    std::string record(int64_t frames, const std::function<void(int64_t)>& script, std::string* section = nullptr) {
        Options options;
        options.seed = kRunSeed;
        options.stage = 1;
        options.invincible = true;
        options.record = file("run.rec");
        options.dataDir = freshSave();
        std::string error;
        std::unique_ptr<InputRecorder> recorder = InputRecorder::create(options, error);
        EXPECT_TRUE(recorder) << error;
        if (!recorder) return "";
        EXPECT_TRUE(launch(options));
        run({recorder.get()}, frames, script);
        // Read while the battle still stands; 0 means that none was running.
        stageAtTheEnd = RunRecorder::runningBattle() ? RunRecorder::runningBattle()->record.nowStage : 0;
        RunReport report;
        recorder->addToReport(report);
        if (section && !report.sections.empty()) *section = report.sections.back().json;
        // The recorder is destroyed before the file is read, so anything it still writes on its
        // way out is part of the returned text.
        recorder.reset();
        return readFile(file("run.rec"));
    }

    // What a replay in this process left behind, gathered for the tests to judge.
    struct Played {
        int64_t frames = 0;    // stepped
        int exitCode = 0;
        std::string section;   // the report's "replay" part
        std::string errors;    // what it said on standard error
    };
    // Plays `text` as a recording from a file: the player is loaded, fills in the launch options,
    // and then drives the frames until it says it is finished. A failed load is reported and gives
    // an untouched Played, whose exit code is 0 and whose frame count is 0.
    Played replay(const std::string& text, const std::function<void(int64_t)>& script = {}) {
        writeFile(file("replay.rec"), text);
        Played played;
        std::string error;
        std::unique_ptr<ReplayPlayer> player = ReplayPlayer::load(file("replay.rec"), true, error);
        EXPECT_TRUE(player) << error;
        if (!player) return played;
        Options options;
        EXPECT_TRUE(player->applyTo(options, error)) << error;
        options.dataDir = freshSave();  // in place of the player's own, as --data-dir would
        EXPECT_TRUE(launch(options));
        // Capturing starts after the launch, so messages from starting the game are left out, and
        // ends after the report is made, so that whatever the player says by then is kept.
        testing::internal::CaptureStderr();
        // Two minutes is a ceiling, not the expected length: a player that fails to finish shows
        // up as a wrong frame count instead of an endless loop.
        played.frames = run({player.get()}, kMinute * 2, script);
        RunReport report;
        player->addToReport(report);
        played.errors = testing::internal::GetCapturedStderr();
        played.exitCode = player->exitCode();
        if (!report.sections.empty()) played.section = report.sections.back().json;
        return played;
    }

    std::string file(const std::string& name) const { return files_.file(name); }

    int stageAtTheEnd = 0;  // the battle's stage when the recording stopped

private:
    test::TempDir files_;                               // the recordings
    std::vector<std::unique_ptr<test::TempDir>> saves_;  // a fresh save for every run
};

// A finger that plays stage 1: it weaves the ship from side to side while the clock runs, the
// window goes to the background and back once (and the back key closes the pause menu that
// brought), and once the door has opened (the 20 s stage
// opens it at frame 1350) it pushes the ship up through it, then weaves on in stage 2.
void finger(int64_t frame) {
    eng::EventDispatcher& input = eng::Director::instance().eventDispatcher();
    // One touch held from frame `from` to `to`, moved on frames divisible by 3. The sideways phase
    // grows by one radian in 90 frames, so a full swing takes about 565. From 160 the first move
    // is at 162, with phase 2/90, to about x 628 and y 600.
    auto weave = [&](int64_t from, int64_t to) {
        if (frame == from) input.queueTouchBegan(0, {621, 500});
        if (frame > from && frame < to && frame % 3 == 0) {
            float phase = static_cast<float>(frame - from) / 90.0f;
            input.queueTouchMoved(0, {621 + 300 * std::sin(phase), 500 + 100 * std::cos(phase * 0.7f)});
        }
        if (frame == to) input.queueTouchEnded(0, {621, 500});
    };
    // The finger is lifted ten frames before the door opens, which leaves the ship free for the
    // push that follows.
    weave(160, 1340);
    if (frame == 700) {
        AppDelegate app;  // as the window does when it is minimised and brought back
        app.applicationDidEnterBackground();
        app.applicationWillEnterForeground();  // the battle comes back paused ...
    }
    if (frame == 702) input.queueKeyReleased(6);  // ... and the back key plays on
    // to the middle first, where the door is, then up
    static float across = 621;
    // Kept between calls, because it is worked out once at frame 1400 and needed by the later
    // frames. The ship moves dragRatio times as far as the finger, so the distance to the middle
    // is divided by it: with the ship at 321 and a ratio of 1.5, the finger goes 200 to the right,
    // to 821, and the ship 300, to 621.
    if (frame == 1400) {
        input.queueTouchBegan(0, {621, 300});
        if (GameScene* battle = RunRecorder::runningBattle())
            across = 621 + (621 - battle->frame.shipPos.x) / battle->drag.dragRatio;
    }
    if (frame == 1410) input.queueTouchMoved(0, {across, 300});
    // Fifteen units a frame for 120 frames take the finger from 300 to 2100, which is where it is
    // lifted at 1561.
    if (frame > 1440 && frame <= 1560)
        input.queueTouchMoved(0, {across, 300 + 15.0f * static_cast<float>(frame - 1440)});
    if (frame == 1561) input.queueTouchEnded(0, {across, 2100});
    weave(2000, 3500);
}

// Everything the window does while a recording plays is set aside.
void strayWindow(int64_t frame) {
    // Repeats a stray drag across the screen every 97 frames, and presses the back key once. If
    // any of it reached the battle, the ship would move or the game pause, and a later checkpoint
    // would differ.
    eng::EventDispatcher& input = eng::Director::instance().eventDispatcher();
    if (frame % 97 == 0) input.queueTouchBegan(0, {100, 100});
    if (frame % 97 == 5) input.queueTouchMoved(0, {1100, 2000});
    if (frame % 97 == 9) input.queueTouchEnded(0, {1100, 2000});
    if (frame == 1000) input.queueKeyReleased(6);
}

TEST_F(Replays, AMinuteAcrossAStageChangePlaysBackCheckpointForCheckpoint) {
    std::string section;
    const std::string text = record(kMinute, finger, &section);
    // Checked first, since a run that stayed in stage 1 would still replay well but would say
    // nothing about the stage change.
    ASSERT_EQ(stageAtTheEnd, 2) << "the finger should have taken the ship through the door";
    std::string error;
    std::optional<Recording> recording = Recording::parse(text, error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->endFrame(), kMinute);
    // One checkpoint falls on every 60th frame, so 3600 frames give 60.
    EXPECT_EQ(recording->checkpoints.size(), 60u);
    EXPECT_EQ(recording->seed, kRunSeed);
    EXPECT_EQ(recording->launch.stage, 1);
    EXPECT_TRUE(recording->launch.invincible);
    EXPECT_TRUE(recording->launch.freshSave);
    // Both window events belong to the same frame, so their order in the file is all that tells
    // the replay which came first.
    EXPECT_NE(text.find("window 700 background\nwindow 700 foreground\n"), std::string::npos);
    EXPECT_NE(text.find("key 702 6\n"), std::string::npos);
    // an input queued before a frame is handed out by that frame
    EXPECT_NE(text.find("touch 160 began 0 621 500\n"), std::string::npos);
    const auto inputs = std::count_if(recording->events.begin(), recording->events.end(),
                                      [](const Recording::Event& e) { return e.isInput(); });
    // The report's own count has to agree with the events in the file that call themselves input.
    EXPECT_NE(section.find("\"inputs\": " + std::to_string(inputs)), std::string::npos) << section;

    // The replay runs on a new save and with a disturbing window, and still has to match every
    // checkpoint.
    Played played = replay(text, strayWindow);
    EXPECT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(played.frames, kMinute);
    EXPECT_NE(played.errors.find("matched all 60 checkpoints"), std::string::npos) << played.errors;
    EXPECT_NE(played.errors.find("window's input is set aside"), std::string::npos) << played.errors;
    EXPECT_NE(played.section.find("\"result\": \"matched\""), std::string::npos) << played.section;
    EXPECT_NE(played.section.find("\"matched\": 60"), std::string::npos) << played.section;
}

// One input handed out later than it was: the replay stops at the first checkpoint after the
// frame it belonged to, and says which.
TEST_F(Replays, ARecordingWithOneEventMovedIsCaughtAtTheNextCheckpoint) {
    const std::string text = record(kMinute / 2, finger);
    std::string error;
    std::optional<Recording> recording = Recording::parse(text, error);
    ASSERT_TRUE(recording) << error;

    // a move of the weave in mid-stage, handed out 20 frames late, past a checkpoint
    auto& events = recording->events;
    // A remainder above 45 puts the move less than 15 frames before a checkpoint, so 20 frames
    // later lies past it. With moves on every third frame the first to fit is 648: the checkpoint
    // is (10 + 1) * 60 = 660, and the late copy lands on 668.
    auto moved = std::find_if(events.begin(), events.end(), [](const Recording::Event& e) {
        return e.kind == Kind::Moved && e.frame > 600 && e.frame % 60 > 45;
    });
    ASSERT_NE(moved, events.end());
    const int64_t belonged = moved->frame;
    const int64_t checkpoint = (belonged / 60 + 1) * 60;
    Recording::Event late = *moved;
    // The event is copied before the erase, which makes the iterator to it invalid.
    late.frame = belonged + 20;
    events.erase(moved);
    // The late event goes behind those already on its frame, which keeps the frames from falling;
    // the parser would refuse the file otherwise.
    events.insert(std::upper_bound(events.begin(), events.end(), late,
                                   [](const Recording::Event& a, const Recording::Event& b) {
                                       return a.frame < b.frame;
                                   }),
                  late);

    Played played = replay(recording->toText());
    EXPECT_NE(played.exitCode, 0);
    EXPECT_EQ(played.frames, checkpoint) << "the replay stops at the first difference";
    // The space after the number keeps frame 660 from being found inside a longer one such as
    // 6600.
    EXPECT_NE(played.errors.find("differs from the recording at frame " + std::to_string(checkpoint) + " "),
              std::string::npos)
        << played.errors;
    EXPECT_NE(played.section.find("\"result\": \"differs\", \"frame\": " + std::to_string(checkpoint)),
              std::string::npos)
        << played.section;
    // Every checkpoint before the differing one still matched: for 660 that is 660 / 60 - 1 = 10.
    EXPECT_NE(played.section.find("\"matched\": " + std::to_string(checkpoint / 60 - 1)), std::string::npos)
        << played.section;
}

// The digest sees the smallest drift in a bullet's flight, and reading it changes nothing.
TEST_F(Replays, TheBattleDigestSeesOneBulletsSmallestDrift) {
    Options options;
    options.seed = kRunSeed;
    options.stage = 1;
    options.invincible = true;
    options.dataDir = freshSave();
    ASSERT_TRUE(launch(options));
    // No drivers are needed, as only the state of the battle matters here.
    run({}, 700);  // the first pattern has started
    GameScene* battle = RunRecorder::runningBattle();
    ASSERT_NE(battle, nullptr);
    ASSERT_FALSE(battle->field.bullets.empty());
    const uint64_t before = BattleStateHash::ofBattle(*battle);
    // Taking the digest twice in a row would give two values if the reading itself drew a random
    // number or changed the battle.
    EXPECT_EQ(BattleStateHash::ofRunningGame(), BattleStateHash::ofRunningGame());
    EXPECT_EQ(BattleStateHash::ofBattle(*battle), before);
    Bullet& bullet = *battle->field.bullets.back();
    const float angle = bullet.state().angle;
    // The next float towards 1 is the smallest change the angle can take.
    bullet.state().angle = std::nextafter(angle, 1.0f);
    EXPECT_NE(BattleStateHash::ofBattle(*battle), before);
    // Putting the old angle back must bring the old digest back, so the digest depends on the
    // present state and not on what happened in between. It also leaves the coin check below to
    // test one change alone.
    bullet.state().angle = angle;
    EXPECT_EQ(BattleStateHash::ofBattle(*battle), before);
    battle->record.coin += 1;
    EXPECT_NE(BattleStateHash::ofBattle(*battle), before);
    battle->record.coin -= 1;
}

// A replay takes its seed and launch from the file alone.
TEST_F(Replays, AReplayRefusesALaunchOfItsOwn) {
    writeFile(file("replay.rec"), sample().toText());
    std::string error;
    std::unique_ptr<ReplayPlayer> player = ReplayPlayer::load(file("replay.rec"), false, error);
    ASSERT_TRUE(player) << error;
    Options own;
    // Any seed of the caller's own is a conflict, and the refusal has to name the option to leave
    // out.
    own.seed = 3;
    EXPECT_FALSE(player->applyTo(own, error));
    EXPECT_NE(error.find("leave out --seed"), std::string::npos) << error;

    Options options;
    // The save folder may be given beside a recording; only what the recording itself settles is
    // refused.
    options.dataDir = file("save");
    ASSERT_TRUE(player->applyTo(options, error)) << error;
    EXPECT_EQ(options.seed, sample().seed);
    EXPECT_EQ(options.stage, 7);
    EXPECT_TRUE(options.equipped);
    EXPECT_TRUE(options.invincible);
    // The length comes from the recording's end frame, so the program stops where the recording
    // did.
    EXPECT_EQ(options.frames, 125);

    // The error string is reused here, so the text searched for next has to be this load's own
    // message and not the one left by the refusal above.
    EXPECT_FALSE(ReplayPlayer::load(file("missing.rec"), false, error));
    EXPECT_NE(error.find("there is no recording"), std::string::npos) << error;
    writeFile(file("bad.rec"), "zelbrin-replay 1\nseed 1\nstart boot\ntouch 5 began 0 nan 2\n");
    EXPECT_FALSE(ReplayPlayer::load(file("bad.rec"), false, error));
    EXPECT_NE(error.find("line 4: the touch's place"), std::string::npos) << error;
}

}  // namespace

// ---------------------------------------------------------------- the program

#ifdef ZELBRIN_PROGRAM
namespace {

// The result of one run of the program; the status stays -1 until a run has filled it in.
struct Outcome {
    int status = -1;     // the exit code
    std::string out;     // standard output
    std::string errors;  // standard error
};

class ReplayProgram : public ::testing::Test {
protected:
    // Runs the program headless with `args` and waits for it. Standard output comes back through
    // the shell helper, while standard error goes to a file that each run overwrites, so it is
    // read at once; keeping them apart leaves a report sent to "-" unmixed with messages.
    Outcome run(const std::string& args) {
        std::string command = std::string(ZELBRIN_PROGRAM) + " --headless " + args + " 2>" + dir.file("stderr.txt");
        Outcome outcome;
        outcome.status = test::shell(command, outcome.out);
        outcome.errors = readFile(dir.file("stderr.txt"));
        return outcome;
    }
    // Cuts the replay part out of the report so that a "result" elsewhere cannot satisfy a test.
    // It ends at the first closing brace, which is enough only while that part holds no nested
    // object. A report without it gives an empty string.
    static std::string replaySection(const std::string& report) {
        auto at = report.find("\"replay\": ");
        return at == std::string::npos ? "" : report.substr(at, report.find('}', at) - at + 1);
    }

    test::TempDir dir;
};

// The autopilot plays a minute of stage 1 onwards with the ship that cannot die, through the
// door into the next stage; the replay of its recording matches at every checkpoint. The same
// recording with the battle's first touch handed out 40 frames late differs at frame 180.
TEST_F(ReplayProgram, AMinuteOfTheAutopilotAcrossAStageChangeVerifies) {
    const std::string rec = dir.file("autopilot.rec");
    Outcome recorded = run("--data-dir " + dir.file("data") + " --stage 1 --autopilot --invincible --frames 3600" +
                           " --record " + rec + " --report -");
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    EXPECT_NE(recorded.out.find("\"name\": \"stage cleared\""), std::string::npos) << "no stage change in a minute";
    std::string error;
    std::optional<Recording> recording = Recording::parse(readFile(rec), error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->endFrame(), 3600);
    EXPECT_EQ(recording->checkpoints.size(), 60u);
    EXPECT_GT(recording->events.size(), 100u) << "the autopilot's touches are in the recording";

    // The command names neither stage nor invincibility: both have to come out of the recording
    // for the run to match.
    Outcome replayed = run("--replay " + rec + " --verify --report -");
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    EXPECT_NE(replayed.errors.find("matched all 60 checkpoints"), std::string::npos) << replayed.errors;
    EXPECT_NE(replaySection(replayed.out).find("\"result\": \"matched\""), std::string::npos) << replayed.out;
    EXPECT_NE(replayed.out.find("\"frames\": 3600"), std::string::npos);

    auto& events = recording->events;
    auto first =
        std::find_if(events.begin(), events.end(), [](const Recording::Event& e) { return e.kind == Kind::Began; });
    ASSERT_NE(first, events.end());
    // The two assertions around the shift pin the touch between frames 141 and 159. Moved by 40 it
    // passes the checkpoint at 180 but no earlier one: 150, for example, becomes 190. So the
    // checkpoint at 120 still matches and 180 is the first to differ.
    ASSERT_LT(first->frame, 180 - 20);
    Recording::Event late = *first;
    late.frame += 40;
    ASSERT_GT(late.frame, 180);
    events.erase(first);
    // Inserted after any event on the same frame, so the frames in the file still never fall.
    events.insert(std::upper_bound(events.begin(), events.end(), late,
                                   [](const Recording::Event& a, const Recording::Event& b) {
                                       return a.frame < b.frame;
                                   }),
                  late);
    writeFile(dir.file("tampered.rec"), recording->toText());
    Outcome tampered = run("--replay " + dir.file("tampered.rec") + " --verify --report -");
    // A replay that differs exits with 1, apart from the 2 of a recording or launch that is
    // refused.
    EXPECT_EQ(tampered.status, 1) << tampered.errors;
    EXPECT_NE(tampered.errors.find("differs from the recording at frame 180 "), std::string::npos) << tampered.errors;
    EXPECT_NE(replaySection(tampered.out).find("\"result\": \"differs\", \"frame\": 180,"), std::string::npos)
        << tampered.out;
}

TEST_F(ReplayProgram, ABadRecordingOrALaunchBesideItIsRefused) {
    // 1e999 is beyond any float, so the file is refused while it is read.
    writeFile(dir.file("bad.rec"), "zelbrin-replay 1\nseed 1\nstart stage 1\ntouch 9 began 0 1e999 2\n");
    Outcome bad = run("--replay " + dir.file("bad.rec") + " --verify");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.errors.find("bad.rec: line 4: the touch's place"), std::string::npos) << bad.errors;

    // A recording with an end line and no checkpoints is complete: it is refused beside a seed,
    // but alone it plays its 30 frames, and with nothing to compare --verify still exits with 0.
    writeFile(dir.file("good.rec"), "zelbrin-replay 1\nseed 1\nstart stage 1\nend 30\n");
    Outcome seeded = run("--replay " + dir.file("good.rec") + " --seed 4");
    EXPECT_EQ(seeded.status, 2);
    EXPECT_NE(seeded.errors.find("leave out --seed"), std::string::npos) << seeded.errors;

    Outcome played = run("--replay " + dir.file("good.rec") + " --verify --report -");
    EXPECT_EQ(played.status, 0) << played.errors;
    EXPECT_NE(played.out.find("\"frames\": 30,"), std::string::npos) << played.out;
}

}  // namespace
#endif
