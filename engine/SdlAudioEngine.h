#pragma once

#include "engine/AudioEngine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

// The audio engine of play: SDL_mixer on the default sound device. Music streams from its
// file; effects are decoded once and kept. A name the game asks for plays the asset of that
// name, or else the asset with the same stem and another sound extension (the pack ships
// "x.wav" where the game asks for "x.mp3"). Effects play at their recorded pitch: the mixer
// cannot resample on the fly, and the game's pitches are all 1.0 anyway. Pan places an effect
// between the speakers; gain scales its share of the effects volume.
class SdlAudioEngine : public AudioEngine {
public:
    static constexpr int kChannels = 32;  // effects that can sound at once

    // creation: the mixer on the sound device, or null (and the reason in the log) without one
    static std::unique_ptr<SdlAudioEngine> create();
    // The mixer, or the silent engine with one log line when there is no sound device.
    static std::unique_ptr<AudioEngine> createOrSilent();
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    // music
    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }

    // effects
    void preloadEffect(const std::string& file) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    float getEffectsVolume() const override { return effectsVolume_; }

    // lookup
    // The asset file that sounds for `file`: its own, or one with the same stem; "" for none.
    static std::string resolve(const std::string& file);
    int channelOf(unsigned id) const;  // the mixer channel an effect sounds on, -1 once it stopped

protected:
    void applyBackgroundMusicVolume(float volume) override;
    unsigned startEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void applyEffectsVolume(float volume) override;

private:
    struct Voice {             // what a mixer channel is playing
        unsigned id = 0;       // the effect handed to the game; 0 for none
        float gain = 1.0f;     // its share of the effects volume
    };

    SdlAudioEngine() = default;
    static std::unique_ptr<SdlAudioEngine> open(std::string& why);  // null, and why, without a device
    Mix_Chunk* effectFor(const std::string& file);  // loaded on first use; null (logged once) if missing
    Mix_Music* musicFor(const std::string& file);
    int mixerVolume(float share) const;             // 0..128 for the mixer

    std::map<std::string, Mix_Chunk*> chunks_;    // decoded effects by the name asked for (null: missing)
    std::map<std::string, Mix_Music*> tracks_;    // opened music by the name asked for (null: missing)
    std::vector<Voice> voices_;                   // by mixer channel
    float musicVolume_ = 1.0f;                    // 0..1
    float effectsVolume_ = 1.0f;                  // 0..1
    unsigned nextEffectId_ = 1;                   // 0 is never handed out
};

}  // namespace eng
