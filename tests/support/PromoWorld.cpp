/*
 * Brings the process-wide HTTP client and cross-marketing singletons to a known state around each
 * test, then lets the test start a server, run a scene and step frames until background work has
 * drained. The singletons outlive a test, so both set-up and tear-down reset them. A test calls
 * startServer before anything that reaches through server_, which is empty until then.
 */
#include "support/PromoWorld.h"

#include "app/DeploymentSettings.h"
#include "crossmarketing/CrossMarketing.h"
#include "engine/FileUtils.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/MainThreadQueue.h"
#include "engine/PendingWork.h"
#include "engine/Scene.h"

#include <chrono>
#include <thread>

namespace test {

void PromoWorld::SetUp() {
    JavaHost::SetUp();
    eng::HttpClient::instance().cancelAll();
    eng::HttpClient::instance().setNetworkEnabled(true);
    eng::HttpClient::instance().setTimeouts(kConnectMs, kTotalMs);
    CrossMarketing::getInstance()->resetForTests();
}

void PromoWorld::TearDown() {
    eng::HttpClient::instance().cancelAll();
    eng::HttpClient::instance().restoreDefaultLimits();
    DeploymentSettings::setPromotionServerOverride(kNowhere);
    CrossMarketing::getInstance()->resetForTests();
    server_.reset();
    recordDir_.reset();
    JavaHost::TearDown();
}

void PromoWorld::startServer(const std::string& scenario) {
    // The old server goes first, because assigning recordDir_ destroys the previous TempDir and
    // with it the directory holding that server's record.
    server_.reset();
    recordDir_ = std::make_unique<TempDir>();
    server_ = std::make_unique<PromoServer>(scenario, recordDir_->file("requests.txt"));
    // A failed ASSERT returns from this function only; the calling test carries on unless it
    // checks for the failure itself.
    ASSERT_TRUE(server_->started()) << "the stand-in promotion server did not start (scenario " << scenario << ")";
    ASSERT_TRUE(DeploymentSettings::setPromotionServerOverride(server_->base()));
}

void PromoWorld::initialize() {
    CrossMarketing::getInstance()->initialize(kGame, "img_close.png", "img_check.png", "img_navigater.png");
}

eng::Scene* PromoWorld::runScene() {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    return scene;
}

// With nothing pending this returns true without stepping a single frame; the deadline is looked
// at only while work remains.
bool PromoWorld::settle(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Answers first, then the pictures they brought, unpacked off the main thread.
    while (eng::HttpClient::instance().pendingCount() > 0 || eng::PendingWork::instance().count() > 0 ||
           eng::MainThreadQueue::instance().pending() > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        stepFrames(1);
        // The pause gives other threads real time to finish, so the loop does not burn through
        // frames while they work.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string PromoWorld::dataFile(const std::string& name) const {
    return eng::FileUtils::instance().getStringFromFile(dataDir() + "/" + name).value_or("");
}

void PromoWorld::writeDataFile(const std::string& name, const std::string& content) const {
    ASSERT_TRUE(eng::FileUtils::instance().writeStringToFile(content, dataDir() + "/" + name));
}

}  // namespace test
