/*
 * Puts a Java VM behind the JNI bridge for each test, and lets the test call static host methods
 * and read what they recorded. SetUp connects the VM first, because the reset of the Java record
 * already goes through the bridge, and then clears what earlier tests left on the native side.
 */
#include "support/JavaHost.h"

#include "engine/MainThreadQueue.h"
#include "platform/SupersonicCommunicator.h"

#include <sstream>

namespace test {

namespace {

// The VM cannot be started twice in a process, so it outlives every test.
void* startedVm() {
    // The initializer runs once, on the first call. A null result is kept too, so each later SetUp
    // stops at its assertion instead of starting the VM again.
    static void* vm = [] {
        eng::JniHelper::startEmbeddedJavaHost(ZELBRIN_TEST_HOST_CLASSPATH, {"-Xcheck:jni"});
        return eng::JniHelper::getJavaVM();
    }();
    return vm;
}

}  // namespace

void JavaHost::SetUp() {
    TestWorld::SetUp();
    void* vm = startedVm();
    ASSERT_NE(vm, nullptr) << "the test VM did not start; class path " << ZELBRIN_TEST_HOST_CLASSPATH;
    eng::JniHelper::setJavaVM(vm);
    hostCall(kCalls, "reset", "()V");
    // An ad reward left over from an earlier test must not run in this one.
    SupersonicCommunicator::getInstance()->reportShown();
    // Comes after reportShown, so anything that call may have queued is dropped as well.
    eng::MainThreadQueue::instance().clear();
    log().clear();
}

void JavaHost::TearDown() {
    // The test may have ended after withoutVm, so the bridge gets its VM back before the cleanup
    // below.
    eng::JniHelper::setJavaVM(startedVm());
    SupersonicCommunicator::getInstance()->reportShown();
    TestWorld::TearDown();
}

void JavaHost::withVm() { eng::JniHelper::setJavaVM(startedVm()); }

std::vector<std::string> JavaHost::takeCalls() {
    std::vector<std::string> calls;
    // One line is one call, and an empty record gives an empty list.
    std::istringstream lines(hostString(kCalls, "take", "()Ljava/lang/String;"));
    for (std::string line; std::getline(lines, line);) calls.push_back(line);
    return calls;
}

void JavaHost::hostCall(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<eng::JniArg>& args) {
    eng::JniMethodInfo info;
    ASSERT_TRUE(eng::JniHelper::getStaticMethodInfo(info, className, method, signature)) << className << "." << method;
    ASSERT_TRUE(eng::JniHelper::callStaticVoidMethod(info, args)) << className << "." << method;
}

std::string JavaHost::hostString(const std::string& className, const std::string& method,
                                 const std::string& signature, const std::vector<eng::JniArg>& args) {
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, className, method, signature)) {
        // ASSERT macros need a void function, so the failure is recorded and an empty string
        // returned.
        ADD_FAILURE() << "no host method " << className << "." << method;
        return {};
    }
    return eng::JniHelper::callStaticStringMethod(info, args).value_or("(nothing)");
}

}  // namespace test
