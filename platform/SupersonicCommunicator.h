#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

// Rewarded videos and interstitials, played by the host's ad network. The game hands over what
// to do once an ad has been watched; the host's report, on whatever thread it comes, has that
// done on the main thread at the start of the next frame, once. One slot serves both kinds: a
// new request replaces work whose ad was never reported (closed early, say).
class SupersonicCommunicator {
public:
    static constexpr const char* kClassName = "com/vornic/zelbrin2/SupersonicCommunicator";
    using Callback = std::function<void()>;
    static constexpr const char* kVideoReport = "successVideo";
    static constexpr const char* kInterstitialReport = "successInterstitial";

    static SupersonicCommunicator* getInstance();

    // requests, main thread
    void playVideoAd(Callback callback);
    void playInterstitialAd(Callback callback);

    // the host's report that the ad was shown, by the name of the native function it came
    // through; any thread
    void reportShown(const char* report = kVideoReport);
    bool hasPendingCallback() const;

private:
    SupersonicCommunicator() = default;
    void request(Callback callback, const char* method);

    mutable std::mutex mutex_;  // the slot is filled on the main thread and emptied on the host's
    Callback pending_;          // what a watched ad earns; empty when nothing waits
    uint64_t awaited_ = 0;      // the pending-work ticket of the report the host owes; 0: none
};
