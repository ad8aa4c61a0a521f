#include "crossmarketing/CrossMarketing.h"

#include "engine/FileUtils.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"

#include <cstdint>
#include <vector>

CrossMarketing* CrossMarketing::getInstance() {
    // Lives until the process ends: promotion answers may arrive while scenes are torn down.
    static auto* client = new CrossMarketing();
    return client;
}

void CrossMarketing::initialize(const std::string&, const std::string&, const std::string&, const std::string&) {}

void CrossMarketing::saveReferrer(const std::string& referrer) {
    // The writable directory is the main thread's to know; the host may call from any thread.
    eng::MainThreadQueue::instance().post([referrer] {
        std::string path = eng::FileUtils::instance().getWritablePath() + kReferrerFile;
        std::vector<uint8_t> bytes(referrer.begin(), referrer.end());
        if (!eng::FileUtils::instance().writeDataToFile(bytes, path))
            ENG_LOG("CrossMarketing: the install referrer could not be kept in %s", path.c_str());
    });
}

// The host's install referrer.
ENG_JNI_EXPORT void Java_com_vornic_crossmarketing_CrossMarketing_saveReferrerData(eng::JniEnvHandle env,
                                                                                    eng::JniObjectHandle,
                                                                                    eng::JniObjectHandle referrer) {
    if (!referrer) {
        ENG_LOG("CrossMarketing: the host handed over no install referrer");
        return;
    }
    CrossMarketing::saveReferrer(eng::JniHelper::jstringToString(env, referrer));
}
