#pragma once

#include "desktop/VideoEncoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A film's encoder on a thread of its own, so that the game draws its next frame while the
// last one is converted and encoded. Pictures and sound are queued in the order given; at most
// kMaxPictures wait, and the game waits for the encoder beyond that, so a slow encoder slows
// the run down instead of filling the memory. Every call but the worker's own comes from the
// thread that made it.
class EncoderThread {
public:
    static constexpr std::size_t kMaxPictures = 6;  // about 16 MB at the headless size

    explicit EncoderThread(std::unique_ptr<VideoEncoder> encoder);
    ~EncoderThread();  // finishes the film when finish() was not called
    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;

    // filming: dropped once the encoder failed
    void addPicture(std::vector<uint8_t> rgba, int width, int height);
    void addSound(const float* stereo, int frames);
    bool failed() const { return failed_.load(); }

    // The queue worked off and the film finished; false, with error(), when anything failed.
    bool finish();
    const std::string& error() const { return error_; }        // once finished
    const VideoEncoder& encoder() const { return *encoder_; }  // once finished

private:
    struct Job {                    // the next thing to encode
        std::vector<uint8_t> rgba;  // a picture, rows from the top; empty for sound
        int width = 0, height = 0;
        std::vector<float> sound;  // left, right interleaved
    };

    void work();  // the worker's loop

    std::unique_ptr<VideoEncoder> encoder_;  // the worker's alone until finished
    std::mutex mutex_;
    std::condition_variable changed_;  // a job queued or taken, or the end asked for
    std::deque<Job> jobs_;             // waiting, oldest first
    std::size_t waitingPictures_ = 0;  // pictures among them
    bool closing_ = false;             // no more jobs come
    bool finished_ = false;
    std::atomic<bool> failed_{false};
    std::string error_;  // the encoder's first failure
    std::thread worker_;
};
