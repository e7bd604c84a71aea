// A server program that a test starts for itself: its standard output goes to a pipe,
// and its first line says where it can be reached (a port, a display number).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace torvik::testing {

struct ServerProcess {
    pid_t pid = -1;
    std::string firstLine;  // "" when the program ended or said nothing within ten seconds
};

// Starts arguments[0] (an absolute path) with the arguments; the kernel ends it if the
// test process dies (parent-death signal). Throws std::runtime_error when no process
// can be started.
ServerProcess StartServer(const std::vector<std::string>& arguments);

// Sends the signal to the server, waits for it to end and sets pid to -1 (nothing when it is -1).
void StopServer(pid_t& pid, int signal);

}  // namespace torvik::testing
