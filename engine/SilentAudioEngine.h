#pragma once

#include "engine/AudioEngine.h"

#include <set>
#include <string>

namespace eng {

// An audio engine that plays nothing but keeps the state a real one would have, so that game
// rules such as "start a track when no music plays" behave the same without a sound device.
// A track that does not loop never ends by itself here; finishBackgroundMusic() ends it.
class SilentAudioEngine : public AudioEngine {
public:
    // music
    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicStarted_ && !musicPaused_; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }

    // effects
    void preloadEffect(const std::string& file) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    float getEffectsVolume() const override { return effectsVolume_; }

    // state, for tests and reports
    const std::string& currentBackgroundMusic() const { return musicFile_; }  // empty when stopped
    bool isBackgroundMusicPaused() const { return musicPaused_; }
    bool isBackgroundMusicLooping() const { return musicLoop_; }
    bool isEffectPlaying(unsigned id) const { return loopingEffects_.count(id) != 0; }
    std::size_t loopingEffectCount() const { return loopingEffects_.size(); }
    bool isMusicPreloaded(const std::string& file) const { return preloadedMusic_.count(file) != 0; }
    bool isEffectPreloaded(const std::string& file) const { return preloadedEffects_.count(file) != 0; }
    void finishBackgroundMusic();  // the current track plays to its end: a looping one starts over

protected:
    void applyBackgroundMusicVolume(float volume) override { musicVolume_ = volume; }
    unsigned startEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void applyEffectsVolume(float volume) override { effectsVolume_ = volume; }

private:
    std::string musicFile_;               // the track started last, until stopped or ended
    bool musicStarted_ = false;           // a track was started and has not stopped or ended
    bool musicPaused_ = false;            // the started track is held
    bool musicLoop_ = false;              // the started track starts over at its end
    float musicVolume_ = 1.0f;            // 0..1
    float effectsVolume_ = 1.0f;          // 0..1
    unsigned nextEffectId_ = 1;           // 0 is never handed out
    std::set<unsigned> loopingEffects_;   // looping effects not yet stopped; one-shots end at once here
    std::set<std::string> preloadedMusic_;    // tracks asked to be ready
    std::set<std::string> preloadedEffects_;  // effects asked to be ready
};

}  // namespace eng
