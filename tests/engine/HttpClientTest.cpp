#include "engine/HttpClient.h"

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/PendingWork.h"
#include "support/EngineFixture.h"
#include "support/PromoWorld.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Answer {
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string tag;
    std::string error;
    int64_t frame = 0;  // the frame the callback ran in, counted from 1
};

class HttpClientTest : public test::PromoWorld {
protected:
    // Sends a GET and keeps what comes back.
    void get(const std::string& url, std::optional<Answer>& answer, const std::string& tag = "t") {
        eng::HttpRequest* request = eng::HttpRequest::create();
        request->setUrl(url);
        request->setTag(tag);
        request->setResponseCallback([this, &answer](eng::HttpClient*, eng::HttpResponse* response) {
            const auto& data = response->getResponseData();
            answer = Answer{response->isSucceed(), response->getResponseCode(), std::string(data.begin(), data.end()),
                            response->getHttpRequest()->getTag(), response->getErrorBuffer(), frame() + 1};
        });
        eng::HttpClient::instance().send(request);
    }
};

TEST_F(HttpClientTest, AnAnswerArrivesOnTheMainThreadInALaterFrameWithItsTag) {
    startServer("default");
    std::optional<Answer> answer;
    get(base() + "/v3/l/30719/u-7/a", answer, "access");
    EXPECT_FALSE(answer) << "never inside send";
    EXPECT_EQ(eng::HttpClient::instance().pendingCount(), 1u);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->succeed) << answer->error;
    EXPECT_EQ(answer->code, 200);
    EXPECT_EQ(answer->tag, "access");
    EXPECT_NE(answer->body.find("\"badgePool\""), std::string::npos);
    EXPECT_GE(answer->frame, 1);
    EXPECT_EQ(requests(), std::vector<std::string>{"/v3/l/30719/u-7/a"});
}

// A run that waits for the outside before each frame gets every answer in the frame after its
// request, or as many frames later as the delay says; the order of the requests holds.
TEST_F(HttpClientTest, AWaitedAnswerComesInTheNextFrameOrAsManyLaterAsTheDelaySays) {
    startServer("default");
    for (int delay : {0, 3}) {
        SCOPED_TRACE(delay);
        eng::HttpClient::instance().setAnswerDelayFrames(delay);
        std::optional<Answer> first, second;
        const int64_t next = frame() + 1;  // sent between frames: the first after them answers
        get(base() + "/img/200x200/3366cc/big.png", first, "first");
        get(base() + "/v3/l/30719/u-7/a", second, "second");
        for (int i = 0; i < 6; ++i) {
            eng::PendingWork::instance().waitUntilSettled();
            stepFrames(1);
        }
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(first->succeed && second->succeed);
        EXPECT_EQ(first->frame, next + delay);
        EXPECT_EQ(second->frame, next + delay);
    }
}

// When the wait gives a request up, it fails as a time-out would, in the next frame, and the
// transfer's late answer never reaches the game.
TEST_F(HttpClientTest, ARequestTheWaitGivesUpFailsInTheNextFrame) {
    startServer("hang");
    std::optional<Answer> answer;
    get(base() + "/v3/l/30719/u-7/a", answer);
    EXPECT_EQ(eng::PendingWork::instance().waitUntilSettled(std::chrono::milliseconds(300)), 1u);
    stepFrames(1);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->succeed);
    EXPECT_NE(answer->error.find("no answer in time"), std::string::npos) << answer->error;
    EXPECT_EQ(eng::HttpClient::instance().pendingCount(), 0u);
    stepFrames(5);
    EXPECT_EQ(eng::PendingWork::instance().count(), 0u);
}

TEST_F(HttpClientTest, WhatIsNotACompleteTwoHundredAnswerIsAFailure) {
    struct Case {
        const char* scenario;
        long code;
        const char* why;  // a piece of the error text
    };
    const Case cases[] = {
        {"status-500", 500, "status 500"},
        {"truncated", 200, ""},
        {"flood", 200, "larger than"},
        {"flood-declared", 200, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        startServer(c.scenario);
        std::optional<Answer> answer;
        get(base() + "/v3/l/30719/u-7/a", answer);
        ASSERT_TRUE(settle(20.0));
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->succeed);
        EXPECT_EQ(answer->code, c.code);
        EXPECT_NE(answer->error.find(c.why), std::string::npos) << answer->error;
        EXPECT_LE(answer->body.size(), eng::HttpClient::kMaxBodyBytes);
    }
}

TEST_F(HttpClientTest, ARefusedConnectionAndAForeignSchemeFailWithoutStoppingFrames) {
    startServer("default");
    std::optional<Answer> refused, file, missing;
    get(kNowhere + std::string("/v3/l/30719/u-7/a"), refused);
    get("file:///etc/hostname", file);
    get(base() + "/no/such/path", missing);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(refused && file && missing);
    EXPECT_FALSE(refused->succeed);
    EXPECT_EQ(refused->code, 0);
    EXPECT_FALSE(file->succeed);
    EXPECT_TRUE(file->body.empty()) << "nothing but the web is read";
    EXPECT_FALSE(missing->succeed);
    EXPECT_EQ(missing->code, 404);
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOutWhileFramesGoOn) {
    startServer("hang");
    eng::HttpClient::instance().setTimeouts(500, 800);
    std::optional<Answer> answer;
    get(base() + "/v3/l/30719/u-7/a", answer);
    int64_t before = frame();
    ASSERT_TRUE(settle(10.0));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->succeed);
    EXPECT_GT(frame() - before, 10) << "the game kept running while it waited";
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
    startServer("default");
    std::optional<Answer> answer;
    get(base() + "/v3/l/30719/u-7/a", answer);
    eng::HttpClient::instance().cancelAll();
    EXPECT_EQ(eng::HttpClient::instance().pendingCount(), 0u);
    for (int i = 0; i < 200 && requests().empty(); ++i) {
        stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stepFrames(30);
    EXPECT_FALSE(answer);

    // and the client goes on serving new requests
    std::optional<Answer> later;
    get(base() + "/v3/l/30719/u-7/a", later);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(later && later->succeed);
}

TEST_F(HttpClientTest, ACallbackKeepsWhatItHoldsUntilItHasRun) {
    startServer("default");
    // The answer is held back a few frames: a quick server must not answer, and the callback run
    // and let go, within the frame that drains the pool.
    eng::HttpClient::instance().setAnswerDelayFrames(3);
    int aliveBefore = test::CountedNode::alive;
    bool ran = false;
    {
        eng::RefPtr<test::CountedNode> owner = test::CountedNode::create();
        eng::HttpRequest* request = eng::HttpRequest::create();
        request->setUrl(base() + "/v3/l/30719/u-7/a");
        request->setResponseCallback([owner, &ran](eng::HttpClient*, eng::HttpResponse*) {
            ran = owner->refCount() > 0;
        });
        eng::HttpClient::instance().send(request);
    }
    stepFrames(1);  // the pool lets go of the node and the request: only the client holds them now
    EXPECT_EQ(test::CountedNode::alive, aliveBefore + 1);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(ran);
    stepFrames(1);
    EXPECT_EQ(test::CountedNode::alive, aliveBefore) << "let go once the answer is handled";
}

TEST_F(HttpClientTest, WithTheNetworkOffNothingIsSentOrAnswered) {
    startServer("default");
    eng::HttpClient::instance().setNetworkEnabled(false);
    std::optional<Answer> answer;
    get(base() + "/v3/l/30719/u-7/a", answer);
    EXPECT_EQ(eng::HttpClient::instance().pendingCount(), 0u);
    EXPECT_TRUE(log().contains("the network is off"));
    stepFrames(30);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(requests().empty());
}

}  // namespace
