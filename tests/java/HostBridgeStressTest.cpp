#include "battle/GameScene.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/FileUtils.h"
#include "platform/SupersonicCommunicator.h"
#include "save/SaveDatabase.h"
#include "support/Battles.h"
#include "support/JavaHost.h"

#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The host's threads calling the game's exported functions all at once while a battle plays on
// the main thread. The ThreadSanitizer build (`./run tsan`) runs these tests to find races; in
// every build they check what the game makes of the storm.
class HostBridgeStressTest : public test::JavaHost {
protected:
    static constexpr const char* kStorm = "com/vornic/testhost/Storm";
    static constexpr int kThreads = 8;
    static constexpr int kCallsPerThread = 2500;  // a quarter each: video, interstitial, referrer, no referrer

    void SetUp() override {
        test::JavaHost::SetUp();
        ASSERT_TRUE(SaveDatabase::createDefaults());
        test::enterBattle();
    }

    static int stormInt(const char* method) {
        eng::JniMethodInfo info;
        if (!eng::JniHelper::getStaticMethodInfo(info, kStorm, method, "()I")) return -2;
        return eng::JniHelper::callStaticIntMethod(info).value_or(-2);
    }
};

TEST_F(HostBridgeStressTest, ReportsFromManyJavaThreadsPayEachRewardAtMostOnceOnTheMainThreadWhileABattleRuns) {
    SupersonicCommunicator& ads = *SupersonicCommunicator::getInstance();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<int> runsOf;  // per request: how often its reward ran
    bool offMain = false;
    auto request = [&] {
        std::size_t index = runsOf.size();
        runsOf.push_back(0);
        auto reward = [&, index] {
            ++runsOf[index];
            offMain = offMain || std::this_thread::get_id() != main;
        };
        if (index % 2) ads.playInterstitialAd(reward);
        else ads.playVideoAd(reward);
    };

    request();  // one reward waits before the first report can come
    hostCall(kStorm, "start", "(II)V", {kThreads, kCallsPerThread});
    int64_t firstFrame = frame();
    // The battle goes on, a new ad is asked for every frame, and the reports land wherever they
    // land between them.
    while (stormInt("running") == 1) {
        stepFrames(1);
        request();
    }
    int made = stormInt("join");
    stepFrames(2);

    EXPECT_EQ(made, kThreads * kCallsPerThread) << "every call returned to the host";
    EXPECT_GT(frame() - firstFrame, 0);
    int paid = 0;
    for (std::size_t i = 0; i < runsOf.size(); ++i) {
        EXPECT_LE(runsOf[i], 1) << "request " << i;
        paid += runsOf[i];
    }
    EXPECT_GE(paid, 1) << "the waiting reward was paid";
    EXPECT_LE(paid, static_cast<int>(runsOf.size()));
    EXPECT_FALSE(offMain) << "rewards run on the main thread only";

    // The referrer is kept whole: the last one handed over, never a mix of two.
    std::string kept = CrossMarketing::dataLoad(CrossMarketing::kReferrerFile);
    EXPECT_TRUE(std::regex_match(kept, std::regex("storm-[0-9]+-[0-9]+"))) << kept;
    EXPECT_EQ(log().count("the host handed over no install referrer"),
              static_cast<std::size_t>(kThreads * kCallsPerThread / 4));

    std::size_t adCalls = 0;
    for (const std::string& call : takeCalls())
        if (call == "playVideoAd()" || call == "playInterstitialAd()") ++adCalls;
    EXPECT_EQ(adCalls, runsOf.size()) << "each request reached the host once";
}

}  // namespace
