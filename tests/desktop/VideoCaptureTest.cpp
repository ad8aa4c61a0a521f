/*
 * Checks filming at three depths: the encoder's thread fed by hand, the rule that picks which game
 * frames are filmed, and the whole program run as a separate process. Films are read back from
 * disk and judged by their pictures, size, length, codecs and sound, not by what the writer
 * claims. The program runs also cover where the film's name leads and what happens when it cannot
 * be opened or runs out of room. Temporary folders keep the runs' saves and outputs apart.
 */
#include "desktop/VideoCapture.h"

#include "desktop/EncoderThread.h"
#include "desktop/OutputFile.h"
#include "desktop/VideoEncoder.h"
#include "support/Film.h"
#include "support/Shell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#ifndef ZELBRIN_PROGRAM
#error "the tests need the path of the zelbrin program"
#endif

namespace {

using test::Film;
using test::readFilm;

// The arguments reach the shell as they are, so a caller must quote whatever the shell would
// split. Standard output is dropped and the error file is overwritten by each run. The result is
// the exit code, or -1 when the shell did not exit normally.
int runProgram(const std::string& args, const std::string& errFile) {
    std::string command = std::string(ZELBRIN_PROGRAM) + " " + args + " >/dev/null 2>" + errFile;
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using test::readFile;

// The encoder's thread on its own: pictures of an odd size and a tone, given faster than it
// encodes, come out as a film of every picture and all the sound.
TEST(EncoderThread, PicturesAndSoundBecomeAFilm) {
    test::TempDir dir;
    std::unique_ptr<OutputFile> file = OutputFile::open("--video", dir.file("tone.webm"), OutputFile::Mode::AsItGoes);
    ASSERT_TRUE(file);
    VideoEncoder::Settings settings;
    settings.width = 100;
    settings.height = 61;
    std::string error;
    auto encoder = VideoEncoder::open(file->descriptor(), "tone.webm", settings, error);
    ASSERT_TRUE(encoder) << error;
    {
        // The inner scope destroys the thread, and the encoder it was given, before the file is
        // closed: the encoder was opened on that file's descriptor.
        EncoderThread thread(std::move(encoder));
        // Two interleaved channels of 800 samples, the sound of one picture: 48000 / 60. Over 120
        // pictures that makes 96000 samples a channel, or 2 seconds.
        std::vector<float> tone(2 * 800);
        for (int frame = 0; frame < 120; ++frame) {
            // The phase counts samples from the start of the film, so the tone runs on unbroken:
            // picture 0 ends at sample 799 and picture 1 begins at 800.
            for (int i = 0; i < 800; ++i)
                tone[2 * i] = tone[2 * i + 1] = 0.5f * static_cast<float>(std::sin((frame * 800 + i) * 0.05));
            thread.addSound(tone.data(), 800);
            // The buffer is moved away below, so every picture needs a new one.
            std::vector<uint8_t> rgba(100 * 61 * 4, 40);
            for (int y = 0; y < 61; ++y) rgba[(y * 100 + frame % 100) * 4] = 255;  // a bar moving right
            thread.addPicture(std::move(rgba), 100, 61);
        }
        // Finishing comes before the count is read, because pictures may still be waiting for the
        // encoder when the loop ends.
        ASSERT_TRUE(thread.finish()) << thread.error();
        EXPECT_EQ(thread.encoder().pictures(), 120);
    }
    ASSERT_TRUE(file->close());
    std::optional<Film> film = readFilm(dir.file("tone.webm"));
    ASSERT_TRUE(film);
    EXPECT_EQ(film->pictures, 120);
    EXPECT_EQ(film->width, 100);
    // The odd height of 61 is made even by going up, not down; the width of 100 is even already.
    EXPECT_EQ(film->height, 62);
    EXPECT_NEAR(film->seconds, 2.0, 0.05);
    EXPECT_NEAR(film->soundSeconds, 2.0, 0.05);
    // The tone's amplitude is 0.5; the margin allows for lossy compression.
    EXPECT_NEAR(film->peak, 0.5f, 0.1f);
}

TEST(VideoCapture, FilmsKeepTheGameFrameOfEachMoment) {
    struct Case {
        int fps;
        int64_t frames;     // game frames
        int64_t kept;       // film frames among them
        const char* first;  // the first kept frames, from 1
    };
    const Case cases[] = {
        {60, 120, 120, "1 2 3 4 5 6 "},  {30, 120, 60, "1 3 5 7 9 11 "},   {24, 120, 48, "1 3 6 8 11 13 "},
        {25, 120, 50, "1 3 5 8 10 13 "}, {1, 300, 5, "1 61 121 181 241 "},
    };
    // Film frame k, from 0, shows game frame 1 + k * 60 / fps, rounded down. At 24 fps the steps
    // are 1, 3.5, 6 and 8.5, which keep frames 1, 3, 6 and 8; 120 game frames then give 48.
    for (const Case& c : cases) {
        int64_t kept = 0;
        std::string first;
        for (int64_t f = 1; f <= c.frames; ++f) {
            if (!VideoCapture::filmed(f, c.fps)) continue;
            if (++kept <= 6) first += std::to_string(f) + " ";
        }
        EXPECT_EQ(kept, c.kept) << c.fps << " fps";
        EXPECT_EQ(first, c.first) << c.fps << " fps";
    }
    // Frames count from 1, so 0 is not filmed even at 60 fps, where all the others above are.
    EXPECT_FALSE(VideoCapture::filmed(0, 60));
}

// Headless runs filmed into each container, read back as a player would read them.
TEST(VideoCapture, AHeadlessRunBecomesAFilmWithItsSound) {
    struct Case {
        const char* name;
        const char* args;
        const char* videoCodec;
        const char* audioCodec;
        int64_t pictures;
        double seconds;
        bool sounds;  // the battle's music has started (2.5 s in)
    };
    // The first run keeps all 120 frames and ends at 2 seconds, before the music; the second keeps
    // every other one of 180, giving 90 pictures over 3 seconds, with half a second of music.
    const Case cases[] = {
        {"run.webm", "--frames 120", "vp9", "opus", 120, 2.0, false},
        {"run.mp4", "--frames 180 --video-fps 30", "h264", "aac", 90, 3.0, true},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        std::string path = dir.file(c.name);
        int status = runProgram(std::string("--headless --stage 1 --seed 5 --data-dir ") + dir.file("data") + " " +
                                    c.args + " --video " + path,
                                dir.file("err.txt"));
        ASSERT_EQ(status, 0) << c.name << ": " << readFile(dir.file("err.txt"));
        std::optional<Film> film = readFilm(path);
        ASSERT_TRUE(film) << c.name;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the codec's name begins with the expected one.
        EXPECT_EQ(film->videoCodec.rfind(c.videoCodec, 0), 0u) << c.name << ": " << film->videoCodec;
        EXPECT_EQ(film->audioCodec.rfind(c.audioCodec, 0), 0u) << c.name << ": " << film->audioCodec;
        EXPECT_EQ(film->width, 622) << c.name;  // 621 made even
        EXPECT_EQ(film->height, 1104) << c.name;
        EXPECT_EQ(film->pictures, c.pictures) << c.name;
        EXPECT_NEAR(film->seconds, c.seconds, 0.05) << c.name;
        EXPECT_EQ(film->sampleRate, 48000) << c.name;
        EXPECT_NEAR(film->soundSeconds, c.seconds, 0.05) << c.name;
        if (c.sounds) {
            EXPECT_GT(film->peak, 0.05f) << c.name;
        } else {
            EXPECT_LT(film->peak, 0.01f) << c.name << ": nothing has made a sound yet";
        }
    }
}

// The name is the user's: a link is followed and stays a link, a pipe is written into.
TEST(VideoCapture, AFilmGoesWhereItsNamePoints) {
    test::TempDir dir;
    std::string target = dir.file("target.mp4");
    std::string link = dir.file("link.mp4");
    // The target does not exist yet, so the film has to be created through a dangling link.
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(runProgram("--headless --seed 5 --frames 30 --data-dir " + dir.file("data") + " --video " + link,
                         dir.file("err.txt")),
              0)
        << readFile(dir.file("err.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::optional<Film> linked = readFilm(target);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->pictures, 30);

    std::string fifo = dir.file("pipe.mp4");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received = dir.file("received.mp4");
    // Opening a pipe for writing waits for a reader, so the reader needs a thread of its own while
    // the program runs. It copies until the writing end is closed.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        std::ofstream out(received, std::ios::binary);
        out << in.rdbuf();
    });
    int status = runProgram("--headless --seed 5 --frames 30 --data-dir " + dir.file("data") + " --video " + fifo,
                            dir.file("err.txt"));
    // If the program ended without opening the pipe, the reader would still be waiting in its own
    // open and the join would hang, so it is released first.
    test::releasePipeReader(fifo);
    reader.join();
    // Checked only after the join: a fatal assertion returns at once, and destroying a thread that
    // is still joinable ends the whole test program.
    ASSERT_EQ(status, 0) << readFile(dir.file("err.txt"));
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::optional<Film> piped = readFilm(received);
    ASSERT_TRUE(piped) << "an MP4 written into a pipe is fragmented and needs no seeking";
    EXPECT_EQ(piped->pictures, 30);
    EXPECT_FALSE(piped->audioCodec.empty());
}

TEST(VideoCapture, AFilmThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    test::TempDir dir;
    int status = runProgram("--headless --frames 10 --data-dir " + dir.file("data") + " --video " +
                                dir.file("no/such/folder/run.webm"),
                            dir.file("err.txt"));
    // Exit code 2 sets this refusal at the start apart from the 1 of a film that fails during the
    // run.
    EXPECT_EQ(status, 2);
    EXPECT_NE(readFile(dir.file("err.txt")).find("no/such/folder/run.webm"), std::string::npos);
}

// A disk that fills up mid-film: the run goes on to its end, then names the film and fails.
TEST(VideoCapture, AFilmThatRunsOutOfRoomEndsTheRunInFailure) {
    test::TempDir dir;
    std::string path = dir.file("full.webm");
    // 30 KiB for every file the program writes: the save fits, two seconds of film do not.
    std::string command = "bash -c \"trap '' XFSZ; ulimit -f 30; " + std::string(ZELBRIN_PROGRAM) +
                          " --headless --stage 1 --seed 5 --frames 120 --data-dir " + dir.file("data") + " --video " +
                          path + " --report " + dir.file("report.json") + "\" >/dev/null 2>" + dir.file("err.txt");
    // Going over the file limit raises a signal that kills by default. The empty trap makes bash
    // ignore it, and the program inherits that, so the write fails with an error it can report.
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    std::string err = readFile(dir.file("err.txt"));
    EXPECT_NE(err.find("--video: '" + path + "' was not written: the film cannot be written: File too large"),
              std::string::npos)
        << err;
    // The report is still written after the film has failed, and it records the loss.
    std::string report = readFile(dir.file("report.json"));
    EXPECT_NE(report.find("\"written\":false"), std::string::npos) << report;
}

}  // namespace
