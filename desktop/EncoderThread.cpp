/*
 * Passes pictures and sound from the calling thread to one worker through a queue under a mutex.
 * The worker encodes each job without holding the lock, and a failure empties the queue and turns
 * later jobs away. Finishing lets the worker drain the queue, joins it, then completes the film on
 * the calling thread.
 */
#include "desktop/EncoderThread.h"

// worker_ is declared last, so the mutex, queue and flags exist before the thread starts using
// them.
EncoderThread::EncoderThread(std::unique_ptr<VideoEncoder> encoder)
    : encoder_(std::move(encoder)), worker_([this] { work(); }) {}

EncoderThread::~EncoderThread() { finish(); }

void EncoderThread::addPicture(std::vector<uint8_t> rgba, int width, int height) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A picture being encoded still counts, so with one in work five more fit.
    changed_.wait(lock, [this] { return waitingPictures_ < kMaxPictures || failed_.load(); });
    if (failed_.load() || closing_) return;
    jobs_.push_back(Job{std::move(rgba), width, height, {}});
    ++waitingPictures_;
    changed_.notify_all();
}

void EncoderThread::addSound(const float* stereo, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_.load() || closing_) return;
    // Consecutive sound is one job: a run without pictures queues no more than it must.
    if (!jobs_.empty() && jobs_.back().rgba.empty()) {
        jobs_.back().sound.insert(jobs_.back().sound.end(), stereo, stereo + 2 * static_cast<std::size_t>(frames));
    } else {
        jobs_.push_back(Job{{}, 0, 0, std::vector<float>(stereo, stereo + 2 * static_cast<std::size_t>(frames))});
    }
    changed_.notify_all();
}

void EncoderThread::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !jobs_.empty() || closing_; });
            if (jobs_.empty()) return;  // closing, and nothing left
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        bool ok = job.rgba.empty() ? encoder_->addSound(job.sound.data(), static_cast<int>(job.sound.size() / 2))
                                   : encoder_->addPicture(job.rgba.data(), job.width, job.height, job.width * 4);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!job.rgba.empty()) --waitingPictures_;
        if (!ok) {
            failed_.store(true);
            jobs_.clear();
            // Lets a caller blocked on a full queue wake and return.
            waitingPictures_ = 0;
        }
        changed_.notify_all();
    }
}

bool EncoderThread::finish() {
    if (finished_) return error_.empty();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the worker cannot miss it between its check and its sleep.
        closing_ = true;
        changed_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
    finished_ = true;
    // The worker is gone: the encoder is this thread's again.
    if (!encoder_->finish() || failed_.load()) error_ = encoder_->error();
    // An empty error means success, so a failure without a message is given one.
    if (error_.empty() && failed_.load()) error_ = "the encoder failed";
    return error_.empty();
}
