#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test {

// The stand-in promotion server (tests/promo/promo_server.py) as a child process on 127.0.0.1:
// started with one scenario of canned answers, it writes down every request target it
// receives. It is killed when this object goes.
class PromoServer {
public:
    PromoServer(const std::string& scenario, const std::string& recordPath);
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string base() const;  // "http://127.0.0.1:<port>"

    // every request target received so far (path and query as sent), in arrival order
    std::vector<std::string> requests() const;

private:
    pid_t pid_ = -1;          // the server process
    int port_ = 0;            // where it listens; 0 when it did not start
    std::string recordPath_;  // its record of requests
};

}  // namespace test
