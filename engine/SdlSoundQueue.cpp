/*
 * Opens the default sound device through SDL and pushes stereo float samples into its queue, which
 * SDL drains on its own. An open queue holds the device and one count on SDL's audio subsystem,
 * and the destructor gives both back.
 */
#include "engine/SdlSoundQueue.h"

#include "engine/Log.h"

#include <SDL.h>

namespace eng {

std::unique_ptr<SdlSoundQueue> SdlSoundQueue::open(int sampleRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_LOG("SdlSoundQueue: no sound system (%s); what is queued is not heard", SDL_GetError());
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
        ENG_LOG("SdlSoundQueue: no sound device (%s); what is queued is not heard", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens a device paused; without this the queue would fill and nothing would be heard.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlSoundQueue>(new SdlSoundQueue(device, sampleRate));
}

SdlSoundQueue::~SdlSoundQueue() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundQueue::play(const float* stereo, int frames) {
    if (frames <= 0) return;
    // Two channels of four-byte floats: at 48000 Hz that is 384000 bytes a second, so the queue
    // starts afresh above 96000 bytes.
    const Uint32 bytesPerSecond = static_cast<Uint32>(sampleRate_) * 2 * sizeof(float);
    if (SDL_GetQueuedAudioSize(device_) > static_cast<Uint32>(bytesPerSecond * kMostAhead))
        SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, stereo, static_cast<Uint32>(frames) * 2 * sizeof(float));
}

}  // namespace eng
