#include "app/DeploymentSettings.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/HttpClient.h"
#include "support/PromoWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// No test reaches outside the machine: every test starts with the network switched off and the
// promotion client pointed at a closed port on loopback (the boot logs in at once), and ends
// with its requests dropped and the client as a fresh process has it. Tests of the network
// switch it on for themselves. Programs the tests start (the desktop program) inherit
// the same address through the environment.
class OfflinePromotion : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { settle(); }
    void OnTestEnd(const ::testing::TestInfo&) override { settle(); }

    static void settle() {
        eng::HttpClient::instance().cancelAll();
        eng::HttpClient::instance().restoreDefaultLimits();
        eng::HttpClient::instance().setNetworkEnabled(false);
        DeploymentSettings::setPromotionServerOverride(test::PromoWorld::kNowhere);
        CrossMarketing::getInstance()->resetForTests();
    }
};

const bool registered = [] {
    ::setenv(DeploymentSettings::kPromotionServerVariable, test::PromoWorld::kNowhere, 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new OfflinePromotion);
    return true;
}();

}  // namespace
