/*
 * Opens an SDL audio device for stereo floats and feeds it through SDL's own queue: `want` names
 * no callback, so play() can push each mix and return at once. A successful open() holds one
 * reference to the audio subsystem and one device, and the destructor gives both back.
 */
#include "desktop/FilmSpeakers.h"

#include "engine/Log.h"

#include <SDL.h>

std::unique_ptr<FilmSpeakers> FilmSpeakers::open(int sampleRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_LOG("FilmSpeakers: no sound system (%s); the film is recorded without being heard", SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    // SDL converts to whatever the device takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        ENG_LOG("FilmSpeakers: no sound device (%s); the film is recorded without being heard", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens a device paused; without this the queue would fill and nothing be heard.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<FilmSpeakers>(new FilmSpeakers(device, sampleRate));
}

FilmSpeakers::~FilmSpeakers() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void FilmSpeakers::play(const float* stereo, int frames) {
    if (frames <= 0) return;
    // At 48000 Hz this is 48000 * 2 * 4 = 384000 bytes, so the queue is dropped above 96000.
    const Uint32 bytesPerSecond = static_cast<Uint32>(sampleRate_) * 2 * sizeof(float);
    if (SDL_GetQueuedAudioSize(device_) > static_cast<Uint32>(bytesPerSecond * kMostAhead)) SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, stereo, static_cast<Uint32>(frames) * 2 * sizeof(float));
}
