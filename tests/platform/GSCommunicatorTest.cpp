/*
 * Checks how the game reacts to the host's answer about the leaderboard, and which scores it
 * passes on. An answer of 0 schedules one reconnect on the engine's scheduler, so frames must be
 * stepped before it shows in the host's record.
 */
#include "platform/GSCommunicator.h"

#include "app/DeploymentSettings.h"
#include "engine/Director.h"
#include "support/JavaHost.h"

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class GSCommunicatorTest : public test::JavaHost {
protected:
    const std::string board_ = DeploymentSettings::kLeaderboardId;
};

TEST_F(GSCommunicatorTest, ARefusedLeaderboardSignsInOnceATenthOfASecondLaterAndIsNotOpenedAgain) {
    hostCall(kCalls, "setLeaderboardAnswer", "(I)V", {0});
    GSCommunicator::getInstance()->openLeaderboard();
    EXPECT_EQ(takeCalls(), Calls{"openLeaderBoard(" + board_ + ")"});
    EXPECT_TRUE(eng::Director::instance().scheduler().isScheduled(GSCommunicator::getInstance(), "reconnect"));
    // A tenth of a second is six frames at 60 a second; after five, only 0.083 s have passed.
    stepFrames(5);
    EXPECT_EQ(takeCalls(), Calls{});
    stepFrames(1);
    EXPECT_EQ(takeCalls(), Calls{"reconnect()"}) << "on frame 6";
    stepFrames(60);
    EXPECT_EQ(takeCalls(), Calls{}) << "one retry, and the board stays closed";
}

TEST_F(GSCommunicatorTest, AShownLeaderboardSchedulesNothing) {
    // Only 0 counts as a refusal, so even -1 schedules nothing. Ten frames outlast the six a retry
    // would need.
    for (int answer : {1, 2, -1}) {
        hostCall(kCalls, "setLeaderboardAnswer", "(I)V", {answer});
        GSCommunicator::getInstance()->openLeaderboard();
        stepFrames(10);
        EXPECT_EQ(takeCalls(), Calls{"openLeaderBoard(" + board_ + ")"}) << "answer " << answer;
    }
}

TEST_F(GSCommunicatorTest, OnlyTheGamesOneBoardGetsScores) {
    for (int board : {1, -1, 7}) GSCommunicator::getInstance()->submitScore(30, board);
    EXPECT_EQ(takeCalls(), Calls{});
    GSCommunicator::getInstance()->submitScore(30, 0);
    EXPECT_EQ(takeCalls(), Calls{"submitScore(" + board_ + ", 30)"});
}

}  // namespace
