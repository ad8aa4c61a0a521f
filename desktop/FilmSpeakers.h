#pragma once

#include <cstdint>
#include <memory>

// The sound of a film that a window is recording, played on the speakers as it is mixed: while
// filming, the mixer is the game's audio engine, so this is how the player still hears the
// game. Each frame's mix is queued for the sound device; when the queue runs more than a
// quarter second ahead (the loop caught up on several frames at once) it starts afresh, so
// the sound never lags far behind the picture. Without a sound device it stays quiet.
class FilmSpeakers {
public:
    static constexpr double kMostAhead = 0.25;  // seconds queued before the queue starts afresh

    // null, with one log line, when there is no sound device
    static std::unique_ptr<FilmSpeakers> open(int sampleRate);
    ~FilmSpeakers();
    FilmSpeakers(const FilmSpeakers&) = delete;
    FilmSpeakers& operator=(const FilmSpeakers&) = delete;

    void play(const float* stereo, int frames);  // left, right interleaved

private:
    FilmSpeakers(uint32_t device, int sampleRate) : device_(device), sampleRate_(sampleRate) {}

    uint32_t device_ = 0;  // SDL's audio device
    int sampleRate_ = 0;
};
