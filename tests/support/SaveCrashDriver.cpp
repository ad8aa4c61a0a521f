/*
 * Spawns the driver program once and talks to it over two pipes, writing a request line per
 * session and reading back text lines. killAfter sends the request, waits for the anchor and the
 * process number, lets the delay pass, kills the session and reads on to its "exit" line. All
 * reading goes through nextLine, which keeps unfinished text in pending_ between calls. Server and
 * sessions share the answer pipe, so one session has to be over before the next is asked for.
 */
#include "support/SaveCrashDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace test {

namespace {
constexpr std::chrono::seconds kPatience {20};  // far beyond any session's start or death
}

SaveCrashDriver::SaveCrashDriver(const std::string& program, const std::string& errorLog) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    // Close-on-exec keeps the child from inheriting the parent's ends. If it held the write end of
    // its own input, closing requests_ would never give it end of file. The copies made by dup2
    // below do not carry the flag, so its standard input and output stay open.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::string serve = "--serve";
    char* argv[] = {const_cast<char*>(program.c_str()), serve.data(), nullptr};
    pid_t pid = -1;
    // When the spawn fails server_ stays -1, which running() reports and killAfter turns into a
    // problem.
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0) server_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // With the child's ends closed, the parent keeps just these two, so reading answers_ meets end
    // of file once every process writing to it has gone.
    requests_ = in[1];
    answers_ = out[0];
}

SaveCrashDriver::~SaveCrashDriver() {
    if (requests_ >= 0) ::close(requests_);  // the server's end of input: it leaves
    // The wait has to follow the close above, or a server still waiting for requests would block
    // it for good. answers_ stays open until then, so the server's last writes still have a
    // reader.
    if (server_ > 0) {
        int status = 0;
        while (::waitpid(server_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (answers_ >= 0) ::close(answers_);
}

bool SaveCrashDriver::nextLine(std::chrono::steady_clock::time_point until, std::string& line) {
    for (;;) {
        // Lines already buffered are handed out first, even past the deadline, since one read may
        // bring several at once.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero()) return false;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        // ppoll takes nanoseconds, so a kill delay below a millisecond is not rounded away. 1.5
        // seconds left becomes 1 second and 500000000 nanoseconds.
        const timespec wait{static_cast<time_t>(seconds.count()),
                            static_cast<long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
        pollfd ready {answers_, POLLIN, 0};
        const int polled = ::ppoll(&ready, 1, &wait, nullptr);
        // An interrupted wait goes round again and works out the time left from the same deadline,
        // so signals do not lengthen it.
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        char buffer[8192];
        const ssize_t n = ::read(answers_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool SaveCrashDriver::killAfter(const std::string& directory, long firstStep, const std::string& anchor,
                                std::chrono::nanoseconds delay, Session& session, std::string& problem) {
    // The session is cleared here but `problem` is not: pass it in empty, because text already in
    // it ends the first wait at once.
    session = {};
    if (!running()) {
        problem = "the driver did not start";
        return false;
    }
    const std::string request = "run " + directory + " " + std::to_string(firstStep) + "\n";
    if (::write(requests_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        problem = std::string("the driver takes no request: ") + std::strerror(errno);
        return false;
    }

    // The session's own lines and the server's "pid" line may come in either order.
    pid_t pid = -1;
    bool anchored = false, ended = false;
    std::string line;
    auto take = [&](const std::string& text) {
        // rfind with position 0 is a prefix test. "pid 4242" yields 4242, while a line without one
        // of the three prefixes belongs to the session.
        if (text.rfind("pid ", 0) == 0) pid = static_cast<pid_t>(std::stol(text.substr(4)));
        else if (text.rfind("exit ", 0) == 0) ended = true, session.ending = text;
        else if (text.rfind("refused", 0) == 0) problem = "the driver refused: " + text;
        else {
            session.lines.push_back(text);
            if (text == anchor) anchored = true;
        }
    };
    const auto patience = std::chrono::steady_clock::now() + kPatience;
    // Both the number and the anchor are needed before the delay can start: one says whom to kill,
    // the other when to start counting. A session that ends early leaves the loop too, and is then
    // not killed.
    while (!ended && problem.empty() && (pid < 0 || !anchored)) {
        if (!nextLine(patience, line)) {
            problem = "the driver fell silent before the session announced \"" + anchor + "\"";
            return false;
        }
        take(line);
    }
    if (!problem.empty()) return false;

    // Lines that arrive while waiting are taken in, so a full pipe never holds the session up.
    const auto moment = std::chrono::steady_clock::now() + delay;
    while (!ended && nextLine(moment, line)) take(line);
    if (!ended) ::kill(pid, SIGKILL);  // not yet reaped, so the number is still the session's

    const auto after = std::chrono::steady_clock::now() + kPatience;
    // Whatever the session wrote before dying is still in the pipe. Reading up to the "exit" line
    // completes session.lines and keeps these leftovers out of the next session's answers.
    while (!ended) {
        if (!nextLine(after, line)) {
            problem = "the driver never reported the session's end";
            return false;
        }
        take(line);
    }
    // On Linux this looks for " killed 9". A session that ended by itself before the kill gives
    // killed = false, yet the call still returns true.
    session.killed = session.ending.find(" killed " + std::to_string(SIGKILL)) != std::string::npos;
    return true;
}

}  // namespace test
