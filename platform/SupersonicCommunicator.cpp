#include "platform/SupersonicCommunicator.h"

#include "engine/MainThreadQueue.h"
#include "engine/OutsideWorld.h"
#include "engine/PendingWork.h"
#include "platform/Communicator.h"

#include <string>
#include <utility>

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
    eng::PendingWork& work = eng::PendingWork::instance();
    // The ad plays outside the game; its report is awaited like an answer from the network,
    // unless a replay hands the report over from its recording.
    eng::PendingWork::Ticket awaited =
        eng::OutsideWorld::standIn() ? 0 : work.begin(std::string("the host's report of ") + method);
    eng::PendingWork::Ticket replaced = 0;
    {
        // Stored before the host is asked, so a report that comes back at once finds it.
        std::lock_guard lock(mutex_);
        pending_ = std::move(callback);
        replaced = std::exchange(awaited_, awaited);
    }
    work.end(replaced);  // an ad never reported is waited for no longer
    bool asked = false;
    Communicator::callAndroidStaticFunc(
        method, "()V", [&asked](eng::JniMethodInfo& info) { asked = eng::JniHelper::callStaticVoidMethod(info); },
        kClassName);
    if (!asked) work.end(awaited);
}

void SupersonicCommunicator::reportShown(const char* report) {
    Callback earned;
    eng::PendingWork::Ticket awaited = 0;
    {
        // Taken out whole: a second report finds the slot empty, and a request made meanwhile
        // on the main thread either comes before (and is what runs) or after (and waits).
        std::lock_guard lock(mutex_);
        earned = std::move(pending_);
        pending_ = nullptr;
        awaited = std::exchange(awaited_, 0);
    }
    // The work builds actions and nodes, which belong to the main thread.
    // A recording notes the report in the frame the reward is handed to the game.
    if (earned)
        eng::MainThreadQueue::instance().post([report, earned = std::move(earned)] {
            eng::OutsideWorld::reported(report);
            earned();
        });
    eng::PendingWork::instance().end(awaited);
}

bool SupersonicCommunicator::hasPendingCallback() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(pending_);
}

// The host's reports.
ENG_JNI_EXPORT void Java_com_vornic_zelbrin2_SupersonicCommunicator_successVideo(eng::JniEnvHandle,
                                                                                 eng::JniObjectHandle) {
    SupersonicCommunicator::getInstance()->reportShown(SupersonicCommunicator::kVideoReport);
}

ENG_JNI_EXPORT void Java_com_vornic_zelbrin2_SupersonicCommunicator_successInterstitial(eng::JniEnvHandle,
                                                                                       eng::JniObjectHandle) {
    SupersonicCommunicator::getInstance()->reportShown(SupersonicCommunicator::kInterstitialReport);
}
