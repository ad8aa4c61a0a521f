/*
 * Owns the one installed backend and stands in front of it: callers use the public functions,
 * which pass on to the backend's protected virtuals.
 */
#include "engine/AudioEngine.h"

#include "engine/Log.h"
#include "engine/SilentAudioEngine.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

std::unique_ptr<AudioEngine>& installed() {
    static std::unique_ptr<AudioEngine> backend = std::make_unique<SilentAudioEngine>();
    return backend;
}

bool checkedVolume(float& volume, const char* what) {
    // Tested before the clamp, because NaN compares false with both bounds and would pass through
    // it.
    if (std::isnan(volume)) {
        ENG_LOG("AudioEngine: %s volume NaN ignored", what);
        return false;
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    return true;
}

}  // namespace

AudioEngine& AudioEngine::instance() { return *installed(); }

std::unique_ptr<AudioEngine> AudioEngine::install(std::unique_ptr<AudioEngine> backend) {
    if (!backend) backend = std::make_unique<SilentAudioEngine>();
    // After the swap the parameter holds the previous backend, so returning it gives the caller
    // ownership and the choice of when it is destroyed.
    installed().swap(backend);
    return backend;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    if (checkedVolume(volume, "music")) applyBackgroundMusicVolume(volume);
}

void AudioEngine::setEffectsVolume(float volume) {
    if (checkedVolume(volume, "effects")) applyEffectsVolume(volume);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    return startEffect(file, loop, pitch, pan, gain);
}

}  // namespace eng
