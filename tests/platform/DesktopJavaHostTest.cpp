/*
 * Checks where the desktop build finds its Java classes and that a process starts just one Java
 * VM, which a second start must leave untouched.
 */
#include "platform/DesktopJavaHost.h"

#include "support/JavaHost.h"

#include <cstdlib>

namespace {

class DesktopJavaHostTest : public test::JavaHost {};

TEST_F(DesktopJavaHostTest, TheHostsClassesAreTheBuiltJarUnlessTheEnvironmentNamesOthers) {
    EXPECT_TRUE(DesktopJavaHost::classPath().ends_with("/zelbrin-host.jar")) << DesktopJavaHost::classPath();
    setenv("ZELBRIN_HOST_CLASSPATH", "/opt/zelbrin/host.jar", 1);
    EXPECT_EQ(DesktopJavaHost::classPath(), "/opt/zelbrin/host.jar");
    // The environment belongs to the whole process, so the override is removed before later tests
    // read the path.
    unsetenv("ZELBRIN_HOST_CLASSPATH");
}

TEST_F(DesktopJavaHostTest, ASecondHostIsRefusedAndTheRunningOneKept) {
    void* running = eng::JniHelper::getJavaVM();
    // The bridge still holds the VM here, which gives the first of two different refusals.
    EXPECT_FALSE(DesktopJavaHost::start(dataDir()));
    EXPECT_EQ(eng::JniHelper::getJavaVM(), running);
    EXPECT_TRUE(log().contains("already running"));
    // Also when the bridge had let go of it: the process has its VM.
    withoutVm();
    EXPECT_FALSE(DesktopJavaHost::start(dataDir()));
    EXPECT_TRUE(log().contains("already has a Java VM"));
}

}  // namespace
