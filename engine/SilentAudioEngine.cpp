/*
 * Models playback as a few flags and sets: starting, pausing and stopping change them, and the
 * queries read them back.
 */
#include "engine/SilentAudioEngine.h"

namespace eng {

// --- music

void SilentAudioEngine::preloadBackgroundMusic(const std::string& file) { preloadedMusic_.insert(file); }

void SilentAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    musicFile_ = file;
    musicStarted_ = true;
    musicPaused_ = false;
    musicLoop_ = loop;
}

void SilentAudioEngine::stopBackgroundMusic() {
    musicFile_.clear();
    musicStarted_ = false;
    musicPaused_ = false;
    musicLoop_ = false;
}

void SilentAudioEngine::pauseBackgroundMusic() {
    // The guard keeps the paused flag from being set without a track, so resuming can clear it
    // unconditionally.
    if (musicStarted_) musicPaused_ = true;
}

void SilentAudioEngine::resumeBackgroundMusic() { musicPaused_ = false; }

void SilentAudioEngine::finishBackgroundMusic() {
    // A looping track is left untouched, still started.
    if (musicStarted_ && !musicLoop_) stopBackgroundMusic();
}

// --- effects

void SilentAudioEngine::preloadEffect(const std::string& file) { preloadedEffects_.insert(file); }

unsigned SilentAudioEngine::startEffect(const std::string&, bool loop, float, float, float) {
    unsigned id = nextEffectId_++;
    // The unsigned counter wraps to 0 after its largest value and then restarts at 1.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    if (loop) loopingEffects_.insert(id);
    return id;
}

void SilentAudioEngine::stopEffect(unsigned id) { loopingEffects_.erase(id); }

void SilentAudioEngine::stopAllEffects() { loopingEffects_.clear(); }

}  // namespace eng
