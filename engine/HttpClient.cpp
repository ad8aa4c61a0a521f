#include "engine/HttpClient.h"

#include "engine/AppName.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/PendingWork.h"
#include "engine/SharedLibrary.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace eng {

namespace {

constexpr int kPollMs = 1000;  // the worker's longest sleep; a wake-up or a socket ends it sooner

// libcurl and the thirty libraries it brings (TLS, Kerberos, LDAP, ...) are loaded the first
// time a transfer is made, not at every start: most runs (a replay, a battle started directly,
// a headless minute) never reach the network, and loading them cost such a run more than its
// first frame. Only the calls the client makes are looked up.
struct Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_global_cleanup) global_cleanup = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    bool loaded = false;  // every call found and the library initialised
};

constexpr const char* kCurlLibrary = "libcurl.so.4";

// Loaded and initialised once, on the main thread (the first send), and kept until the process
// ends; null with a log line when the library or one of its calls is missing.
const Curl* curl() {
    static Curl api;
    static std::once_flag once;
    std::call_once(once, [] {
        static SharedLibrary library(kCurlLibrary);
        if (!library.opened()) {
            const std::string& why = library.openError();
            ENG_LOG("HttpClient: %s cannot be loaded: %s", kCurlLibrary, why.empty() ? "unknown" : why.c_str());
            return;
        }
        library.find(api.global_init, "curl_global_init");
        library.find(api.global_cleanup, "curl_global_cleanup");
        library.find(api.easy_init, "curl_easy_init");
        library.find(api.easy_setopt, "curl_easy_setopt");
        library.find(api.easy_getinfo, "curl_easy_getinfo");
        library.find(api.easy_strerror, "curl_easy_strerror");
        library.find(api.easy_cleanup, "curl_easy_cleanup");
        library.find(api.multi_init, "curl_multi_init");
        library.find(api.multi_add_handle, "curl_multi_add_handle");
        library.find(api.multi_remove_handle, "curl_multi_remove_handle");
        library.find(api.multi_perform, "curl_multi_perform");
        library.find(api.multi_info_read, "curl_multi_info_read");
        library.find(api.multi_poll, "curl_multi_poll");
        library.find(api.multi_wakeup, "curl_multi_wakeup");
        library.find(api.multi_cleanup, "curl_multi_cleanup");
        for (const std::string& name : library.missing()) ENG_LOG("HttpClient: %s has no %s", kCurlLibrary, name.c_str());
        if (!library.complete()) return;
        if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            ENG_LOG("HttpClient: %s could not be initialised", kCurlLibrary);
            return;
        }
        api.loaded = true;
    });
    return api.loaded ? &api : nullptr;
}

// One transfer under way on the worker.
struct Transfer {
    uint64_t id = 0;
    uint64_t ticket = 0;               // the pending work it holds until its answer is queued
    CURL* easy = nullptr;
    std::vector<uint8_t> body;         // what has arrived so far
    std::size_t maxBodyBytes = 0;      // the cap this transfer was sent with
    bool overCap = false;              // the body outgrew the cap and was cut off
    char error[CURL_ERROR_SIZE] = {};  // curl's own words for a failure
};

std::size_t collectBody(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (n > transfer->maxBodyBytes - std::min(transfer->maxBodyBytes, transfer->body.size())) {
        transfer->overCap = true;
        return 0;  // anything but n ends the transfer
    }
    transfer->body.insert(transfer->body.end(), bytes, bytes + n);
    return n;
}

CURL* makeEasy(Transfer& transfer, const std::string& url, long connectTimeoutMs, long totalTimeoutMs) {
    const Curl& lib = *curl();  // loaded before the worker started
    CURL* easy = lib.easy_init();
    if (!easy) return nullptr;
    lib.easy_setopt(easy, CURLOPT_URL, url.c_str());
    lib.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    lib.easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    lib.easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
    lib.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    lib.easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    // Addresses come from servers' answers: nothing but the web is fetched, before and after
    // a redirect.
    lib.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(easy, CURLOPT_MAXREDIRS, HttpClient::kMaxRedirects);
    lib.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    lib.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    lib.easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
    // A server that announces an oversized body is refused before it sends it.
    lib.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBodyBytes));
    lib.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    lib.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // the worker is not the main thread
    lib.easy_setopt(easy, CURLOPT_USERAGENT, AppName::get().c_str());
    return easy;
}

}  // namespace

HttpClient& HttpClient::instance() {
    // The queue is made first so that it outlives the client: the worker may post to it until
    // the client's destructor has joined it.
    MainThreadQueue::instance();
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wakeWorker();
        thread_.join();
    }
    pending_.clear();
    if (multi_) {  // the library was loaded for it
        const Curl& lib = *curl();
        lib.multi_cleanup(static_cast<CURLM*>(multi_));
        lib.global_cleanup();
    }
}

// ---------------------------------------------------------------- sending

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        ENG_LOG("HttpClient: send without a request; ignored");
        return;
    }
    if (request->getUrl().empty()) {
        ENG_LOG("HttpClient: request \"%s\" has no address; not sent", request->getTag().c_str());
        return;
    }
    if (OutsideWorld::StandIn* standIn = OutsideWorld::standIn()) {
        // A replay answers from its recording; nothing goes out.
        uint64_t id = nextId_++;
        pending_.emplace(id, RefPtr<HttpRequest>(request));
        standIn->httpRequested(id, request->getUrl());
        return;
    }
    if (!networkEnabled_) {
        ENG_LOG("HttpClient: the network is off; %s not sent", request->getUrl().c_str());
        return;
    }
    startWorker();
    if (!multi_) {
        ENG_LOG("HttpClient: no transfers can be made; \"%s\" not sent", request->getUrl().c_str());
        return;
    }
    uint64_t id = nextId_++;
    pending_.emplace(id, RefPtr<HttpRequest>(request));
    if (OutsideWorld::Listener* listener = OutsideWorld::listener()) listener->httpRequested(id, request->getUrl());
    uint64_t ticket = PendingWork::instance().begin("HTTP GET " + request->getUrl(), [this, id] { giveUp(id); });
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{id, ticket, request->getUrl(), connectTimeoutMs_, totalTimeoutMs_, maxBodyBytes_});
    }
    wakeWorker();
}

void HttpClient::setTimeouts(long connectMs, long totalMs) {
    if (connectMs <= 0 || totalMs <= 0) {
        ENG_LOG("HttpClient: time-outs %ld ms / %ld ms are not times; kept", connectMs, totalMs);
        return;
    }
    connectTimeoutMs_ = connectMs;
    totalTimeoutMs_ = totalMs;
}

void HttpClient::setMaxBodyBytes(std::size_t bytes) {
    if (bytes == 0) {
        ENG_LOG("HttpClient: a cap of 0 bytes would refuse every answer; kept %zu", maxBodyBytes_);
        return;
    }
    maxBodyBytes_ = bytes;
}

void HttpClient::setAnswerDelayFrames(int frames) {
    if (frames < 0) {
        ENG_LOG("HttpClient: a delay of %d frames is no delay; kept %d", frames, answerDelayFrames_);
        return;
    }
    answerDelayFrames_ = frames;
}

void HttpClient::restoreDefaultLimits() {
    connectTimeoutMs_ = kConnectTimeoutMs;
    totalTimeoutMs_ = kTotalTimeoutMs;
    maxBodyBytes_ = kMaxBodyBytes;
    answerDelayFrames_ = 0;
}

void HttpClient::cancelAll() {
    pending_.clear();
    held_.clear();
    std::vector<Job> unstarted;
    {
        std::lock_guard lock(mutex_);
        abortBelow_ = nextId_;
        unstarted.swap(jobs_);
        finished_.clear();
    }
    // Transfers under way end their tickets when the worker stops them.
    for (const Job& job : unstarted) PendingWork::instance().end(job.ticket);
    wakeWorker();
}

void HttpClient::deliverRecorded(uint64_t id, bool succeed, long code, std::vector<uint8_t> body, std::string error) {
    {
        std::lock_guard lock(mutex_);
        finished_.push_back(Finished{id, succeed, code, std::move(body), std::move(error)});
    }
    MainThreadQueue::instance().post([this] { deliverFinished(); });
}

void HttpClient::giveUp(uint64_t id) {
    if (!pending_.count(id)) return;
    {
        std::lock_guard lock(mutex_);
        abandoned_.push_back(id);
        finished_.push_back(Finished{id, false, 0, {}, "no answer in time (the run stopped waiting for it)"});
    }
    wakeWorker();
    MainThreadQueue::instance().post([this] { deliverFinished(); });
}

// ---------------------------------------------------------------- worker

void HttpClient::startWorker() {
    if (thread_.joinable()) return;
    const Curl* lib = curl();
    if (!lib) return;
    multi_ = lib->multi_init();
    if (!multi_) return;
    thread_ = std::thread([this] { runWorker(); });
}

void HttpClient::wakeWorker() {
    if (multi_) curl()->multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::runWorker() {
    const Curl& lib = *curl();
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Transfer>> transfers;  // under way
    auto end = [&](std::size_t index) {
        lib.multi_remove_handle(multi, transfers[index]->easy);
        lib.easy_cleanup(transfers[index]->easy);
        transfers.erase(transfers.begin() + static_cast<std::ptrdiff_t>(index));
    };
    auto abandon = [&](std::size_t index) {
        PendingWork::instance().end(transfers[index]->ticket);
        end(index);
    };

    for (;;) {
        std::vector<Job> jobs;
        std::vector<uint64_t> abandoned;
        uint64_t abortBelow = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            jobs.swap(jobs_);
            abandoned.swap(abandoned_);
            abortBelow = abortBelow_;
        }
        for (std::size_t i = transfers.size(); i-- > 0;)
            if (transfers[i]->id < abortBelow ||
                std::find(abandoned.begin(), abandoned.end(), transfers[i]->id) != abandoned.end())
                abandon(i);

        std::vector<Finished> done;
        std::vector<uint64_t> doneTickets;
        for (Job& job : jobs) {
            if (std::find(abandoned.begin(), abandoned.end(), job.id) != abandoned.end()) {
                PendingWork::instance().end(job.ticket);
                continue;
            }
            auto transfer = std::make_unique<Transfer>();
            transfer->id = job.id;
            transfer->ticket = job.ticket;
            transfer->maxBodyBytes = job.maxBodyBytes;
            transfer->easy = makeEasy(*transfer, job.url, job.connectTimeoutMs, job.totalTimeoutMs);
            if (!transfer->easy || lib.multi_add_handle(multi, transfer->easy) != CURLM_OK) {
                if (transfer->easy) lib.easy_cleanup(transfer->easy);
                done.push_back(Finished{job.id, false, 0, {}, "the transfer could not be started"});
                doneTickets.push_back(job.ticket);
                continue;
            }
            transfers.push_back(std::move(transfer));
        }

        int running = 0;
        lib.multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = lib.multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto found = std::find_if(transfers.begin(), transfers.end(),
                                      [&](const auto& t) { return t->easy == message->easy_handle; });
            if (found == transfers.end()) continue;
            Transfer& t = **found;
            CURLcode result = message->data.result;
            long code = 0;
            lib.easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
            Finished f{t.id, false, code, std::move(t.body), {}};
            if (t.overCap || result == CURLE_FILESIZE_EXCEEDED)
                f.error = "the answer is larger than " + std::to_string(t.maxBodyBytes) + " bytes";
            else if (result != CURLE_OK)
                f.error = t.error[0] ? t.error : lib.easy_strerror(result);
            else if (code < 200 || code > 299)
                f.error = "the server answered with status " + std::to_string(code);
            else
                f.succeed = true;
            done.push_back(std::move(f));
            doneTickets.push_back(t.ticket);
            end(static_cast<std::size_t>(found - transfers.begin()));
        }

        if (!done.empty()) {
            {
                std::lock_guard lock(mutex_);
                for (Finished& f : done)
                    if (f.id >= abortBelow_) finished_.push_back(std::move(f));
            }
            MainThreadQueue::instance().post([this] { deliverFinished(); });
            // Only now: a run waiting for these answers finds them queued when it goes on.
            for (uint64_t ticket : doneTickets) PendingWork::instance().end(ticket);
        }
        lib.multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    while (!transfers.empty()) abandon(transfers.size() - 1);
}

// ---------------------------------------------------------------- delivery

void HttpClient::deliverFinished() {
    std::vector<Finished> arrived;
    {
        std::lock_guard lock(mutex_);
        arrived.swap(finished_);
    }
    MainThreadQueue& queue = MainThreadQueue::instance();
    const uint64_t drain = queue.drains();
    for (Finished& f : arrived)
        held_.push_back(Held{drain + static_cast<uint64_t>(answerDelayFrames_), std::move(f)});
    // Answers that arrived together are handed out in the order they were asked for, whichever
    // transfer happened to end first.
    std::stable_sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) {
        return a.dueDrain != b.dueDrain ? a.dueDrain < b.dueDrain : a.answer.id < b.answer.id;
    });
    std::vector<Finished> done;
    auto firstLater = std::find_if(held_.begin(), held_.end(), [drain](const Held& h) { return h.dueDrain > drain; });
    for (auto h = held_.begin(); h != firstLater; ++h) done.push_back(std::move(h->answer));
    held_.erase(held_.begin(), firstLater);
    // Work posted while the queue drains runs in the next frame's drain: the held answers look
    // again then.
    if (!held_.empty() && recheckDrain_ != drain + 1) {
        recheckDrain_ = drain + 1;
        queue.post([this] { deliverFinished(); });
    }
    for (Finished& f : done) {
        auto found = pending_.find(f.id);
        if (found == pending_.end()) continue;  // cancelled while under way
        RefPtr<HttpRequest> request = std::move(found->second);
        pending_.erase(found);
        if (!f.succeed)
            ENG_LOG("HttpClient: %s failed: %s", request->getUrl().c_str(), f.error.c_str());
        if (OutsideWorld::Listener* listener = OutsideWorld::listener())
            listener->httpAnswered(f.id, OutsideWorld::HttpAnswer{f.succeed, f.responseCode, f.body, f.error});
        RefPtr<HttpResponse> response =
            HttpResponse::create(request.get(), f.succeed, f.responseCode, std::move(f.body), std::move(f.error));
        if (const HttpRequest::Callback& callback = request->getResponseCallback()) callback(this, response.get());
    }
}

}  // namespace eng
