#include "platform/DeviceCommunicator.h"

#include "platform/Communicator.h"
#include "platform/PlatformSettings.h"

void DeviceCommunicator::goUrlLink(const std::string& url) {
    Communicator::callAndroidStaticFunc(
        "goUrlLink", "(Ljava/lang/String;)V",
        [&url](eng::JniMethodInfo& method) { eng::JniHelper::callStaticVoidMethod(method, {url}); }, kClassName);
}

void DeviceCommunicator::goMoreGames() { goUrlLink(PlatformSettings::kMoreGamesUrl); }

void DeviceCommunicator::goMarket() { goUrlLink(PlatformSettings::kMarketUrl); }

void DeviceCommunicator::onBackKey() {
    Communicator::callAndroidStaticFunc(
        "onBackKey", "()V", [](eng::JniMethodInfo& method) { eng::JniHelper::callStaticVoidMethod(method); },
        kClassName);
}
