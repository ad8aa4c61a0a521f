#pragma once

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/OutsideWorld.h"
#include "engine/RefPtr.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace eng {

// Fetches web addresses without ever holding up a frame. Transfers run on one worker thread of
// the client's own; each answer is handed to the main thread and its callback runs there while
// the frame drains the main-thread queue. Only http and https are fetched, certificates are
// checked, and every transfer is bounded in time and in size, so a server that stalls or floods
// costs the game nothing but the failed request. Every transfer holds a ticket of the pending
// work until its answer is queued, so a headless run can wait for it; when that wait gives up,
// the request fails as a time-out would.
class HttpClient {
public:
    static constexpr long kConnectTimeoutMs = 10'000;         // to reach the server
    static constexpr long kTotalTimeoutMs = 30'000;           // for the whole answer
    static constexpr std::size_t kMaxBodyBytes = 4u << 20;    // a larger answer is cut off as a failure
    static constexpr long kMaxRedirects = 5;

    static HttpClient& instance();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // sending (main thread): the client holds the request until its callback has run
    void send(HttpRequest* request);

    // limits for the requests sent from now on (the defaults also take the delay below back to 0)
    void setTimeouts(long connectMs, long totalMs);
    void setMaxBodyBytes(std::size_t bytes);
    void restoreDefaultLimits();
    // Answers wait this many frames more before their callbacks run: a slow network on purpose.
    void setAnswerDelayFrames(int frames);
    int answerDelayFrames() const { return answerDelayFrames_; }

    // Tests that must not touch the network switch sending off: requests are then dropped
    // with a log line, unsent and unanswered.
    void setNetworkEnabled(bool enabled) { networkEnabled_ = enabled; }
    bool isNetworkEnabled() const { return networkEnabled_; }

    // A replay's answer to request `id` (main thread): handed to its callback in this frame's
    // drain of the main-thread queue, or the next one's when the queue is being drained.
    void deliverRecorded(uint64_t id, bool succeed, long code, std::vector<uint8_t> body, std::string error);

    // waiting answers (main thread)
    std::size_t pendingCount() const { return pending_.size(); }  // sent, callback not yet run
    // Drops every waiting answer: their callbacks never run, transfers under way are stopped.
    // For tests and shutdown; the client stays usable.
    void cancelAll();

private:
    struct Job {       // a transfer the worker is to start
        uint64_t id = 0;
        uint64_t ticket = 0;  // the pending work it holds
        std::string url;
        long connectTimeoutMs = 0;
        long totalTimeoutMs = 0;
        std::size_t maxBodyBytes = 0;
    };
    struct Finished {  // a transfer the worker has ended
        uint64_t id = 0;
        bool succeed = false;
        long responseCode = 0;
        std::vector<uint8_t> body;
        std::string error;
    };
    struct Held {      // an answer waiting out the delay
        uint64_t dueDrain = 0;  // the main-thread queue's drain it is handed out in
        Finished answer;
    };

    HttpClient();
    void startWorker();   // on first use
    void runWorker();     // the worker thread's loop
    void wakeWorker();
    void deliverFinished();  // main thread: callbacks of everything the worker ended
    void giveUp(uint64_t id);  // main thread: the run stopped waiting; fails as a time-out

    // main thread only
    std::unordered_map<uint64_t, RefPtr<HttpRequest>> pending_;  // by job id, until delivered
    uint64_t nextId_ = 1;                     // ids are never reused, so late answers are told apart
    long connectTimeoutMs_ = kConnectTimeoutMs;
    long totalTimeoutMs_ = kTotalTimeoutMs;
    std::size_t maxBodyBytes_ = kMaxBodyBytes;
    bool networkEnabled_ = true;  // off: nothing is sent
    int answerDelayFrames_ = 0;   // frames every answer is held back
    std::vector<Held> held_;      // answers arrived, not yet due
    uint64_t recheckDrain_ = 0;   // the drain a look at the held answers is queued for

    // shared with the worker, under mutex_
    std::mutex mutex_;
    std::vector<Job> jobs_;            // sent, not yet picked up
    std::vector<Finished> finished_;   // ended, not yet delivered
    uint64_t abortBelow_ = 0;          // transfers with a smaller id are stopped where they are
    std::vector<uint64_t> abandoned_;  // transfers given up one by one, to be stopped
    bool stopping_ = false;            // the worker ends its loop

    void* multi_ = nullptr;  // the worker's transfers; only its wake-up is touched from outside
    std::thread thread_;     // the worker, started on the first send
};

}  // namespace eng
