#pragma once

#include "support/JavaHost.h"
#include "support/PromoServer.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Scene;
}

namespace test {

// The test world with the stand-in promotion server on loopback and a Java host behind the
// device calls (country "NO", device "host-id" unless the test scripts otherwise). The client
// starts as a fresh process has it; the server starts when the test names its scenario.
class PromoWorld : public JavaHost {
public:
    // a loopback port nothing listens on: requests there fail at once
    static constexpr const char* kNowhere = "http://127.0.0.1:1";

protected:
    static constexpr const char* kGame = "30719";
    static constexpr long kConnectMs = 2'000;
    static constexpr long kTotalMs = 5'000;

    void SetUp() override;
    void TearDown() override;

    // the server
    void startServer(const std::string& scenario);
    void stopServer() { server_.reset(); }  // nothing listens there any more
    PromoServer& server() { return *server_; }
    std::vector<std::string> requests() const { return server_->requests(); }
    std::string base() const { return server_->base(); }

    // the client
    void initialize();  // as the boot does, with the view's three pictures
    eng::Scene* runScene();  // a fresh scene, running from now on
    // Steps frames until every answer the client waits for has been handled; false when that
    // takes longer than `seconds` of real time.
    bool settle(double seconds = 10.0);
    std::string dataFile(const std::string& name) const;  // its content, "" when missing
    void writeDataFile(const std::string& name, const std::string& content) const;

private:
    std::unique_ptr<TempDir> recordDir_;    // the server's record, away from the writable directory
    std::unique_ptr<PromoServer> server_;  // started by the test
};

}  // namespace test
