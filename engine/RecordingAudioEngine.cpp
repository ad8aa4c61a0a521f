/*
 * Overrides here append a Call to calls_ and pass the same arguments on to SilentAudioEngine, so
 * the record grows while the silent state still changes. The entry is written before the base
 * runs, except in startEffect, which needs the id the base returns. The lookups at the end scan
 * calls_ from one end to the other and change nothing.
 */
#include "engine/RecordingAudioEngine.h"

namespace eng {

// --- music

void RecordingAudioEngine::preloadBackgroundMusic(const std::string& file) {
    record(Kind::PreloadBackgroundMusic, file);
    SilentAudioEngine::preloadBackgroundMusic(file);
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record(Kind::PlayBackgroundMusic, file);
    // back() is the entry record() has just pushed with only kind and file set, so this must come
    // before anything else is recorded.
    calls_.back().loop = loop;
    SilentAudioEngine::playBackgroundMusic(file, loop);
}

void RecordingAudioEngine::stopBackgroundMusic() {
    record(Kind::StopBackgroundMusic);
    SilentAudioEngine::stopBackgroundMusic();
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    record(Kind::PauseBackgroundMusic);
    SilentAudioEngine::pauseBackgroundMusic();
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    record(Kind::ResumeBackgroundMusic);
    SilentAudioEngine::resumeBackgroundMusic();
}

void RecordingAudioEngine::applyBackgroundMusicVolume(float volume) {
    record(Kind::SetBackgroundMusicVolume);
    calls_.back().value = volume;
    SilentAudioEngine::applyBackgroundMusicVolume(volume);
}

// --- effects

void RecordingAudioEngine::preloadEffect(const std::string& file) {
    record(Kind::PreloadEffect, file);
    SilentAudioEngine::preloadEffect(file);
}

unsigned RecordingAudioEngine::startEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = SilentAudioEngine::startEffect(file, loop, pitch, pan, gain);
    // The initialisers follow the field order of Call; 0.0f fills value, which only the volume
    // setters use. Reordering the fields would silently mix up these floats.
    calls_.push_back(Call{Kind::PlayEffect, file, loop, pitch, pan, gain, 0.0f, id});
    return id;
}

void RecordingAudioEngine::stopEffect(unsigned id) {
    record(Kind::StopEffect);
    // Noted before the base sees the id, so a stop is recorded whether or not that effect is still
    // playing.
    calls_.back().id = id;
    SilentAudioEngine::stopEffect(id);
}

void RecordingAudioEngine::stopAllEffects() {
    record(Kind::StopAllEffects);
    SilentAudioEngine::stopAllEffects();
}

void RecordingAudioEngine::applyEffectsVolume(float volume) {
    record(Kind::SetEffectsVolume);
    calls_.back().value = volume;
    SilentAudioEngine::applyEffectsVolume(volume);
}

// --- the record

std::size_t RecordingAudioEngine::count(Kind kind) const {
    std::size_t n = 0;
    for (const Call& call : calls_) n += call.kind == kind;
    return n;
}

std::size_t RecordingAudioEngine::count(Kind kind, const std::string& file) const {
    std::size_t n = 0;
    for (const Call& call : calls_) n += call.kind == kind && call.file == file;
    return n;
}

// The pointer leads into calls_: a later recorded call may reallocate the vector, and clear()
// empties it, so use it before either happens.
const RecordingAudioEngine::Call* RecordingAudioEngine::first(Kind kind) const {
    for (const Call& call : calls_)
        if (call.kind == kind) return &call;
    return nullptr;
}

const RecordingAudioEngine::Call* RecordingAudioEngine::last(Kind kind) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

// Repeats are kept: a file played twice appears twice. Kinds that take no file give one empty
// string per call.
std::vector<std::string> RecordingAudioEngine::files(Kind kind) const {
    std::vector<std::string> names;
    for (const Call& call : calls_)
        if (call.kind == kind) names.push_back(call.file);
    return names;
}

}  // namespace eng
