#pragma once

#include <string>

namespace test {

// Commands and files of the tests that run the program as a user would.

// Runs `command` through the shell; appends its standard output to `out` and returns its exit
// code (-1 when it did not exit by itself).
int shell(const std::string& command, std::string& out);

// A whole file as text ("" when it cannot be read).
std::string readFile(const std::string& path);

// Lets a reader of the named pipe `fifo` go once the program that was to write into it has ended:
// a reader still waiting for a writer, because the program never opened the pipe, then reads an
// empty pipe and the test fails instead of waiting for ever.
void releasePipeReader(const std::string& fifo);

}  // namespace test
