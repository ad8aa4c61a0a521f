/*
 * Runs the sound engine against SDL's dummy driver and checks file lookup, music state, volumes
 * and effect ids. The tests write small WAV files, then ask the engine about its state or
 * SDL_mixer about the volume a channel really has. An effect id stands for one playing of a sound,
 * and channelOf maps it to a mixer channel, or to -1 once it has been stopped. The driver is
 * chosen through an environment variable, which must be set before an engine is created and is
 * removed afterwards.
 */
#include "engine/SdlAudioEngine.h"

#include "engine/SilentAudioEngine.h"
#include "support/LogCapture.h"
#include "support/TestAssets.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// A mono 16-bit WAV of `seconds` of a quiet tone.
std::string wavBytes(double seconds) {
    const uint32_t rate = 22050;
    // 0.5 s gives 11025 samples; a part of a sample is cut off, so 0.05 s gives 1102.
    const auto samples = static_cast<uint32_t>(seconds * rate);
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The size leaves out the first 8 bytes: 36 for the headers that follow plus 2 for each
    // sample, 22086 for half a second.
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // The bytes per second and the 2 bytes per frame after them follow from mono 16-bit samples
    // and have to change with them.
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    // The sine goes below zero, so it is made a signed number first; turning a negative double
    // straight into an unsigned type is undefined.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 0.1))));
    return out;
}

// SDL's dummy sound driver: a device that plays in real time into nothing, so the mixer runs
// as on a desktop without a sound card being needed.
class SdlAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        assets.file("tone.wav", wavBytes(0.5));
        assets.file("blip.wav", wavBytes(0.05));
        std::filesystem::create_directories(assets.path() + "/music");
        assets.file("music/theme.ogg", wavBytes(0.5));  // a name with a folder and another extension
        audio = eng::SdlAudioEngine::create();
        ASSERT_TRUE(audio) << "the dummy driver gives a device";
    }
    void TearDown() override {
        // Closes the engine while the variable still names the dummy driver; left to the member's
        // destructor, it would happen after the variable is gone.
        audio.reset();
        unsetenv("SDL_AUDIODRIVER");
    }

    test::TestAssets assets;
    std::unique_ptr<eng::SdlAudioEngine> audio;
};

TEST_F(SdlAudioEngineTest, ANameFindsItsFileOrTheOneWithTheSameStem) {
    struct Case {
        const char* asked;
        const char* found;  // the end of the path, or "" for none
    };
    const Case cases[] = {
        {"tone.wav", "/tone.wav"},
        {"tone.mp3", "/tone.wav"},
        {"tone.ogg", "/tone.wav"},
        {"music/theme.mp3", "/music/theme.ogg"},
        {"tone", "/tone.wav"},
        {"missing.mp3", ""},
        {"music.dir/tone", ""},  // a dot in a folder is no extension
    };
    for (const Case& c : cases) {
        std::string path = eng::SdlAudioEngine::resolve(c.asked);
        std::string want = c.found;
        // The length is checked first, since the subtraction would wrap around for a path shorter
        // than the wanted end.
        EXPECT_TRUE(want.empty() ? path.empty() : path.size() >= want.size() &&
                                                      path.compare(path.size() - want.size(), want.size(), want) == 0)
            << c.asked << " -> " << path;
    }
}

TEST_F(SdlAudioEngineTest, MusicPlaysPausesResumesAndStops) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioEngineTest, ATrackThatDoesNotLoopEndsByItself) {
    audio->playBackgroundMusic("blip.mp3", false);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The device plays in real time, so this polls for about 2 s at most: a track that never ends
    // fails the test and does not hang it.
    for (int i = 0; i < 200 && audio->isBackgroundMusicPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioEngineTest, AMissingTrackIsLoggedOnceAndLeavesTheMusicPlaying) {
    test::LogCapture log;
    audio->playBackgroundMusic("tone.mp3", true);
    audio->playBackgroundMusic("nothing.mp3", true);
    audio->playBackgroundMusic("nothing.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(log.count("nothing.mp3"), 1u);
}

TEST_F(SdlAudioEngineTest, VolumesReachTheMixerWithEachEffectsGain) {
    audio->setBackgroundMusicVolume(0.7f);
    audio->playBackgroundMusic("tone.mp3", true);
    // 0.7 x 128 = 89.6, which is rounded to 90; -1 asks for the volume without changing it.
    EXPECT_EQ(Mix_VolumeMusic(-1), 90);  // 0.7 of 128
    audio->setEffectsVolume(0.5f);
    unsigned full = audio->playEffect("tone.mp3", true);
    // The last argument is the effect's own share: 0.5 x 0.5 x 128 = 32. It outlives an effects
    // volume of 0, so 1.0 later gives 64.
    unsigned quiet = audio->playEffect("tone.mp3", true, 1.0f, 0.0f, 0.5f);
    int fullChannel = audio->channelOf(full), quietChannel = audio->channelOf(quiet);
    ASSERT_GE(fullChannel, 0);
    ASSERT_GE(quietChannel, 0);
    EXPECT_EQ(Mix_Volume(fullChannel, -1), 64);
    EXPECT_EQ(Mix_Volume(quietChannel, -1), 32);
    // Switching effects off and on again keeps each effect's own share.
    audio->setEffectsVolume(0.0f);
    EXPECT_EQ(Mix_Volume(fullChannel, -1), 0);
    audio->setEffectsVolume(1.0f);
    EXPECT_EQ(Mix_Volume(fullChannel, -1), 128);
    EXPECT_EQ(Mix_Volume(quietChannel, -1), 64);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.7f);
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
}

TEST_F(SdlAudioEngineTest, EffectsStopByTheirIdAndNotAnotherOnTheSameChannel) {
    unsigned first = audio->playEffect("tone.wav", true);
    unsigned second = audio->playEffect("tone.wav", true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    audio->stopEffect(first);
    EXPECT_EQ(audio->channelOf(first), -1);
    EXPECT_GE(audio->channelOf(second), 0);
    // A later effect may take the freed channel; the old id must not stop it.
    unsigned third = audio->playEffect("tone.wav", true);
    audio->stopEffect(first);
    EXPECT_GE(audio->channelOf(third), 0);
    audio->stopAllEffects();
    EXPECT_EQ(audio->channelOf(second), -1);
    EXPECT_EQ(audio->channelOf(third), -1);
    // A missing effect still hands out an id, which stops nothing.
    unsigned missing = audio->playEffect("none.wav");
    EXPECT_NE(missing, 0u);
    EXPECT_EQ(audio->channelOf(missing), -1);
}

TEST(SdlAudioEngineFallback, WithoutASoundDeviceTheGamePlaysSilentlyWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    test::LogCapture log;
    auto audio = eng::SdlAudioEngine::createOrSilent();
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(audio);
    EXPECT_NE(dynamic_cast<eng::SilentAudioEngine*>(audio.get()), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("silently"));
    // This test writes no such file: the silent engine reports music as playing all the same.
    audio->playBackgroundMusic("bgm.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

}  // namespace
