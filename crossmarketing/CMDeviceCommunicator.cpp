/*
 * Asks the Java host for device facts through static methods of one class and puts the header's
 * fallback values in place of a missing answer. Both getters share one lookup; opening a link does
 * nothing when its host method cannot be looked up.
 */
#include "crossmarketing/CMDeviceCommunicator.h"

#include "engine/JniHelper.h"

#include <optional>

namespace {

// No value means the lookup failed or the call gave none.
std::optional<std::string> askHost(const char* method) {
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, CMDeviceCommunicator::kClassName, method, "()Ljava/lang/String;"))
        return std::nullopt;
    return eng::JniHelper::callStaticStringMethod(info);
}

}  // namespace

std::string CMDeviceCommunicator::getCountryCode() {
    std::optional<std::string> code = askHost("getCountryCode");
    if (!code || code->empty()) return kUnknownCountry;
    return *code;
}

std::string CMDeviceCommunicator::getDeviceUniqueID() {
    std::optional<std::string> id = askHost("getDeviceUniqueID");
    if (!id) return kUnknownDevice;
    return *id;
}

void CMDeviceCommunicator::callUrl(const std::string& url) {
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, kClassName, "callUrl", "(Ljava/lang/String;)V")) return;
    eng::JniHelper::callStaticVoidMethod(info, {url});
}
