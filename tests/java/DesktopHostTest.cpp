/*
 * Checks, through JNI calls to a Java probe class, which links the desktop host opens and how it
 * keeps its installation id. The program that opens links is named by a property, which the
 * fixture points at a path with no program behind it. A test that expects or rules out a launch
 * puts a recording script there instead and looks for the file the script leaves in the data
 * directory.
 */
#include "engine/FileUtils.h"
#include "support/JavaHost.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// The desktop host's own pieces (the link opener and the installation id), run in the test VM
// behind the stand-ins.
class DesktopHostTest : public test::JavaHost {
protected:
    static constexpr const char* kProbe = "com/vornic/zelbrin2/desktop/HostProbe";

    // The base class goes first, because the lines after it use its data directory and call into
    // the VM.
    void SetUp() override {
        test::JavaHost::SetUp();
        setProperty("zelbrin.dataDir", dataDir() + "/host");
        setProperty("zelbrin.opener", "/no/such/opener");
    }
    // These calls still need the VM, so they come before the base class's TearDown.
    void TearDown() override {
        hostCall(kProbe, "restart", "()V");
        setProperty("zelbrin.opener", "/no/such/opener");
        test::JavaHost::TearDown();
    }

    static void setProperty(const std::string& name, const std::string& value) {
        hostCall(kProbe, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)V", {name, value});
    }
    // Gives -1 when the method is not found or the call yields no value, which keeps a broken
    // probe apart from the answers 0 and 1.
    static int probe(const char* method, const std::string& url) {
        eng::JniMethodInfo info;
        if (!eng::JniHelper::getStaticMethodInfo(info, kProbe, method, "(Ljava/lang/String;)I")) return -1;
        return eng::JniHelper::callStaticIntMethod(info, {url}).value_or(-1);
    }
    std::string installationId() { return hostString(kProbe, "installationId", "()Ljava/lang/String;"); }

    // An opener that writes down how many arguments it got and each on its own line.
    std::string recordingOpener() {
        std::string script = dataDir() + "/opener.sh";
        // The script writes to opened.tmp and then renames it, so whoever waits for "opened" finds
        // it complete. printf repeats its format for each argument: a single address gives "1",
        // then the address on a line of its own.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << dataDir() << "/opened.tmp'\nmv '"
                              << dataDir() << "/opened.tmp' '" << dataDir() << "/opened'\n";
        chmod(script.c_str(), 0700);
        return script;
    }
    // What the opener got, once it has run (it runs in a process of its own).
    std::optional<std::string> opened() {
        const std::string path = dataDir() + "/opened";
        // Waits at most about ten seconds, 1000 times 10 ms, and then reads whether or not the
        // file came.
        for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return eng::FileUtils::instance().getStringFromFile(path);
    }
};

TEST_F(DesktopHostTest, AWebAddressReachesTheOpenerAsOneArgumentUntouchedByAnyShell) {
    setProperty("zelbrin.opener", recordingOpener());
    // A shell would act on the &, $(...), ;, quotes and *, splitting the address or running part
    // of it. The count of 1 and the unchanged text rule that out.
    const std::string url = "https://store.example.com/app?id=1&x=$(touch%20pwned);echo'hi'*";
    ASSERT_EQ(probe("openLink", url), 1);
    EXPECT_EQ(opened(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dataDir() + "/pwned"));
}

TEST_F(DesktopHostTest, OnlyWebAddressesAreOpened) {
    struct Case {
        std::string url;
        bool web;
    };
    for (const Case& c : {Case{"https://example.com/", true}, Case{"HTTP://example.com/path?q=1", true},
                          Case{"http://example.com", true}, Case{"javascript:alert(1)", false},
                          Case{"file:///etc/passwd", false}, Case{"ftp://example.com/", false},
                          Case{"--help", false}, Case{"-n https://example.com/", false},
                          Case{"https://", false}, Case{"https:///path", false},
                          Case{"http://exa mple.com/", false}, Case{"https://example.com/\nrm", false},
                          Case{"example.com", false}, Case{"", false}}) {
        EXPECT_EQ(probe("isWebAddress", c.url), c.web ? 1 : 0) << c.url;
    }
    // With a working opener in place, the zeros below come from the address being refused and not
    // from a program that is missing.
    setProperty("zelbrin.opener", recordingOpener());
    EXPECT_EQ(probe("openLink", "file:///etc/passwd"), 0);
    EXPECT_EQ(probe("openLink", "--new-window"), 0);
    // An opener would run in its own process, so its file could appear late; the pause gives it
    // time before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(dataDir() + "/opened")) << "no opener was started";
}

TEST_F(DesktopHostTest, WithoutAnOpenerNothingOpensAndTheGameGoesOn) {
    // The address is a good one and SetUp's opener does not exist, so the 0 comes from the launch.
    EXPECT_EQ(probe("openLink", "https://example.com/"), 0);
}

TEST_F(DesktopHostTest, TheInstallationIdIsARandomUuidKeptAcrossStarts) {
    const std::string first = installationId();
    // The fixed 4 and the following 8, 9, a or b are the version and variant digits of a random
    // UUID.
    EXPECT_TRUE(
        std::regex_match(first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << first;
    EXPECT_EQ(eng::FileUtils::instance().getStringFromFile(dataDir() + "/host/installation-id"), first);
    hostCall(kProbe, "restart", "()V");
    EXPECT_EQ(installationId(), first) << "read back from the host's folder";

    // A file that no longer holds an id gives a new installation, kept from then on.
    std::ofstream(dataDir() + "/host/installation-id") << "not an id";
    hostCall(kProbe, "restart", "()V");
    const std::string second = installationId();
    EXPECT_NE(second, first);
    EXPECT_EQ(eng::FileUtils::instance().getStringFromFile(dataDir() + "/host/installation-id"), second);
}

}  // namespace
