#include "support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace torvik::testing {

ServerProcess StartServer(const std::vector<std::string>& arguments)
{
    std::vector<std::string> owned = arguments;
    std::vector<char*> argv;
    for (std::string& argument : owned) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot start " + arguments.at(0) + ": no pipe");
    }
    ServerProcess server;
    const pid_t parent = getpid();
    server.pid = fork();
    if (server.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        dup2(output[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    if (server.pid < 0) {
        close(output[0]);
        throw std::runtime_error("cannot start " + arguments.at(0) + ": no process");
    }
    pollfd ready{output[0], POLLIN, 0};
    std::string line;
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 10000) == 1) {
        char chunk[64];
        const ssize_t n = read(output[0], chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        line.append(chunk, static_cast<size_t>(n));
    }
    close(output[0]);
    server.firstLine = line.substr(0, line.find('\n'));
    return server;
}

void StopServer(pid_t& pid, int signal)
{
    if (pid > 0) {
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

}  // namespace torvik::testing
