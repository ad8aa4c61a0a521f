/*
 * Looks up a static Java method and lends it to the caller's code; true means it was found, not
 * that the call succeeded.
 */
#include "platform/Communicator.h"

bool Communicator::callAndroidStaticFunc(const std::string& method, const std::string& signature, const Call& call,
                                         const std::string& className) {
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, className, method, signature)) return false;
    if (call) call(info);
    info.reset();
    return true;
}
