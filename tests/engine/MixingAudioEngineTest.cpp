/*
 * Plays small generated WAV files through the mixing engine and reads volume, pan, length and
 * position back from the mixed samples. Sound advances only when a test calls frame(), which
 * renders one game frame into `mixed`, so every timing here is a count of frames, 60 to the
 * second. Because the files hold constant levels, an expected sample is plain arithmetic on level,
 * gain and volume. The SoundFile tests at the end skip the mixer and check the decoders directly,
 * including files that are cut short or malformed.
 */
#include "engine/MixingAudioEngine.h"

#include "engine/FileUtils.h"
#include "engine/SilentAudioEngine.h"
#include "engine/SoundFile.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A WAV of `frames` frames whose frame i is level(i) (-1..1) on every channel: levels that
// mixing makes easy to read back. `bits` 8, 16 or 32 (float); `channels` 1 or 2.
std::string wav(int frames, const std::function<float(int)>& level, int rate = 48000, int bits = 16, int channels = 1) {
    const int bytes = bits / 8;
    const uint32_t dataSize = static_cast<uint32_t>(frames * bytes * channels);
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of format chunk and
    // 8 of data chunk header make 36, plus the samples.
    u32(36 + dataSize);
    out += "WAVEfmt ";
    u32(16);
    // Format tag 3 is IEEE float, 1 is plain integer PCM.
    u16(bits == 32 ? 3 : 1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * bytes * channels));
    u16(static_cast<uint16_t>(bytes * channels));
    u16(static_cast<uint16_t>(bits));
    out += "data";
    u32(dataSize);
    for (int i = 0; i < frames * channels; ++i) {
        // Integer division gives all channels of a frame the same level: in stereo, samples 0 and
        // 1 are both level(0).
        float value = level(i / channels);
        if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128, so 0.5 becomes 128 + 63 = 191. The
            // truncation costs less than 1/127, within the 0.01 the decoding test allows.
            out.push_back(static_cast<char>(128 + static_cast<int>(value * 127)));
        } else if (bits == 16) {
            // Going through int16_t first keeps the two's complement bits of negative levels; 0.5
            // becomes 16383.
            u16(static_cast<uint16_t>(static_cast<int16_t>(value * 32767)));
        } else {
            uint32_t raw;
            std::memcpy(&raw, &value, sizeof raw);
            u32(raw);
        }
    }
    return out;
}

std::string levelWav(int frames, float value, int rate = 48000, int bits = 16, int channels = 1) {
    return wav(
        frames, [value](int) { return value; }, rate, bits, channels);
}

class MixingAudioEngineTest : public ::testing::Test {
protected:
    // One game frame of sound; returns its first (left, right) pair.
    std::pair<float, float> frame() {
        // Two floats per sample, left then right. The fill of 9 is a level none of these sounds
        // reach, so a sample that render() leaves untouched fails a check instead of passing as
        // silence or as the previous frame.
        mixed.assign(2 * eng::MixingAudioEngine::kSamplesPerFrame, 9.0f);
        audio.render(mixed.data(), eng::MixingAudioEngine::kSamplesPerFrame);
        return {mixed[0], mixed[1]};
    }

    test::TestAssets assets;
    eng::MixingAudioEngine audio;
    std::vector<float> mixed;
};

TEST_F(MixingAudioEngineTest, EffectsSoundAtTheirGainPanAndTheEffectsVolume) {
    assets.file("level.wav", levelWav(4800, 0.5f));
    struct Case {
        float pan, gain, volume;
        float left, right;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, 0.5f, 0.5f},   {-1.0f, 1.0f, 1.0f, 0.5f, 0.0f},  // far left
        {0.5f, 1.0f, 1.0f, 0.25f, 0.5f},                                    // the far side fades towards the edge
        {0.0f, 0.5f, 1.0f, 0.25f, 0.25f},                                   // gain is a share of the volume
        {0.0f, 1.0f, 0.0f, 0.0f, 0.0f},                                     // effects off
    };
    for (const Case& c : cases) {
        // The file lasts six frames and each case plays one, so without this the previous case's
        // effect would still be adding to the mix.
        audio.stopAllEffects();
        audio.setEffectsVolume(c.volume);
        audio.playEffect("level.mp3", false, 1.0f, c.pan, c.gain);  // found by its stem
        auto [left, right] = frame();
        EXPECT_NEAR(left, c.left, 1e-3) << c.pan << " " << c.gain << " " << c.volume;
        EXPECT_NEAR(right, c.right, 1e-3) << c.pan << " " << c.gain << " " << c.volume;
    }
}

TEST_F(MixingAudioEngineTest, AnEffectLastsItsLengthOverItsPitch) {
    assets.file("tenth.wav", levelWav(4800, 0.5f));  // 0.1 s: six frames
    for (float pitch : {1.0f, 2.0f, 0.5f}) {
        audio.playEffect("tenth.wav", false, pitch);
        // Counts frames until the first silent one, which the loop has then already rendered: 6 at
        // pitch 1, 3 at pitch 2, 12 at pitch 0.5. The cap of 100 ends the loop if an effect never
        // stops.
        int sounding = 0;
        while (frame().first > 0.1f && sounding < 100) ++sounding;
        EXPECT_EQ(sounding, static_cast<int>(6 / pitch)) << pitch;
        EXPECT_EQ(audio.soundingEffects(), 0u);
    }
    unsigned loop = audio.playEffect("tenth.wav", true);
    // Twenty frames run through the six-frame sound more than three times, so it has to wrap
    // around to stay audible.
    for (int i = 0; i < 20; ++i) EXPECT_GT(frame().first, 0.1f);
    audio.stopEffect(loop);
    EXPECT_EQ(frame().first, 0.0f);
}

TEST_F(MixingAudioEngineTest, MusicPlaysAtItsVolumeAndPausesWhereItWas) {
    // Half a second at 0.4, then half a second at -0.4: where it is shows in the sign.
    assets.file("theme.wav", wav(48000, [](int i) { return i < 24000 ? 0.4f : -0.4f; }));
    audio.setBackgroundMusicVolume(0.5f);
    audio.playBackgroundMusic("theme.mp3", false);
    EXPECT_NEAR(frame().first, 0.2f, 1e-3);
    for (int i = 0; i < 20; ++i) frame();  // 21 of the 30 frames of the first half
    audio.pauseBackgroundMusic();
    // Only 39 of the track's 60 frames are left, so a pause that merely muted it would run past
    // the end during these 50.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(frame().first, 0.0f);
    audio.resumeBackgroundMusic();
    // These nine complete the 30 frames of the first half, which puts the next frame at the start
    // of the negative half.
    for (int i = 0; i < 9; ++i) EXPECT_GT(frame().first, 0.0f);
    EXPECT_LT(frame().first, 0.0f);  // the second half, where it would have been without the pause
    audio.stopBackgroundMusic();
    EXPECT_EQ(frame().first, 0.0f);
    audio.playBackgroundMusic("theme.wav", true);
    // Sixty frames play the whole second once, so the frame after them is the first of the second
    // pass: 0.4 at volume 0.5 gives 0.2.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(frame().first, 0.2f, 1e-3) << "a loop starts over";
}

// The game decides by what the engine tells it (a new track when none plays), so a run with
// sound must hear the same answers as a run without.
TEST_F(MixingAudioEngineTest, TheGameHearsWhatTheSilentEngineWouldSay) {
    assets.file("short.wav", levelWav(480, 0.3f));
    eng::SilentAudioEngine silent;
    // Makes the same call on both engines, then renders half a second of the mixer alone. That is
    // far longer than the 0.01 s sound, so the answers must agree even after the mixer has run out
    // of samples.
    auto both = [&](auto call) {
        call(static_cast<eng::AudioEngine&>(audio));
        call(static_cast<eng::AudioEngine&>(silent));
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), silent.isBackgroundMusicPlaying());
        EXPECT_EQ(audio.loopingEffectCount(), silent.loopingEffectCount());
        EXPECT_EQ(audio.currentBackgroundMusic(), silent.currentBackgroundMusic());
    };
    both([](eng::AudioEngine& a) { a.playBackgroundMusic("short.wav", false); });  // has ended in the mix
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The two questions differ on purpose: a track that ended by itself still counts as playing
    // for the game, while musicSounding() tells what is in the mix.
    EXPECT_FALSE(audio.musicSounding());
    both([](eng::AudioEngine& a) { a.pauseBackgroundMusic(); });
    both([](eng::AudioEngine& a) { a.playEffect("short.wav", true); });
    // Only agreement is checked here, not whether a missing looping effect is counted.
    both([](eng::AudioEngine& a) { a.playEffect("missing.wav", true); });
    both([](eng::AudioEngine& a) { a.stopAllEffects(); });
    both([](eng::AudioEngine& a) { a.stopBackgroundMusic(); });
}

TEST_F(MixingAudioEngineTest, AFullMixerDropsNewEffectsAndAMissingSoundIsLoggedOnce) {
    test::LogCapture log;
    assets.file("level.wav", levelWav(4800, 0.01f));
    // Eight more than there are voices. Each sounding voice adds 0.01 to the mix, so the sum
    // checked below counts them independently of soundingEffects().
    for (int i = 0; i < eng::MixingAudioEngine::kVoices + 8; ++i) audio.playEffect("level.wav", true);
    audio.playEffect("nothing.wav");
    audio.playEffect("nothing.wav");
    frame();
    EXPECT_EQ(audio.soundingEffects(), static_cast<std::size_t>(eng::MixingAudioEngine::kVoices));
    EXPECT_NEAR(mixed[0], 0.01f * eng::MixingAudioEngine::kVoices, 1e-3);
    audio.stopAllEffects();
    // A third request, after everything was stopped: stopping effects must not make the engine
    // report the same missing file again.
    audio.playEffect("nothing.wav");
    frame();
    EXPECT_EQ(log.count("nothing.wav"), 1u);
}

TEST(SoundFile, WavKindsDecodeToTheSameLevels) {
    struct Case {
        int bits, channels;
    };
    for (Case c : {Case{8, 1}, Case{16, 2}, Case{32, 2}}) {
        std::string error;
        std::string wav = levelWav(100, 0.5f, 22050, c.bits, c.channels);
        std::vector<uint8_t> bytes(wav.begin(), wav.end());
        auto sound = eng::SoundFile::decodeWav(bytes, error);
        ASSERT_TRUE(sound) << c.bits << ": " << error;
        EXPECT_EQ(sound->rate, 22050);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->frames(), 100u);
        EXPECT_NEAR(sound->samples[0], 0.5f, 0.01f) << c.bits;
        // A file cut off in its data plays what it has.
        bytes.resize(bytes.size() - static_cast<std::size_t>(50 * c.channels * c.bits / 8));
        // The header still promises 100 frames while the data holds 50, so the decoder has to go
        // by the bytes that are there.
        auto cut = eng::SoundFile::decodeWav(bytes, error);
        ASSERT_TRUE(cut) << error;
        EXPECT_EQ(cut->frames(), 50u);
    }
    std::string error;
    std::string adpcm = levelWav(100, 0.5f);
    // Byte 20 is the low byte of the format tag, right after the 12-byte RIFF header and the
    // 8-byte format chunk header.
    adpcm[20] = 2;  // a compressed kind
    EXPECT_FALSE(eng::SoundFile::decodeWav(std::vector<uint8_t>(adpcm.begin(), adpcm.end()), error));
    EXPECT_FALSE(error.empty());
    // Thirty bytes end inside the format chunk, before any data chunk.
    EXPECT_FALSE(eng::SoundFile::decodeWav(std::vector<uint8_t>(adpcm.begin(), adpcm.begin() + 30), error));
}

#ifdef ZELBRIN_ASSET_DIR
// The pack's music is Ogg Vorbis: it decodes whole, and a file cut short plays what it has.
TEST(SoundFile, OggVorbisMusicDecodesAndACutFilePlaysWhatItHas) {
    const std::string path = std::string(ZELBRIN_ASSET_DIR) + "/zelbrin_bgm_1.ogg";
    std::string error;
    auto sound = eng::SoundFile::load(path, error);
    ASSERT_TRUE(sound) << error;
    EXPECT_GE(sound->rate, 8000);
    EXPECT_GT(sound->seconds(), 30.0);
    // Length alone would also pass for a decoder that returned silence, hence the look at the
    // loudest sample.
    float peak = 0;
    for (float v : sound->samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.05f);

    test::TempDir dir;
    std::vector<uint8_t> bytes = *eng::FileUtils::instance().getDataFromFile(path);
    // Vorbis spends a varying number of bytes per second, so a tenth of the file is not exactly a
    // tenth of the time; the bounds below are loose for that reason.
    bytes.resize(bytes.size() / 10);
    ASSERT_TRUE(eng::FileUtils::instance().writeDataToFile(bytes, dir.file("cut.ogg")));
    auto cut = eng::SoundFile::load(dir.file("cut.ogg"), error);
    ASSERT_TRUE(cut) << error;
    EXPECT_GT(cut->seconds(), 1.0);
    EXPECT_LT(cut->seconds(), sound->seconds() / 2);

    // Starts with the signature of an Ogg page but holds no complete page, so loading must fail
    // with an error naming the format.
    bytes.assign({'O', 'g', 'g', 'S', 0, 1, 2, 3});
    ASSERT_TRUE(eng::FileUtils::instance().writeDataToFile(bytes, dir.file("bad.ogg")));
    EXPECT_FALSE(eng::SoundFile::load(dir.file("bad.ogg"), error));
    EXPECT_NE(error.find("Ogg Vorbis"), std::string::npos) << error;
}
#endif

}  // namespace
