#pragma once

#include <memory>
#include <string>

namespace eng {

// What the game plays sound through: one background-music track at a time and any number of
// short effects. The backend is chosen once (SDL_mixer for play, a silent or recording one for
// headless runs and tests) and reached through instance(). Volumes are 0 (silent) to 1 (full).
// The volume setters and playEffect check their arguments here and hand them to the backend.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    static AudioEngine& instance();
    // null: silent again; returns the one it replaces
    static std::unique_ptr<AudioEngine> install(std::unique_ptr<AudioEngine> backend);

    // music
    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;  // replaces what is playing
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;  // audible now: false while paused and after a track ended
    void setBackgroundMusicVolume(float volume);      // clamped to 0..1; NaN is logged and ignored
    virtual float getBackgroundMusicVolume() const = 0;

    // effects
    virtual void preloadEffect(const std::string& file) = 0;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);  // an id for stopEffect, never 0
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    void setEffectsVolume(float volume);  // clamped to 0..1; NaN is logged and ignored
    virtual float getEffectsVolume() const = 0;

protected:
    // the backend's side of the checked operations
    virtual void applyBackgroundMusicVolume(float volume) = 0;
    virtual unsigned startEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void applyEffectsVolume(float volume) = 0;
};

}  // namespace eng
