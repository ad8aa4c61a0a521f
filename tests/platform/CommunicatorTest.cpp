#include "platform/Communicator.h"

#include "app/DeploymentSettings.h"
#include "crossmarketing/CMDeviceCommunicator.h"
#include "engine/Director.h"
#include "platform/DeviceCommunicator.h"
#include "platform/GSCommunicator.h"
#include "platform/SupersonicCommunicator.h"
#include "support/JavaHost.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class CommunicatorTest : public test::JavaHost {};

TEST_F(CommunicatorTest, EveryHostCallReachesItsClassAndMethodWithItsArguments) {
    const std::string board = DeploymentSettings::kLeaderboardId;
    struct Row {
        const char* what;
        std::function<void()> call;
        std::string received;
    };
    // goMoreGames and goMarket have no host method of their own: both arrive as goUrlLink with an
    // address from the settings. openLeaderboard arrives as openLeaderBoard, with a capital B.
    // submitScore(42, 0) arrives as the board's id and then 42, so the board number itself never
    // crosses.
    const std::vector<Row> rows = {
        {"link", [] { DeviceCommunicator::goUrlLink("https://video.example.com/zelbrin"); },
         "goUrlLink(https://video.example.com/zelbrin)"},
        {"more games", [] { DeviceCommunicator::goMoreGames(); },
         std::string("goUrlLink(") + DeploymentSettings::kMoreGamesUrl + ")"},
        {"market", [] { DeviceCommunicator::goMarket(); },
         std::string("goUrlLink(") + DeploymentSettings::kMarketUrl + ")"},
        {"back key", [] { DeviceCommunicator::onBackKey(); }, "onBackKey()"},
        {"sign-in", [] { GSCommunicator::reconnect(); }, "reconnect()"},
        {"leaderboard", [] { GSCommunicator::getInstance()->openLeaderboard(); }, "openLeaderBoard(" + board + ")"},
        {"score", [] { GSCommunicator::getInstance()->submitScore(42, 0); }, "submitScore(" + board + ", 42)"},
        {"video", [] { SupersonicCommunicator::getInstance()->playVideoAd({}); }, "playVideoAd()"},
        {"interstitial", [] { SupersonicCommunicator::getInstance()->playInterstitialAd({}); },
         "playInterstitialAd()"},
        {"country", [] { EXPECT_EQ(CMDeviceCommunicator::getCountryCode(), "NO"); }, "getCountryCode()"},
        {"device id", [] { EXPECT_EQ(CMDeviceCommunicator::getDeviceUniqueID(), "host-id"); },
         "getDeviceUniqueID()"},
        {"promoted link", [] { CMDeviceCommunicator::callUrl("https://store.example.com/app/other"); },
         "callUrl(https://store.example.com/app/other)"},
    };
    for (const Row& row : rows) {
        row.call();
        // Comparing the whole list means a call that reaches the host twice, or one that also
        // triggers another, fails here too.
        EXPECT_EQ(takeCalls(), Calls{row.received}) << row.what;
    }
    EXPECT_FALSE(log().contains("JniHelper")) << "every call found its method";
}

// JNI's modified UTF-8 differs from the standard form for two of these: a zero byte becomes C0 80,
// and a character beyond the basic plane becomes two surrogates of three bytes each. Handing
// standard bytes to JNI unconverted would damage such texts.
TEST_F(CommunicatorTest, TextsCrossToJavaAndBackWhole) {
    // Letters outside ASCII, a character beyond the basic plane and a zero byte all survive.
    const std::string url = std::string("https://example.com/\xC3\xBC?q=\xF0\x9F\x9A\x80&z=") + '\0' + "end";
    // The zero byte is appended as a char because a std::string built from a literal stops at the
    // first zero, which would drop "end".
    DeviceCommunicator::goUrlLink(url);
    EXPECT_EQ(takeCalls(), Calls{"goUrlLink(" + url + ")"});
    // The other direction: the host is given an id, and the getter must bring back the same bytes.
    hostCall(kCalls, "setDeviceId", "(Ljava/lang/String;)V", {std::string("\xE6\x97\xA5-\xF0\x9F\x98\x80")});
    EXPECT_EQ(CMDeviceCommunicator::getDeviceUniqueID(), "\xE6\x97\xA5-\xF0\x9F\x98\x80");
}

TEST_F(CommunicatorTest, AMissingClassOrMethodIsNotCalledAndTheNextCallStillWorks) {
    struct Case {
        const char* method;
        const char* signature;
        std::string className;
    };
    const std::string device = DeviceCommunicator::kClassName;
    // Four ways for a lookup to fail: an unknown class, an unknown method name, a known name with
    // the wrong signature, and a signature that doesn't parse.
    for (const Case& c : {Case{"goUrlLink", "(Ljava/lang/String;)V", "com/vornic/zelbrin2/NoSuchCommunicator"},
                          Case{"goUrlLinks", "(Ljava/lang/String;)V", device},
                          Case{"goUrlLink", "(I)V", device}, Case{"goUrlLink", "(", device}}) {
        bool ran = false;
        EXPECT_FALSE(Communicator::callAndroidStaticFunc(c.method, c.signature,
                                                         [&ran](eng::JniMethodInfo&) { ran = true; }, c.className))
            << c.className << "." << c.method << c.signature;
        EXPECT_FALSE(ran);
        // A lookup failure leaves no pending exception behind, so the VM takes the next call.
        DeviceCommunicator::onBackKey();
        EXPECT_EQ(takeCalls(), Calls{"onBackKey()"});
    }
    EXPECT_TRUE(log().contains("host class com/vornic/zelbrin2/NoSuchCommunicator not found"));
    EXPECT_TRUE(log().contains("host method com/vornic/zelbrin2/DeviceCommunicator.goUrlLinks"));
}

// callAndroidStaticFunc only finds the method; the callback makes the call. The single entry in
// the record shows this, since a helper that also called the method would leave two.
TEST_F(CommunicatorTest, AFoundMethodIsHandedToTheCall) {
    bool ran = false;
    EXPECT_TRUE(Communicator::callAndroidStaticFunc(
        "onBackKey", "()V",
        [&ran](eng::JniMethodInfo& method) {
            ran = true;
            EXPECT_NE(method.methodId, nullptr);
            EXPECT_TRUE(eng::JniHelper::callStaticVoidMethod(method));
        },
        DeviceCommunicator::kClassName));
    EXPECT_TRUE(ran);
    EXPECT_EQ(takeCalls(), Calls{"onBackKey()"});
}

TEST_F(CommunicatorTest, WithoutAHostEveryCallDoesNothingAndTheGettersGiveTheUnknownValues) {
    withoutVm();
    bool rewarded = false;
    DeviceCommunicator::goUrlLink("https://example.com/");
    DeviceCommunicator::onBackKey();
    GSCommunicator::reconnect();
    GSCommunicator::getInstance()->submitScore(5, 0);
    GSCommunicator::getInstance()->openLeaderboard();
    SupersonicCommunicator::getInstance()->playVideoAd([&rewarded] { rewarded = true; });
    CMDeviceCommunicator::callUrl("https://example.com/");
    EXPECT_EQ(CMDeviceCommunicator::getCountryCode(), "ZZ");
    EXPECT_EQ(CMDeviceCommunicator::getDeviceUniqueID(), "00000000-0000-0000-0000-000000000000");
    // Two frames give a wrongly paid reward time to run. They are too few for a leaderboard retry,
    // which comes on frame 6, so the scheduler is asked directly below.
    stepFrames(2);
    EXPECT_FALSE(rewarded);
    EXPECT_TRUE(SupersonicCommunicator::getInstance()->hasPendingCallback()) << "the request still waits";
    EXPECT_FALSE(eng::Director::instance().scheduler().isScheduled(GSCommunicator::getInstance(), "reconnect"))
        << "a board nobody answered for was not refused";
    // Nine host calls were made above, and they share one log line.
    EXPECT_EQ(log().count("no Java host"), 1u) << "said once, not for every call";

    withVm();
    // Calls made without a VM are dropped, not kept for later: the record is still empty once the
    // VM is back.
    EXPECT_EQ(takeCalls(), Calls{}) << "nothing reached it meanwhile";
}

TEST_F(CommunicatorTest, AHostThatThrowsIsLoggedAndTheGettersGiveTheUnknownValues) {
    hostCall(kCalls, "setThrowing", "(I)V", {1});
    EXPECT_EQ(CMDeviceCommunicator::getCountryCode(), "ZZ");
    EXPECT_EQ(CMDeviceCommunicator::getDeviceUniqueID(), "00000000-0000-0000-0000-000000000000");
    GSCommunicator::getInstance()->submitScore(5, 0);
    // Unlike the missing host, a throwing one is logged for each call: two getters and one score
    // make three.
    EXPECT_EQ(log().count("the host threw"), 3u);
    hostCall(kCalls, "setThrowing", "(I)V", {0});
    DeviceCommunicator::onBackKey();
    // onBackKey stands alone in the record, so the three calls that threw left no entry, and no
    // pending exception blocked this one.
    EXPECT_EQ(takeCalls(), Calls{"onBackKey()"});
}

}  // namespace
