#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

// The crash-safety driver (tools/savecrash) run as a server of sessions: each session is a fresh
// process writing the game's progress into a directory until it is killed with SIGKILL. What it
// announced before it died tells which writes were finished and which one was in flight.
class SaveCrashDriver {
public:
    struct Session {
        std::vector<std::string> lines;  // everything the session announced, in order
        bool killed = false;             // it died of the kill, not of its own accord
        std::string ending;              // the server's "exit ..." line
    };

    SaveCrashDriver(const std::string& program, const std::string& errorLog);  // standard error goes to errorLog
    ~SaveCrashDriver();                                                        // the server ends and is reaped
    SaveCrashDriver(const SaveCrashDriver&) = delete;
    SaveCrashDriver& operator=(const SaveCrashDriver&) = delete;

    bool running() const { return server_ > 0; }

    // A session in `directory` starting at `firstStep`, killed `delay` after it announces
    // `anchor` ("boot" or "ready"); false, with the reason in `problem`, when the server does not
    // answer as it should.
    bool killAfter(const std::string& directory, long firstStep, const std::string& anchor,
                   std::chrono::nanoseconds delay, Session& session, std::string& problem);

private:
    bool nextLine(std::chrono::steady_clock::time_point until, std::string& line);  // false at the deadline or EOF

    pid_t server_ = -1;   // the driver's server process
    int requests_ = -1;   // its standard input
    int answers_ = -1;    // its standard output, shared with every session it forks
    std::string pending_; // read but not yet split into lines
};

}  // namespace test
