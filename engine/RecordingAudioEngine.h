#pragma once

#include "engine/SilentAudioEngine.h"

#include <string>
#include <vector>

namespace eng {

// A silent audio engine that also writes down every call the game made, in order, so tests can
// check which sound was played when, and headless runs can report it. Queries are not recorded.
class RecordingAudioEngine : public SilentAudioEngine {
public:
    enum class Kind {
        PreloadBackgroundMusic,
        PlayBackgroundMusic,
        StopBackgroundMusic,
        PauseBackgroundMusic,
        ResumeBackgroundMusic,
        SetBackgroundMusicVolume,
        PreloadEffect,
        PlayEffect,
        StopEffect,
        StopAllEffects,
        SetEffectsVolume,
    };

    struct Call {
        Kind kind;            // which operation
        std::string file {};  // music or effect file, when the operation takes one
        bool loop = false;    // play operations
        float pitch = 1.0f;   // PlayEffect
        float pan = 0.0f;     // PlayEffect
        float gain = 1.0f;    // PlayEffect
        float value = 0.0f;   // the volume as applied, for the volume setters
        unsigned id = 0;      // the effect handed out by PlayEffect or stopped by StopEffect
    };

    // music
    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;

    // effects
    void preloadEffect(const std::string& file) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;

    // the record
    const std::vector<Call>& calls() const { return calls_; }
    std::size_t count(Kind kind) const;
    std::size_t count(Kind kind, const std::string& file) const;
    const Call* first(Kind kind) const;  // null when there was none
    const Call* last(Kind kind) const;   // null when there was none
    std::vector<std::string> files(Kind kind) const;  // the files of every call of a kind, in order
    void clear() { calls_.clear(); }  // forgets the calls; the state stays

protected:
    void applyBackgroundMusicVolume(float volume) override;
    unsigned startEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void applyEffectsVolume(float volume) override;

private:
    void record(Kind kind, const std::string& file = {}) { calls_.push_back(Call{kind, file}); }

    std::vector<Call> calls_;  // every operation, in the order the game made them
};

}  // namespace eng
