#pragma once

#include "engine/JniHelper.h"
#include "support/TestWorld.h"

#include <string>
#include <vector>

namespace test {

// The test world with a real Java VM behind the host bridge: one VM for the whole test process,
// started the first time a test needs it, with the stand-in host classes of tests/java ahead of
// the desktop host's own jar on its class path. The stand-ins record each call they receive as
// one line ("submitScore(LB…, 42)") and answer as the test scripts them; the game library is
// loaded into the VM as a host loads it, so the stand-ins' native methods are the game's
// exported functions.
class JavaHost : public TestWorld {
protected:
    static constexpr const char* kCalls = "com/vornic/testhost/Calls";

    void SetUp() override;
    void TearDown() override;

    // the stand-ins' record since the last take, in order
    static std::vector<std::string> takeCalls();

    // a static method of a host class, as the test's own hand on the host
    static void hostCall(const std::string& className, const std::string& method, const std::string& signature,
                         const std::vector<eng::JniArg>& args = {});
    static std::string hostString(const std::string& className, const std::string& method,
                                  const std::string& signature, const std::vector<eng::JniArg>& args = {});

    // the bridge with no VM at all, as in a desktop run without a host, and back
    static void withoutVm() { eng::JniHelper::setJavaVM(nullptr); }
    static void withVm();
};

}  // namespace test
