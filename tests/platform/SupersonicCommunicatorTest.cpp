/*
 * Checks that the reward for watching an ad is paid once, on the main thread, whichever thread the
 * host reports from. A request stores its callback in the communicator's single slot and then asks
 * the host to play. A report empties the slot and hands the callback over to the main thread,
 * where the next frame runs it. Tests must therefore step a frame after a report before they look
 * for the reward.
 */
#include "platform/SupersonicCommunicator.h"

#include "support/JavaHost.h"

#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
constexpr const char* kAds = SupersonicCommunicator::kClassName;

class SupersonicCommunicatorTest : public test::JavaHost {
protected:
    SupersonicCommunicator& ads() { return *SupersonicCommunicator::getInstance(); }

    // a reward that notes where and when it ran
    SupersonicCommunicator::Callback reward(const char* name) {
        // The callback writes the fixture's fields without a lock, which relies on it running on
        // the main thread. It keeps the name as a bare pointer, so callers pass literals.
        return [this, name] {
            runs_.push_back(name);
            // Once false, this stays false, so one run on a wrong thread is not hidden by later
            // good ones.
            ranOnMain_ = ranOnMain_ && std::this_thread::get_id() == main_;
            ranInFrame_ = frame() + 1;
        };
    }

    std::vector<std::string> runs_;
    bool ranOnMain_ = true;
    int64_t ranInFrame_ = -1;
    std::thread::id main_ = std::this_thread::get_id();
};

TEST_F(SupersonicCommunicatorTest, AReportFromAJavaThreadRunsTheRewardOnceOnTheMainThreadInTheNextFrame) {
    struct Case {
        const char* request;
        const char* report;
    };
    // One slot for both kinds: either report pays what is waiting.
    for (Case c : {Case{"video", "reportVideoFromJavaThread"}, Case{"video", "reportInterstitialFromJavaThread"},
                   Case{"interstitial", "reportInterstitialFromJavaThread"},
                   Case{"interstitial", "reportVideoFromJavaThread"}}) {
        runs_.clear();
        if (std::string(c.request) == "video") ads().playVideoAd(reward("reward"));
        else ads().playInterstitialAd(reward("reward"));
        EXPECT_TRUE(ads().hasPendingCallback());
        stepFrames(1);
        EXPECT_TRUE(runs_.empty()) << "nothing runs before the host reports";

        hostCall(kAds, c.report, "()V");  // returns once the Java thread has reported
        EXPECT_TRUE(runs_.empty()) << "not on the host's thread";
        EXPECT_FALSE(ads().hasPendingCallback()) << "taken out when the report came";
        // The frame counter has not yet advanced while callbacks run: with 10 before the step, the
        // reward sees 10 and notes 11, the same number as here.
        int64_t expected = frame() + 1;
        stepFrames(1);
        EXPECT_EQ(runs_, Calls{"reward"}) << c.request << " / " << c.report;
        EXPECT_EQ(ranInFrame_, expected);
        EXPECT_TRUE(ranOnMain_);

        hostCall(kAds, c.report, "()V");
        stepFrames(2);
        EXPECT_EQ(runs_, Calls{"reward"}) << "a second report finds the slot empty";
    }
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(takeCalls(), (Calls{"playVideoAd()", "playVideoAd()", "playInterstitialAd()", "playInterstitialAd()"}));
}

TEST_F(SupersonicCommunicatorTest, ANewRequestReplacesARewardThatWasNeverReported) {
    ads().playVideoAd(reward("closed early"));
    ads().playInterstitialAd(reward("interstitial"));
    hostCall(kAds, "reportInterstitialFromJavaThread", "()V");
    stepFrames(3);
    // The first reward is dropped, not queued: a single slot holds the latest request.
    EXPECT_EQ(runs_, Calls{"interstitial"});
}

TEST_F(SupersonicCommunicatorTest, AHostThatReportsBeforeItReturnsStillPays) {
    // The reward is stored before the host is asked, so even an at-once report finds it.
    hostCall(kCalls, "setReportDuringPlay", "(I)V", {1});
    ads().playVideoAd(reward("video"));
    // Even a report made inside the play call waits for a frame, so a reward never runs within the
    // request itself.
    EXPECT_TRUE(runs_.empty());
    stepFrames(1);
    EXPECT_EQ(runs_, Calls{"video"});
    EXPECT_TRUE(ranOnMain_);
}

// Calling an empty std::function throws, so an empty callback must not count as pending. The ad is
// still requested from the host.
TEST_F(SupersonicCommunicatorTest, AnEmptyRewardIsNothingToRun) {
    ads().playVideoAd({});
    EXPECT_FALSE(ads().hasPendingCallback());
    hostCall(kAds, "reportVideoFromJavaThread", "()V");
    stepFrames(1);
    EXPECT_EQ(takeCalls(), Calls{"playVideoAd()"});
}

TEST_F(SupersonicCommunicatorTest, ReportsRacingRequestsPayEachRewardAtMostOnce) {
    // Java threads report while the main thread keeps asking; no reward may run twice, none
    // may run off the main thread, and the slot must never be torn.
    int paid = 0;
    constexpr int kRequests = 200;
    std::thread reporter([] {
        for (int i = 0; i < kRequests; ++i) SupersonicCommunicator::getInstance()->reportShown();
    });
    // Plain ints are enough, since the rewards that change them run on the main thread.
    std::vector<int> runsOf(kRequests, 0);
    for (int i = 0; i < kRequests; ++i) {
        ads().playInterstitialAd([&, i] {
            ++runsOf[static_cast<std::size_t>(i)];
            ++paid;
            ranOnMain_ = ranOnMain_ && std::this_thread::get_id() == main_;
        });
        // A frame on every 16th request lets several reports land between frames.
        if (i % 16 == 0) stepFrames(1);
    }
    // Joining first means no report can arrive after the last frame, which then runs whatever was
    // handed over.
    reporter.join();
    stepFrames(1);
    // At most once, not exactly once: a request replaced before a report came is never paid, and
    // how many are lost depends on timing.
    for (int runs : runsOf) EXPECT_LE(runs, 1);
    EXPECT_LE(paid, kRequests);
    EXPECT_TRUE(ranOnMain_);
}

}  // namespace
