/*
 * Sends links and the back key to static void Java methods through Communicator, dropping its
 * result, so callers never learn that a host was absent.
 */
#include "platform/DeviceCommunicator.h"

#include "app/DeploymentSettings.h"
#include "platform/Communicator.h"

void DeviceCommunicator::goUrlLink(const std::string& url) {
    // Capturing `url` by reference is enough, because the lambda runs before this call returns.
    Communicator::callAndroidStaticFunc(
        "goUrlLink", "(Ljava/lang/String;)V",
        [&url](eng::JniMethodInfo& method) { eng::JniHelper::callStaticVoidMethod(method, {url}); }, kClassName);
}

void DeviceCommunicator::goMoreGames() { goUrlLink(DeploymentSettings::kMoreGamesUrl); }

void DeviceCommunicator::goMarket() { goUrlLink(DeploymentSettings::kMarketUrl); }

void DeviceCommunicator::onBackKey() {
    Communicator::callAndroidStaticFunc(
        "onBackKey", "()V", [](eng::JniMethodInfo& method) { eng::JniHelper::callStaticVoidMethod(method); },
        kClassName);
}
