#include "engine/SdlAudioEngine.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SilentAudioEngine.h"
#include "engine/SoundFile.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace eng {

// ---------------------------------------------------------------- creation

std::unique_ptr<SdlAudioEngine> SdlAudioEngine::open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no sound system: ") + SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);  // formats it cannot decode simply stay unavailable
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = std::string("no sound device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<SdlAudioEngine> engine(new SdlAudioEngine());
    engine->voices_.resize(kChannels);
    return engine;
}

std::unique_ptr<SdlAudioEngine> SdlAudioEngine::create() {
    std::string why;
    auto engine = open(why);
    if (!engine) ENG_LOG("SdlAudioEngine: %s", why.c_str());
    return engine;
}

std::unique_ptr<AudioEngine> SdlAudioEngine::createOrSilent() {
    // Without a device the game runs on unchanged; it just cannot be heard.
    std::string why;
    if (auto engine = open(why)) return engine;
    ENG_LOG("SdlAudioEngine: %s; the game plays silently", why.c_str());
    return std::make_unique<SilentAudioEngine>();
}

SdlAudioEngine::~SdlAudioEngine() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    for (auto& [name, track] : tracks_)
        if (track) Mix_FreeMusic(track);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---------------------------------------------------------------- lookup

std::string SdlAudioEngine::resolve(const std::string& file) { return SoundFile::resolve(file); }

Mix_Chunk* SdlAudioEngine::effectFor(const std::string& file) {
    auto found = chunks_.find(file);
    if (found != chunks_.end()) return found->second;
    Mix_Chunk* chunk = nullptr;
    std::string path = resolve(file);
    if (path.empty()) {
        ENG_LOG("SdlAudioEngine: no sound \"%s\"", file.c_str());
    } else if (!(chunk = Mix_LoadWAV(path.c_str()))) {
        ENG_LOG("SdlAudioEngine: cannot decode \"%s\": %s", path.c_str(), Mix_GetError());
    }
    chunks_[file] = chunk;  // a missing sound is looked for and logged once
    return chunk;
}

Mix_Music* SdlAudioEngine::musicFor(const std::string& file) {
    auto found = tracks_.find(file);
    if (found != tracks_.end()) return found->second;
    Mix_Music* track = nullptr;
    std::string path = resolve(file);
    if (path.empty()) {
        ENG_LOG("SdlAudioEngine: no music \"%s\"", file.c_str());
    } else if (!(track = Mix_LoadMUS(path.c_str()))) {
        ENG_LOG("SdlAudioEngine: cannot open music \"%s\": %s", path.c_str(), Mix_GetError());
    }
    tracks_[file] = track;
    return track;
}

int SdlAudioEngine::channelOf(unsigned id) const {
    for (std::size_t channel = 0; channel < voices_.size(); ++channel)
        if (voices_[channel].id == id && Mix_Playing(static_cast<int>(channel))) return static_cast<int>(channel);
    return -1;
}

int SdlAudioEngine::mixerVolume(float share) const {
    return static_cast<int>(std::lround(std::clamp(share, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// ---------------------------------------------------------------- music

void SdlAudioEngine::preloadBackgroundMusic(const std::string& file) { musicFor(file); }

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Mix_Music* track = musicFor(file);
    if (!track) return;  // what plays keeps playing
    if (Mix_PlayMusic(track, loop ? -1 : 0) != 0)
        ENG_LOG("SdlAudioEngine: cannot play \"%s\": %s", file.c_str(), Mix_GetError());
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

void SdlAudioEngine::stopBackgroundMusic() { Mix_HaltMusic(); }

void SdlAudioEngine::pauseBackgroundMusic() { Mix_PauseMusic(); }

void SdlAudioEngine::resumeBackgroundMusic() { Mix_ResumeMusic(); }

bool SdlAudioEngine::isBackgroundMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

void SdlAudioEngine::applyBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    Mix_VolumeMusic(mixerVolume(volume));
}

// ---------------------------------------------------------------- effects

void SdlAudioEngine::preloadEffect(const std::string& file) { effectFor(file); }

unsigned SdlAudioEngine::startEffect(const std::string& file, bool loop, float /*pitch*/, float pan, float gain) {
    unsigned id = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    Mix_Chunk* chunk = effectFor(file);
    if (!chunk) return id;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(voices_.size())) {
        // Every channel busy: this one is not heard, as on a phone's full mixer.
        return id;
    }
    if (std::isnan(gain)) gain = 1.0f;
    if (std::isnan(pan)) pan = 0.0f;
    pan = std::clamp(pan, -1.0f, 1.0f);
    voices_[static_cast<std::size_t>(channel)] = Voice{id, std::clamp(gain, 0.0f, 1.0f)};
    Mix_Volume(channel, mixerVolume(effectsVolume_ * voices_[static_cast<std::size_t>(channel)].gain));
    // Full on both sides at the centre, the far side fading out towards either edge.
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
    return id;
}

void SdlAudioEngine::stopEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudioEngine::stopAllEffects() { Mix_HaltChannel(-1); }

void SdlAudioEngine::applyEffectsVolume(float volume) {
    effectsVolume_ = volume;
    for (std::size_t channel = 0; channel < voices_.size(); ++channel)
        Mix_Volume(static_cast<int>(channel), mixerVolume(volume * voices_[channel].gain));
}

}  // namespace eng
