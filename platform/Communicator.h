#pragma once

#include "engine/JniHelper.h"

#include <functional>
#include <string>

// The one road from the game to the host's Java classes: a static method found by class, name
// and signature, then called by the caller's own code with the method in hand. The host's
// classes live in one package; every bridge names its class inside it.
class Communicator {
public:
    static constexpr const char* kPackage = "com/vornic/zelbrin2";
    using Call = std::function<void(eng::JniMethodInfo& method)>;

    // Looks the method up and, when it is there, runs `call` with it and lets the class go
    // afterwards; false (and `call` not run) when the host lacks the class or the method or
    // there is no host at all. Main thread.
    static bool callAndroidStaticFunc(const std::string& method, const std::string& signature, const Call& call,
                                      const std::string& className);
};
