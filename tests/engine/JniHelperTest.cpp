#include "engine/JniHelper.h"

#include "support/JavaHost.h"

#include <string>
#include <thread>
#include <vector>

namespace {

class JniHelperTest : public test::JavaHost {};

TEST_F(JniHelperTest, AThreadTheVmHasNeverSeenIsAttachedForItsCalls) {
    std::vector<bool> found;
    auto work = [&found] {
        eng::JniMethodInfo info;
        bool ok = eng::JniHelper::getStaticMethodInfo(info, kCalls, "record", "(Ljava/lang/String;)V") &&
                  eng::JniHelper::callStaticVoidMethod(info, {std::string("from a native thread")});
        found.push_back(ok);
    };
    // Two threads one after the other: each is attached, and let go again when it ends.
    std::thread(work).join();
    std::thread(work).join();
    EXPECT_EQ(found, (std::vector<bool>{true, true}));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"from a native thread", "from a native thread"}));
}

}  // namespace
