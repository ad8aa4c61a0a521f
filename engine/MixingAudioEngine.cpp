/*
 * Mixes one music track and a limited number of effect voices into interleaved stereo floats. The
 * play calls pass on to SilentAudioEngine and only note what is wanted; files are decoded in
 * render(). New effects wait in starting_ until the next render() moves them to voices_, where
 * they stay until they end or are stopped. Each track and voice keeps its own position, so mix()
 * continues where the last buffer stopped.
 */
#include "engine/MixingAudioEngine.h"

#include "engine/Log.h"
#include "engine/SoundFile.h"

#include <algorithm>
#include <cmath>

namespace eng {

// ---------------------------------------------------------------- music

void MixingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    SilentAudioEngine::playBackgroundMusic(file, loop);
    // A fresh track drops the old sound and position, so playing the same file again starts it
    // over.
    music_ = Track{};
    music_.file = file;
    music_.loop = loop;
}

void MixingAudioEngine::stopBackgroundMusic() {
    SilentAudioEngine::stopBackgroundMusic();
    music_ = Track{};
}

void MixingAudioEngine::pauseBackgroundMusic() {
    SilentAudioEngine::pauseBackgroundMusic();
    if (!music_.file.empty()) music_.paused = true;
}

void MixingAudioEngine::resumeBackgroundMusic() {
    SilentAudioEngine::resumeBackgroundMusic();
    music_.paused = false;
}

bool MixingAudioEngine::musicSounding() const {
    // Before render() has tried the file it counts as sounding; after that it needs a sound, which
    // is null when decoding failed or the track has ended.
    return !music_.file.empty() && !music_.paused && (!music_.tried || music_.sound);
}

// ---------------------------------------------------------------- effects

unsigned MixingAudioEngine::startEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = SilentAudioEngine::startEffect(file, loop, pitch, pan, gain);
    Voice voice;
    voice.id = id;
    voice.file = file;
    voice.loop = loop;
    // NaN is caught apart because std::clamp would let it through.
    voice.pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
    if (std::isnan(pan)) pan = 0.0f;
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0.5 gives left 0.5 and right 1, and the centre gives 1
    // on both.
    voice.left = std::min(1.0f, 1.0f - pan);
    voice.right = std::min(1.0f, 1.0f + pan);
    voice.gain = std::isnan(gain) ? 1.0f : std::clamp(gain, 0.0f, 1.0f);
    starting_.push_back(std::move(voice));
    return id;
}

void MixingAudioEngine::stopEffect(unsigned id) {
    SilentAudioEngine::stopEffect(id);
    auto same = [id](const Voice& v) { return v.id == id; };
    // The effect may still be waiting for render() or already be playing, so both lists are
    // searched.
    std::erase_if(starting_, same);
    std::erase_if(voices_, same);
}

void MixingAudioEngine::stopAllEffects() {
    SilentAudioEngine::stopAllEffects();
    starting_.clear();
    voices_.clear();
}

// ---------------------------------------------------------------- decoding

std::shared_ptr<const SoundFile> MixingAudioEngine::decode(const std::string& file, const char* what) {
    std::string path = SoundFile::resolve(file);
    if (path.empty()) {
        ENG_LOG("MixingAudioEngine: no %s \"%s\"", what, file.c_str());
        return nullptr;
    }
    std::string error;
    std::shared_ptr<const SoundFile> sound = SoundFile::load(path, error);
    if (!sound) ENG_LOG("MixingAudioEngine: \"%s\" %s", path.c_str(), error.c_str());
    return sound;
}

std::shared_ptr<const SoundFile> MixingAudioEngine::effectSound(const std::string& file) {
    auto found = effects_.find(file);
    // A null entry counts as found.
    if (found != effects_.end()) return found->second;
    auto sound = decode(file, "sound");
    effects_[file] = sound;  // a missing sound is looked for and logged once
    return sound;
}

// ---------------------------------------------------------------- rendering

bool MixingAudioEngine::mix(const SoundFile& sound, double& position, double step, bool loop, float left, float right,
                            float* out, int frames) {
    const std::size_t length = sound.frames();
    // Also guards fmod() against a length of 0. An empty loop goes on silently; an empty single
    // sound is over.
    if (length == 0) return loop;
    const float* s = sound.samples.data();
    const bool stereo = sound.channels == 2;
    for (int f = 0; f < frames; ++f) {
        if (position >= static_cast<double>(length)) {
            if (!loop) return false;
            // fmod() and not one subtraction, since a large step can pass a short loop several
            // times: 250 in a length of 100 becomes 50.
            position = std::fmod(position, static_cast<double>(length));
        }
        // Linear interpolation between the two nearest frames; past the last frame comes the
        // first again for a loop, silence otherwise.
        std::size_t i = static_cast<std::size_t>(position);
        float t = static_cast<float>(position - static_cast<double>(i));
        // j equal to length means there is no next frame, and l1 and r1 stay 0.
        std::size_t j = i + 1 < length ? i + 1 : (loop ? 0 : length);
        float l0 = s[i * sound.channels], r0 = stereo ? s[i * 2 + 1] : l0;
        float l1 = 0, r1 = 0;
        if (j < length) {
            l1 = s[j * sound.channels];
            r1 = stereo ? s[j * 2 + 1] : l1;
        }
        // Adds to the buffer, so the caller must clear it first. At position 2.25, samples 0.4 and
        // 0.8 give 0.4 + 0.4 * 0.25 = 0.5.
        out[2 * f] += (l0 + (l1 - l0) * t) * left;
        out[2 * f + 1] += (r0 + (r1 - r0) * t) * right;
        position += step;
    }
    // Reports the end in the same buffer, so the voice is freed without waiting for another call.
    if (!loop && position >= static_cast<double>(length)) return false;
    return true;
}

void MixingAudioEngine::render(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);

    if (!music_.file.empty() && !music_.tried) {
        // Set before decoding, so a file that fails is not tried again for every buffer.
        music_.tried = true;
        music_.sound = decode(music_.file, "music");
    }
    if (music_.sound && !music_.paused) {
        float volume = getBackgroundMusicVolume();
        // Source frames per output frame: a file at half of kRate advances by 0.5.
        double step = static_cast<double>(music_.sound->rate) / kRate;
        if (!mix(*music_.sound, music_.position, step, music_.loop, volume, volume, out, frames))
            music_.sound.reset();  // played to its end: quiet, though the game may still count it as playing
    }

    for (Voice& voice : starting_) {
        if (voices_.size() >= static_cast<std::size_t>(kVoices)) break;  // the rest are not heard
        voice.sound = effectSound(voice.file);
        // A sound that could not be loaded takes up no voice.
        if (voice.sound) voices_.push_back(std::move(voice));
    }
    starting_.clear();
    const float effects = getEffectsVolume();
    // Mixing and clearing out go together: mix() returns false once a voice has ended, and that
    // voice is erased.
    std::erase_if(voices_, [&](Voice& voice) {
        double step = static_cast<double>(voice.sound->rate) * voice.pitch / kRate;
        // The effects volume is read for every buffer, so a change reaches voices that are already
        // playing.
        float share = effects * voice.gain;
        return !mix(*voice.sound, voice.position, step, voice.loop, voice.left * share, voice.right * share, out,
                    frames);
    });

    // Clamped only after everything is added: two sounds at 0.7 sum to 1.4 and are cut to 1.
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(frames); ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace eng
