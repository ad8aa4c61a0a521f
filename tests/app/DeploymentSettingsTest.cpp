/*
 * Checks which promotion server address DeploymentSettings gives out and CrossMarketing builds its
 * links from, both for the built-in servers and for a run's own. The override and the client
 * instance are shared by the whole process, so every test first sets the override it relies on,
 * and the fixture replaces it afterwards.
 */
#include "app/DeploymentSettings.h"

#include "crossmarketing/CrossMarketing.h"
#include "support/LogCapture.h"
#include "support/PromoWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The built-in servers, and a run's own server in their place.
class DeploymentSettingsTest : public ::testing::Test {
protected:
    // The override outlives the test that set it; this keeps a test's last server from reaching
    // whatever runs next in the process.
    void TearDown() override { DeploymentSettings::setPromotionServerOverride(test::PromoWorld::kNowhere); }
};

TEST_F(DeploymentSettingsTest, TheDebugStateChoosesTheServerUnlessARunNamesItsOwn) {
    ASSERT_TRUE(DeploymentSettings::setPromotionServerOverride(""));
    CrossMarketing& client = *CrossMarketing::getInstance();
    client.setDebugState(false);
    EXPECT_EQ(client.serverUrl, DeploymentSettings::kPromotionServerUrl);
    client.setDebugState(true);
    EXPECT_EQ(client.serverUrl, DeploymentSettings::kPromotionDevServerUrl);
    // Both ids become path segments, each closed by a slash, after the server chosen by the last
    // setDebugState.
    client.gameId = "30719";
    client.uuid = "u-7";
    EXPECT_EQ(client.getUrlV3(), std::string(DeploymentSettings::kPromotionDevServerUrl) + "/v3/l/30719/");
    EXPECT_EQ(client.getUrlV3UUID(), std::string(DeploymentSettings::kPromotionDevServerUrl) + "/v3/l/30719/u-7/");

    ASSERT_TRUE(DeploymentSettings::setPromotionServerOverride("http://127.0.0.1:8123/"));
    // The debug state is set again before serverUrl is read, so the test does not show whether a
    // new override reaches the client without that call.
    client.setDebugState(true);
    EXPECT_EQ(client.serverUrl, "http://127.0.0.1:8123") << "whatever the debug state, without the trailing /";
    client.setDebugState(false);
    EXPECT_EQ(client.serverUrl, "http://127.0.0.1:8123");
    client.resetForTests();
}

TEST_F(DeploymentSettingsTest, OnlyAWebOriginCanStandInForTheServer) {
    ASSERT_TRUE(DeploymentSettings::setPromotionServerOverride("https://promo.test:8443"));
    test::LogCapture log;
    // Each entry breaks the origin form in one way: another scheme, no scheme, no host, a path, a
    // space or a query. A lone trailing slash is accepted, as the test above shows, but "/v3" is
    // not.
    for (const char* bad : {"ftp://promo.test", "promo.test", "http://", "https://promo.test/v3", "http://a b",
                            "http://promo.test?x", "file:///etc"}) {
        EXPECT_FALSE(DeploymentSettings::setPromotionServerOverride(bad)) << bad;
        // A refused value must leave the former override standing, not fall back to the built-in
        // server.
        EXPECT_EQ(DeploymentSettings::promotionServerUrl(false), "https://promo.test:8443") << "kept after " << bad;
    }
    EXPECT_TRUE(log.contains("not an http or https origin"));
    ASSERT_TRUE(DeploymentSettings::setPromotionServerOverride(""));
    EXPECT_EQ(DeploymentSettings::promotionServerUrl(false), DeploymentSettings::kPromotionServerUrl);
}

}  // namespace
