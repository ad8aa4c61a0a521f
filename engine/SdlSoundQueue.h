#pragma once

#include <cstdint>
#include <memory>

namespace eng {

// Sound mixed elsewhere (the offline mixer of a film), played on the default sound device as
// it is handed over: a window that films still lets the player hear the game. Each frame's
// samples are queued; when the queue runs more than a quarter second ahead (the loop caught up
// on several frames at once) it starts afresh, so the sound never lags far behind the picture.
class SdlSoundQueue {
public:
    static constexpr double kMostAhead = 0.25;  // seconds queued before the queue starts afresh

    // null, with one log line, when there is no sound device
    static std::unique_ptr<SdlSoundQueue> open(int sampleRate);
    ~SdlSoundQueue();
    SdlSoundQueue(const SdlSoundQueue&) = delete;
    SdlSoundQueue& operator=(const SdlSoundQueue&) = delete;

    void play(const float* stereo, int frames);  // left, right interleaved

private:
    SdlSoundQueue(uint32_t device, int sampleRate) : device_(device), sampleRate_(sampleRate) {}

    uint32_t device_ = 0;  // SDL's audio device
    int sampleRate_ = 0;
};

}  // namespace eng
