/*
 * Runs a Python server as a child process and learns its port from the first line it prints into a
 * pipe. The constructor blocks until that line arrives or the wait fails, so started() has its
 * answer as soon as the object exists. Requests come back through the record file, which is read
 * afresh on each call.
 */
#include "support/PromoServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace test {

namespace {

constexpr int kStartTimeoutMs = 10'000;

// The first line the child prints, within the start time-out.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (line.size() < 64) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, kStartTimeoutMs) <= 0) break;
        if (::read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

}  // namespace

PromoServer::PromoServer(const std::string& scenario, const std::string& recordPath) : recordPath_(recordPath) {
    // Empties the record before the child starts, so requests of an earlier server do not show up.
    std::ofstream(recordPath_, std::ios::trunc);
    int out[2];
    // Both ends close on exec, but the dup2 copy on standard output does not carry the flag and
    // stays open in the server.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The server must not outlive a test process that dies.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal comes; a changed parent id
        // reveals that.
        if (::getppid() != parent) ::_exit(1);
        ::dup2(out[1], STDOUT_FILENO);
        ::execl(ZELBRIN_PYTHON, ZELBRIN_PYTHON, ZELBRIN_PROMO_SERVER, "--scenario", scenario.c_str(), "--record",
                recordPath_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        return;
    }
    std::string line = readLine(out[0]);
    ::close(out[0]);
    // "PORT 8080" gives 8080; any other line leaves the port at 0.
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
}

PromoServer::~PromoServer() {
    // After a failed fork pid_ is -1, which kill would take as every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::string PromoServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> PromoServer::requests() const {
    std::vector<std::string> lines;
    std::ifstream record(recordPath_);
    for (std::string line; std::getline(record, line);) lines.push_back(line);
    return lines;
}

}  // namespace test
