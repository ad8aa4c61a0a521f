#include "platform/SupersonicCommunicator.h"

#include "engine/MainThreadQueue.h"
#include "platform/Communicator.h"

SupersonicCommunicator* SupersonicCommunicator::getInstance() {
    // Lives until the process ends: the host may report long after the screen that asked is gone.
    static auto* communicator = new SupersonicCommunicator();
    return communicator;
}

void SupersonicCommunicator::playVideoAd(Callback callback) { request(std::move(callback), "playVideoAd"); }

void SupersonicCommunicator::playInterstitialAd(Callback callback) {
    request(std::move(callback), "playInterstitialAd");
}

void SupersonicCommunicator::request(Callback callback, const char* method) {
    {
        // Stored before the host is asked, so a report that comes back at once finds it.
        std::lock_guard lock(mutex_);
        pending_ = std::move(callback);
    }
    Communicator::callAndroidStaticFunc(
        method, "()V", [](eng::JniMethodInfo& info) { eng::JniHelper::callStaticVoidMethod(info); }, kClassName);
}

void SupersonicCommunicator::reportShown() {
    Callback earned;
    {
        // Taken out whole: a second report finds the slot empty, and a request made meanwhile
        // on the main thread either comes before (and is what runs) or after (and waits).
        std::lock_guard lock(mutex_);
        earned = std::move(pending_);
        pending_ = nullptr;
    }
    // The work builds actions and nodes, which belong to the main thread.
    if (earned) eng::MainThreadQueue::instance().post(std::move(earned));
}

bool SupersonicCommunicator::hasPendingCallback() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(pending_);
}

// The host's reports.
ENG_JNI_EXPORT void Java_com_vornic_zelbrin2_SupersonicCommunicator_successVideo(eng::JniEnvHandle, eng::JniObjectHandle) {
    SupersonicCommunicator::getInstance()->reportShown();
}

ENG_JNI_EXPORT void Java_com_vornic_zelbrin2_SupersonicCommunicator_successInterstitial(eng::JniEnvHandle,
                                                                                       eng::JniObjectHandle) {
    SupersonicCommunicator::getInstance()->reportShown();
}
