/*
 * Runs commands through popen, reads whole files and frees a reader stuck on a named pipe, with no
 * state shared between the three.
 */
#include "support/Shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace test {

int shell(const std::string& command, std::string& out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // Output is drained to its end before this, since a command blocked on a full pipe would never
    // exit.
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void releasePipeReader(const std::string& fifo) {
    // Without a reader this fails at once, which is as good: nobody is waiting.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Closing the last writer gives the waiting reader its end of file.
    if (fd >= 0) ::close(fd);
}

}  // namespace test
