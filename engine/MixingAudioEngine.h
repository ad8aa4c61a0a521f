#pragma once

#include "engine/SilentAudioEngine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class SoundFile;

// An audio engine that mixes the game's music and effects into samples on demand instead of
// sending them to a sound device: a film of a run renders one frame's worth after each frame,
// so the sound keeps step with the frame clock however fast the machine runs.
//
// What the game can ask of it (is music playing, which effects loop) follows the silent
// engine's rules exactly, so a run sounds without playing differently: a track that has
// played to its end falls quiet here but still counts as playing, as it does without sound.
// Files are found and decoded while rendering, never inside a frame the game is stepping.
// Effects play at their pitch (resampled), pan (full on both sides at the centre, the far side
// fading towards either edge) and gain times the effects volume; the music at the music
// volume. At most kVoices effects sound at once; one asked for beyond that is not heard, as on
// a full mixer.
class MixingAudioEngine : public SilentAudioEngine {
public:
    static constexpr int kRate = 48000;                  // samples per second and channel
    static constexpr int kSamplesPerFrame = kRate / 60;  // one game frame's worth
    static constexpr int kVoices = 32;                   // effects that can sound at once
    static constexpr float kMinPitch = 0.125f;           // pitches outside are brought inside
    static constexpr float kMaxPitch = 8.0f;

    // music
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;

    // effects
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;

    // rendering
    // The next `frames` stereo sample frames (left, right interleaved, -1 to 1) into `out`.
    void render(float* out, int frames);
    std::size_t soundingEffects() const { return voices_.size(); }  // as of the last render
    bool musicSounding() const;                                     // a track is heard at the next render

protected:
    unsigned startEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;

private:
    struct Voice {                               // one sounding effect
        unsigned id = 0;                         // as handed to the game
        std::string file;                        // the name asked for
        std::shared_ptr<const SoundFile> sound;  // decoded; null until the first render
        double position = 0;                     // in the sound's own frames
        float pitch = 1.0f;                      // playback speed
        float left = 1.0f, right = 1.0f;         // pan gains
        float gain = 1.0f;                       // share of the effects volume
        bool loop = false;                       // starts over at its end until stopped
    };
    struct Track {                               // the music
        std::string file;                        // the name asked for; empty when none
        std::shared_ptr<const SoundFile> sound;  // decoded at the first render after it was asked for
        double position = 0;                     // in the track's own frames
        bool loop = false;
        bool paused = false;
        bool tried = false;  // the file was looked for since it was asked for
    };

    std::shared_ptr<const SoundFile> effectSound(const std::string& file);  // kept; null when missing (logged once)
    std::shared_ptr<const SoundFile> decode(const std::string& file, const char* what);
    // Adds `frames` of `sound` from `position` to `out`; false once a sound that does not loop ends.
    static bool mix(const SoundFile& sound, double& position, double step, bool loop, float left, float right,
                    float* out, int frames);

    std::map<std::string, std::shared_ptr<const SoundFile>> effects_;  // decoded effects by name (null: missing)
    std::vector<Voice> starting_;                                      // asked for since the last render
    std::vector<Voice> voices_;                                        // sounding, oldest first
    Track music_;
};

}  // namespace eng
