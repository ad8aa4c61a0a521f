/*
 * Plays music and effects through SDL_mixer, whose functions are looked up at run time and called
 * through a table. open() is the gate: it loads the table, starts SDL's audio subsystem and opens
 * the device, and on failure gives a reason instead of an engine, so the methods of an existing
 * engine use mix() without checking. Sounds are loaded once and cached by the name asked for. A
 * started effect gets a channel and an id, and voices_ links the two for later stops and volume
 * changes.
 */
#include "engine/SdlAudioEngine.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SharedLibrary.h"
#include "engine/SilentAudioEngine.h"
#include "engine/SoundFile.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace eng {

namespace {

// SDL_mixer and the decoders it brings (MIDI, tracker music, MP3, Opus, ...) are loaded when a
// window opens its sound device, not at every start: a headless run never plays a sound through
// it, and loading them cost every such run several milliseconds.
struct Mixer {
    // Each pointer takes its type from the SDL_mixer header, so calls through the table are
    // type-checked like direct ones, while decltype does not evaluate its operand and so needs no
    // linking against the library.
    decltype(&::Mix_Init) init = nullptr;
    decltype(&::Mix_Quit) quit = nullptr;
    decltype(&::Mix_OpenAudio) openAudio = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_LoadWAV) loadWAV = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_LoadMUS) loadMUS = nullptr;
    decltype(&::Mix_FreeMusic) freeMusic = nullptr;
    decltype(&::Mix_PlayMusic) playMusic = nullptr;
    decltype(&::Mix_HaltMusic) haltMusic = nullptr;
    decltype(&::Mix_PauseMusic) pauseMusic = nullptr;
    decltype(&::Mix_ResumeMusic) resumeMusic = nullptr;
    decltype(&::Mix_PlayingMusic) playingMusic = nullptr;
    decltype(&::Mix_PausedMusic) pausedMusic = nullptr;
    decltype(&::Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&::Mix_PlayChannel) playChannel = nullptr;
    decltype(&::Mix_Playing) playing = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_SetPanning) setPanning = nullptr;
};

constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Loaded once and kept until the process ends; null with the reason when it cannot be.
const Mixer* mixer(std::string& why) {
    // The outcome is permanent: call_once does the lookup a single time, even with several
    // threads, and later calls return the stored result, a failure included.
    static Mixer api;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        // Static as well, because the pointers in api are valid only while the library stays
        // loaded.
        static SharedLibrary library(kMixerLibrary);
        if (!library.opened()) {
            const std::string& error = library.openError();
            failure = "no sound library: " + (error.empty() ? std::string(kMixerLibrary) : error);
            return;
        }
        library.find(api.init, "Mix_Init");
        library.find(api.quit, "Mix_Quit");
        library.find(api.openAudio, "Mix_OpenAudio");
        library.find(api.closeAudio, "Mix_CloseAudio");
        library.find(api.allocateChannels, "Mix_AllocateChannels");
        library.find(api.loadWAV, "Mix_LoadWAV");
        library.find(api.freeChunk, "Mix_FreeChunk");
        library.find(api.loadMUS, "Mix_LoadMUS");
        library.find(api.freeMusic, "Mix_FreeMusic");
        library.find(api.playMusic, "Mix_PlayMusic");
        library.find(api.haltMusic, "Mix_HaltMusic");
        library.find(api.pauseMusic, "Mix_PauseMusic");
        library.find(api.resumeMusic, "Mix_ResumeMusic");
        library.find(api.playingMusic, "Mix_PlayingMusic");
        library.find(api.pausedMusic, "Mix_PausedMusic");
        library.find(api.volumeMusic, "Mix_VolumeMusic");
        library.find(api.playChannel, "Mix_PlayChannel");
        library.find(api.playing, "Mix_Playing");
        library.find(api.haltChannel, "Mix_HaltChannel");
        library.find(api.volume, "Mix_Volume");
        library.find(api.setPanning, "Mix_SetPanning");
        // One missing function is enough to refuse the whole library, so that no caller meets a
        // null entry; the first missing name is reported.
        if (!library.missing().empty()) failure = "the sound library has no " + library.missing().front();
    });
    // Written on success too, when it becomes empty.
    why = failure;
    return failure.empty() ? &api : nullptr;
}

// The library, which open() found before any engine was made.
const Mixer& mix() {
    std::string unused;
    // The dereference is valid only after mixer() has succeeded, and the stored success cannot
    // change later.
    return *mixer(unused);
}

}  // namespace


// ---------------------------------------------------------------- creation

std::unique_ptr<SdlAudioEngine> SdlAudioEngine::open(std::string& why) {
    // This comes first because the calls through mix() below need the loaded table.
    if (!mixer(why)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no sound system: ") + SDL_GetError();
        return nullptr;
    }
    mix().init(MIX_INIT_OGG | MIX_INIT_MP3);  // formats it cannot decode simply stay unavailable
    // Stereo at 44100 Hz with a buffer of 1024 sample frames, which is about 23 ms of sound. A
    // larger buffer would delay effects more, a smaller one would risk gaps.
    if (mix().openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Mix_GetError is a macro for SDL_GetError, so it needs no entry in the table. The text is
        // copied before the shutdown calls, which could replace it.
        why = std::string("no sound device: ") + Mix_GetError();
        mix().quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mix().allocateChannels(kChannels);
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<SdlAudioEngine> engine(new SdlAudioEngine());
    // One voice for each mixer channel, so a channel number is also an index into voices_.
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
    // Playback stops before the sounds are freed, because the mixer reads their data while they
    // play; -1 means every channel. The device, the mixer and the subsystem then close in the
    // reverse order of open().
    mix().haltChannel(-1);
    mix().haltMusic();
    for (auto& [name, chunk] : chunks_)
        if (chunk) mix().freeChunk(chunk);
    for (auto& [name, track] : tracks_)
        if (track) mix().freeMusic(track);
    mix().closeAudio();
    mix().quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---------------------------------------------------------------- lookup

std::string SdlAudioEngine::resolve(const std::string& file) { return SoundFile::resolve(file); }

Mix_Chunk* SdlAudioEngine::effectFor(const std::string& file) {
    auto found = chunks_.find(file);
    // A null entry counts as found, so a name that failed before is not searched for again. The
    // key is the name asked for, not the resolved path.
    if (found != chunks_.end()) return found->second;
    Mix_Chunk* chunk = nullptr;
    std::string path = resolve(file);
    if (path.empty()) {
        ENG_LOG("SdlAudioEngine: no sound \"%s\"", file.c_str());
    } else if (!(chunk = mix().loadWAV(path.c_str()))) {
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
    } else if (!(track = mix().loadMUS(path.c_str()))) {
        ENG_LOG("SdlAudioEngine: cannot open music \"%s\": %s", path.c_str(), Mix_GetError());
    }
    // Failures are stored here too, as null.
    tracks_[file] = track;
    return track;
}

int SdlAudioEngine::channelOf(unsigned id) const {
    for (std::size_t channel = 0; channel < voices_.size(); ++channel)
        if (voices_[channel].id == id && mix().playing(static_cast<int>(channel))) return static_cast<int>(channel);
    return -1;
}

int SdlAudioEngine::mixerVolume(float share) const {
    // Clamped first, then scaled to the mixer's 128 steps and rounded: 0.5 gives 64, 0.7 gives
    // 89.6 and so 90, and 1.5 gives 128.
    return static_cast<int>(std::lround(std::clamp(share, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// ---------------------------------------------------------------- music

void SdlAudioEngine::preloadBackgroundMusic(const std::string& file) { musicFor(file); }

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Mix_Music* track = musicFor(file);
    if (!track) return;  // what plays keeps playing
    // For the mixer, -1 repeats without end and 0 plays the track once.
    if (mix().playMusic(track, loop ? -1 : 0) != 0)
        ENG_LOG("SdlAudioEngine: cannot play \"%s\": %s", file.c_str(), Mix_GetError());
    mix().volumeMusic(mixerVolume(musicVolume_));
}

void SdlAudioEngine::stopBackgroundMusic() { mix().haltMusic(); }

void SdlAudioEngine::pauseBackgroundMusic() { mix().pauseMusic(); }

void SdlAudioEngine::resumeBackgroundMusic() { mix().resumeMusic(); }

// SDL_mixer counts a paused track as playing, hence the second test.
bool SdlAudioEngine::isBackgroundMusicPlaying() const { return mix().playingMusic() && !mix().pausedMusic(); }

void SdlAudioEngine::applyBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    mix().volumeMusic(mixerVolume(volume));
}

// ---------------------------------------------------------------- effects

void SdlAudioEngine::preloadEffect(const std::string& file) { effectFor(file); }

unsigned SdlAudioEngine::startEffect(const std::string& file, bool loop, float /*pitch*/, float pan, float gain) {
    // An id is used up even when nothing will sound. The caller still gets a nonzero handle, and
    // stopping it finds no channel and does nothing.
    unsigned id = nextEffectId_++;
    // Unsigned overflow wraps to 0, the mark of a voice without an effect, so numbering goes on at
    // 1.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    Mix_Chunk* chunk = effectFor(file);
    if (!chunk) return id;
    // Channel -1 asks the mixer for the first free one.
    int channel = mix().playChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(voices_.size())) {
        // Every channel busy: this one is not heard, as on a phone's full mixer.
        return id;
    }
    // NaN passes through std::clamp unchanged and cannot be rounded to a meaningful integer, so it
    // is replaced before both steps.
    if (std::isnan(gain)) gain = 1.0f;
    if (std::isnan(pan)) pan = 0.0f;
    pan = std::clamp(pan, -1.0f, 1.0f);
    voices_[static_cast<std::size_t>(channel)] = Voice{id, std::clamp(gain, 0.0f, 1.0f)};
    // A channel keeps the volume of its previous effect, so it is set at every start: an effects
    // volume of 0.5 with a gain of 0.5 gives 0.25, which is 32 of 128.
    mix().volume(channel, mixerVolume(effectsVolume_ * voices_[static_cast<std::size_t>(channel)].gain));
    // Full on both sides at the centre, the far side fading out towards either edge.
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    // A pan of 0.5 gives 128 on the left (127.5 rounded) and 255 on the right; a pan of -1 gives
    // 255 and 0.
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
    mix().setPanning(channel, left, right);
    return id;
}

void SdlAudioEngine::stopEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel >= 0) mix().haltChannel(channel);
}

void SdlAudioEngine::stopAllEffects() { mix().haltChannel(-1); }

void SdlAudioEngine::applyEffectsVolume(float volume) {
    effectsVolume_ = volume;
    // Each gain is stored apart from the volume, so the product can be formed anew without
    // rounding errors adding up. Idle channels are set too, which does no harm because
    // startEffect() sets them again.
    for (std::size_t channel = 0; channel < voices_.size(); ++channel)
        mix().volume(static_cast<int>(channel), mixerVolume(volume * voices_[channel].gain));
}

}  // namespace eng
