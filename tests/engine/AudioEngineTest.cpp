/*
 * Drives audio through the engine's global instance while a recording backend is installed, then
 * checks the state and the calls that backend kept. The fixture swaps the recorder in before each
 * test and gives the earlier backend back afterwards, so tests share no audio state. Calls go in
 * through engine(), and results that the general interface does not offer are read through audio_,
 * which points at the same object. The cases cover music state, volume limits, effect ids and the
 * call record itself.
 */
#include "engine/AudioEngine.h"

#include "engine/RecordingAudioEngine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using Kind = eng::RecordingAudioEngine::Kind;

// Installs a recorder as the engine's audio for one test and puts the old backend back after.
class AudioEngine : public ::testing::Test {
protected:
    void SetUp() override {
        auto recorder = std::make_unique<eng::RecordingAudioEngine>();
        // Taken before the move, which leaves the unique_ptr empty.
        audio_ = recorder.get();
        previous_ = eng::AudioEngine::install(std::move(recorder));
    }
    // install() returns the recorder it replaces, and dropping that result destroys it. audio_
    // must not be used after this.
    void TearDown() override { eng::AudioEngine::install(std::move(previous_)); }
    // Looked up on each call rather than stored, because a test may change the installed backend
    // halfway through.
    static eng::AudioEngine& engine() { return eng::AudioEngine::instance(); }

    eng::RecordingAudioEngine* audio_ = nullptr;  // owned by the engine while installed

private:
    // Owns the replaced backend while the recorder is in use.
    std::unique_ptr<eng::AudioEngine> previous_;
};

TEST_F(AudioEngine, InstallHandsBackTheBackendItReplaces) {
    EXPECT_EQ(&engine(), audio_);
    // Passing null installs a silent backend, so instance() still has something to return. The
    // local variable now owns the recorder, which keeps audio_ valid during the swap.
    auto recorder = eng::AudioEngine::install(nullptr);  // silent again
    EXPECT_EQ(recorder.get(), audio_);
    EXPECT_NE(&engine(), audio_);
    engine().playBackgroundMusic("zelbrin_bgm_1.mp3", false);
    EXPECT_TRUE(engine().isBackgroundMusicPlaying());  // the silent default keeps state too
    // The play call above went to the silent backend and must not reach the detached recorder.
    EXPECT_TRUE(audio_->calls().empty());
    eng::AudioEngine::install(std::move(recorder));
    EXPECT_EQ(&engine(), audio_);
}

// --- music state

TEST_F(AudioEngine, MusicIsPlayingOnlyWhileStartedAndNotPaused) {
    EXPECT_FALSE(engine().isBackgroundMusicPlaying());
    // Pausing and resuming with no track loaded must not make the engine believe that music is
    // playing.
    engine().pauseBackgroundMusic();  // nothing to pause
    engine().resumeBackgroundMusic();
    EXPECT_FALSE(engine().isBackgroundMusicPlaying());

    engine().playBackgroundMusic("zelbrin_bgm_2.mp3", false);
    EXPECT_TRUE(engine().isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->currentBackgroundMusic(), "zelbrin_bgm_2.mp3");

    engine().pauseBackgroundMusic();
    EXPECT_FALSE(engine().isBackgroundMusicPlaying());
    // Not playing covers both paused and stopped. The recorder tells them apart, and only a paused
    // track can be resumed.
    EXPECT_TRUE(audio_->isBackgroundMusicPaused());
    engine().resumeBackgroundMusic();
    EXPECT_TRUE(engine().isBackgroundMusicPlaying());

    // No stop is needed first. The loop setting comes from the new call, as the track before it
    // did not loop.
    engine().playBackgroundMusic("zelbrin_bgm_3.mp3", true);  // replaces the track
    EXPECT_EQ(audio_->currentBackgroundMusic(), "zelbrin_bgm_3.mp3");
    EXPECT_TRUE(audio_->isBackgroundMusicLooping());

    engine().stopBackgroundMusic();
    EXPECT_FALSE(engine().isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->currentBackgroundMusic(), "");
    engine().resumeBackgroundMusic();  // a stopped track does not come back
    EXPECT_FALSE(engine().isBackgroundMusicPlaying());
}

TEST_F(AudioEngine, ATrackThatDoesNotLoopEndsButALoopingOneGoesOn) {
    engine().playBackgroundMusic("zelbrin_bgm_1.mp3", true);
    // Acts as the track reaching its end, which no real playback does here. A looping track
    // ignores it.
    audio_->finishBackgroundMusic();
    EXPECT_TRUE(engine().isBackgroundMusicPlaying());

    engine().playBackgroundMusic("zelbrin_bgm_4.mp3", false);
    audio_->finishBackgroundMusic();
    EXPECT_FALSE(engine().isBackgroundMusicPlaying());
}

TEST_F(AudioEngine, PreloadsAreRemembered) {
    engine().preloadBackgroundMusic("zelbrin_bgm_1.mp3");
    engine().preloadEffect("btn.wav");
    EXPECT_TRUE(audio_->isMusicPreloaded("zelbrin_bgm_1.mp3"));
    EXPECT_TRUE(audio_->isEffectPreloaded("btn.wav"));
    // Music and effects are remembered separately, so a name preloaded as one does not count as
    // the other.
    EXPECT_FALSE(audio_->isEffectPreloaded("zelbrin_bgm_1.mp3"));
}

// --- volumes

TEST_F(AudioEngine, VolumesStartFullAndAreClampedAndNaNIsRefused) {
    EXPECT_EQ(engine().getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(engine().getEffectsVolume(), 1.0f);

    struct Case {
        float asked, kept;
    };
    // Values are held to 0 to 1: 1.5 is kept as 1 and -0.2 as 0, while those in range are stored
    // unchanged and can be compared exactly. The last row leaves both volumes at 1, which the NaN
    // check on effects below relies on.
    const Case cases[] = {{0.7f, 0.7f}, {0.0f, 0.0f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        engine().setBackgroundMusicVolume(c.asked);
        engine().setEffectsVolume(c.asked);
        EXPECT_EQ(engine().getBackgroundMusicVolume(), c.kept) << c.asked;
        EXPECT_EQ(engine().getEffectsVolume(), c.kept) << c.asked;
    }

    test::LogCapture log;
    // A value other than the default, so a refused NaN that reset the volume to 1 would be
    // noticed.
    engine().setBackgroundMusicVolume(0.7f);
    // NaN is neither below 0 nor above 1, so range comparisons alone would let it through. The
    // volume in place is kept and each refusal logs one line.
    engine().setBackgroundMusicVolume(std::nanf(""));
    engine().setEffectsVolume(std::nanf(""));
    EXPECT_EQ(engine().getBackgroundMusicVolume(), 0.7f);
    EXPECT_EQ(engine().getEffectsVolume(), 1.0f);
    EXPECT_EQ(log.lines().size(), 2u);
}

// --- effects

TEST_F(AudioEngine, EffectsGetDistinctIdsAndLoopingOnesLastUntilStopped) {
    std::set<unsigned> ids;
    // A set drops duplicates, so five entries mean five different ids. Zero is not among them.
    for (int i = 0; i < 5; ++i) ids.insert(engine().playEffect("coin.wav"));
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.count(0u), 0u);
    EXPECT_EQ(audio_->loopingEffectCount(), 0u);  // one-shots are over at once

    unsigned storm = engine().playEffect("storm.wav", true);
    unsigned hum = engine().playEffect("hum.wav", true);
    EXPECT_TRUE(audio_->isEffectPlaying(storm));
    // Stopping by id must leave the other loop running. Only stopAllEffects() ends both.
    engine().stopEffect(storm);
    EXPECT_FALSE(audio_->isEffectPlaying(storm));
    EXPECT_TRUE(audio_->isEffectPlaying(hum));
    engine().stopAllEffects();
    EXPECT_EQ(audio_->loopingEffectCount(), 0u);
}

// --- the record

TEST_F(AudioEngine, RecorderKeepsEveryCallInOrderWithItsArguments) {
    engine().preloadBackgroundMusic("zelbrin_bgm_1.mp3");
    engine().setEffectsVolume(0.0f);
    engine().setBackgroundMusicVolume(0.7f);
    engine().playBackgroundMusic("zelbrin_bgm_1.mp3", false);
    // The id is taken from the call instead of assumed, and the next effect is expected to get id
    // + 1.
    unsigned id = engine().playEffect("btn.wav");
    engine().playEffect("boss_die.mp3", true, 0.5f, -0.25f, 0.8f);
    engine().pauseBackgroundMusic();
    engine().resumeBackgroundMusic();
    engine().stopEffect(id);
    engine().stopAllEffects();
    engine().stopBackgroundMusic();
    engine().preloadEffect("coin.wav");
    (void)engine().isBackgroundMusicPlaying();  // queries leave no trace

    using Call = eng::RecordingAudioEngine::Call;
    // In the longer rows the seventh value is the volume passed to a setter and the eighth an
    // effect's id. Short rows leave the remaining fields at their defaults, which are compared as
    // well.
    const std::vector<Call> expected = {
        {Kind::PreloadBackgroundMusic, "zelbrin_bgm_1.mp3"},
        {Kind::SetEffectsVolume, "", false, 1.0f, 0.0f, 1.0f, 0.0f},
        {Kind::SetBackgroundMusicVolume, "", false, 1.0f, 0.0f, 1.0f, 0.7f},
        {Kind::PlayBackgroundMusic, "zelbrin_bgm_1.mp3", false},
        {Kind::PlayEffect, "btn.wav", false, 1.0f, 0.0f, 1.0f, 0.0f, id},
        {Kind::PlayEffect, "boss_die.mp3", true, 0.5f, -0.25f, 0.8f, 0.0f, id + 1},
        {Kind::PauseBackgroundMusic},
        {Kind::ResumeBackgroundMusic},
        {Kind::StopEffect, "", false, 1.0f, 0.0f, 1.0f, 0.0f, id},
        {Kind::StopAllEffects},
        {Kind::StopBackgroundMusic},
        {Kind::PreloadEffect, "coin.wav"},
    };
    // Stops the test on a mismatch, since the loop indexes both lists by the same position. Twelve
    // entries also prove that the query above was not recorded.
    ASSERT_EQ(audio_->calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Call& got = audio_->calls()[i];
        const Call& want = expected[i];
        // Compared field by field, so that a failure names both the field and the position of the
        // call.
        EXPECT_EQ(got.kind, want.kind) << i;
        EXPECT_EQ(got.file, want.file) << i;
        EXPECT_EQ(got.loop, want.loop) << i;
        EXPECT_EQ(got.pitch, want.pitch) << i;
        EXPECT_EQ(got.pan, want.pan) << i;
        EXPECT_EQ(got.gain, want.gain) << i;
        EXPECT_EQ(got.value, want.value) << i;
        EXPECT_EQ(got.id, want.id) << i;
    }
}

TEST_F(AudioEngine, RecorderCountsFindsAndForgetsCalls) {
    engine().playEffect("btn.wav");
    engine().playEffect("coin.wav");
    engine().playEffect("btn.wav");
    engine().playBackgroundMusic("zelbrin_bgm_2.mp3", false);

    EXPECT_EQ(audio_->count(Kind::PlayEffect), 3u);
    EXPECT_EQ(audio_->count(Kind::PlayEffect, "btn.wav"), 2u);
    EXPECT_EQ(audio_->count(Kind::StopBackgroundMusic), 0u);
    EXPECT_EQ(audio_->files(Kind::PlayEffect), (std::vector<std::string>{"btn.wav", "coin.wav", "btn.wav"}));
    // Must be an ASSERT, because the next line dereferences the result.
    ASSERT_NE(audio_->first(Kind::PlayEffect), nullptr);
    // Ids run on without gaps: the third effect's is two above the first's.
    EXPECT_EQ(audio_->first(Kind::PlayEffect)->id + 2, audio_->last(Kind::PlayEffect)->id);
    // A kind that was not called gives null, not an empty entry.
    EXPECT_EQ(audio_->last(Kind::PauseBackgroundMusic), nullptr);

    audio_->clear();
    EXPECT_TRUE(audio_->calls().empty());
    EXPECT_TRUE(engine().isBackgroundMusicPlaying());  // the state outlives the record
}

}  // namespace
