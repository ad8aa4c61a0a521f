#include "app/DeploymentSettings.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/HttpClient.h"
#include "support/PromoWorld.h"

#include <gtest/gtest.h>

namespace {

// No test reaches outside the machine: every test starts with the promotion client pointed at
// a closed port on loopback (the boot logs in at once), and ends with its requests dropped and
// the client as a fresh process has it.
class OfflinePromotion : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { settle(); }
    void OnTestEnd(const ::testing::TestInfo&) override { settle(); }

    static void settle() {
        eng::HttpClient::instance().cancelAll();
        eng::HttpClient::instance().restoreDefaultLimits();
        DeploymentSettings::setPromotionServerOverride(test::PromoWorld::kNowhere);
        CrossMarketing::getInstance()->resetForTests();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new OfflinePromotion);
    return true;
}();

}  // namespace
