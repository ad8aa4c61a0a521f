/*
 * Puts answers and referrers in on the Java side and checks what the native getters and the
 * referrer file make of them. answer() sets what the host will return, and the static getters are
 * read straight after it. A referrer travels the other way: hostCall pushes it from Java, a
 * stepped frame lets it be stored, and referrerFile() reads it back, so each push needs a frame
 * before its result can be checked.
 */
#include "crossmarketing/CMDeviceCommunicator.h"

#include "crossmarketing/CrossMarketing.h"
#include "engine/FileUtils.h"
#include "support/JavaHost.h"

#include <optional>
#include <string>

namespace {

class CMDeviceCommunicatorTest : public test::JavaHost {
protected:
    static constexpr const char* kHost = CMDeviceCommunicator::kClassName;

    // A missing value goes through a second setter that takes no argument, so setCountry with
    // nullopt calls setCountryNull. This keeps null apart from the empty string, which uses the
    // ordinary setter.
    void answer(const char* setter, const std::optional<std::string>& value) {
        if (value) hostCall(kCalls, setter, "(Ljava/lang/String;)V", {*value});
        else hostCall(kCalls, std::string(setter) + "Null", "()V");
    }
    std::optional<std::string> referrerFile() {
        return eng::FileUtils::instance().getStringFromFile(dataDir() + "/" + CrossMarketing::kReferrerFile);
    }
};

TEST_F(CMDeviceCommunicatorTest, TheCountryIsUnknownWhenTheHostGivesNone) {
    struct Case {
        std::optional<std::string> host;
        std::string game;
    };
    for (const Case& c : {Case{"NO", "NO"}, Case{"DE", "DE"}, Case{"", "ZZ"}, Case{std::nullopt, "ZZ"}}) {
        answer("setCountry", c.host);
        EXPECT_EQ(CMDeviceCommunicator::getCountryCode(), c.game) << c.host.value_or("(null)");
    }
}

TEST_F(CMDeviceCommunicatorTest, TheDeviceIdKeepsAnEmptyAnswerButNotAMissingOne) {
    struct Case {
        std::optional<std::string> host;
        std::string game;
    };
    for (const Case& c : {Case{"6f1c2a8e-1111-4d2b-9c33-0123456789ab", "6f1c2a8e-1111-4d2b-9c33-0123456789ab"},
                          Case{"", ""}, Case{std::nullopt, "00000000-0000-0000-0000-000000000000"}}) {
        answer("setDeviceId", c.host);
        EXPECT_EQ(CMDeviceCommunicator::getDeviceUniqueID(), c.game) << c.host.value_or("(null)");
    }
}

TEST_F(CMDeviceCommunicatorTest, TheInstallReferrerFromAJavaThreadIsKeptAtTheNextFrame) {
    // The escapes are the UTF-8 bytes of accented letters, so the conversion from a Java string
    // has to keep them byte for byte.
    const std::string referrer = "utm_source=store&utm_medium=promo&utm_content=\xC3\xA9t\xC3\xA9";
    hostCall(kHost, "referrerFromJavaThread", "(Ljava/lang/String;)V", {referrer});
    EXPECT_FALSE(referrerFile()) << "written on the main thread";
    stepFrames(1);
    EXPECT_EQ(referrerFile(), referrer);

    hostCall(kHost, "referrerFromJavaThread", "(Ljava/lang/String;)V", {std::string("second")});
    stepFrames(1);
    EXPECT_EQ(referrerFile(), "second") << "a later referrer replaces the file whole";
}

TEST_F(CMDeviceCommunicatorTest, ANullReferrerKeepsWhatWasStored) {
    hostCall(kHost, "referrerFromJavaThread", "(Ljava/lang/String;)V", {std::string("first")});
    stepFrames(1);
    hostCall(kHost, "nullReferrer", "()V");
    // The frame runs although nothing should be written, so that a late write would show before
    // the file is read.
    stepFrames(1);
    EXPECT_EQ(referrerFile(), "first");
    EXPECT_TRUE(log().contains("no install referrer"));
}

}  // namespace
