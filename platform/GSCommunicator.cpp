/*
 * Passes sign-in, leaderboard and score requests to static Java methods. Only openLeaderboard
 * looks at an answer: 0 from the host schedules one delayed reconnect. The board is not reopened
 * afterwards.
 */
#include "platform/GSCommunicator.h"

#include "app/DeploymentSettings.h"
#include "engine/Director.h"
#include "platform/Communicator.h"

#include <optional>

GSCommunicator* GSCommunicator::getInstance() {
    // Lives until the process ends: the scheduler may hold it as the target of a retry.
    static auto* communicator = new GSCommunicator();
    return communicator;
}

void GSCommunicator::reconnect() {
    Communicator::callAndroidStaticFunc(
        "reconnect", "()V", [](eng::JniMethodInfo& method) { eng::JniHelper::callStaticVoidMethod(method); },
        kClassName);
}

void GSCommunicator::openLeaderboard() {
    // Stays empty when the lookup fails and the lambda never runs, which keeps "no host" apart
    // from the host's own 0.
    std::optional<int> shown;
    Communicator::callAndroidStaticFunc(
        "openLeaderBoard", "(Ljava/lang/String;)I",
        [&shown](eng::JniMethodInfo& method) {
            shown = eng::JniHelper::callStaticIntMethod(method, {std::string(DeploymentSettings::kLeaderboardId)});
        },
        kClassName);
    // An empty optional compares unequal to 0, so a missing host also leaves here and schedules no
    // sign-in.
    if (shown != 0) return;
    eng::Director::instance().scheduler().scheduleOnce([](float) { GSCommunicator::reconnect(); }, this,
                                                       kReconnectKey, kReconnectDelay);
}

void GSCommunicator::submitScore(int score, int board) {
    if (board != 0) return;
    Communicator::callAndroidStaticFunc(
        "submitScore", "(Ljava/lang/String;I)V",
        [score](eng::JniMethodInfo& method) {
            eng::JniHelper::callStaticVoidMethod(method, {std::string(DeploymentSettings::kLeaderboardId), score});
        },
        kClassName);
}
