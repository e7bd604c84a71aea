#include "support/ftp_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace torvik::testing {

FtpServer::FtpServer(const std::vector<User>& users, long sendLimit)
{
    std::vector<std::string> arguments = {"/usr/bin/python3", FTP_SERVER_SCRIPT};
    if (sendLimit > 0) {
        arguments.push_back("--send-limit");
        arguments.push_back(std::to_string(sendLimit));
    }
    for (const User& user : users) {
        arguments.push_back(user.name + ":" + user.password + ":" + user.home);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot start the FTP server: no pipe");
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        dup2(output[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    if (pid_ < 0) {
        close(output[0]);
        throw std::runtime_error("cannot start the FTP server: no process");
    }
    // The first line is the port; the server gets a few seconds to say it.
    std::string line;
    pollfd ready{output[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 10000) == 1) {
        char chunk[64];
        const ssize_t n = read(output[0], chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        line.append(chunk, static_cast<size_t>(n));
    }
    close(output[0]);
    try {
        port_ = std::stoi(line);
    } catch (const std::exception&) {
        Kill();
        throw std::runtime_error("the FTP server did not start (/usr/bin/python3 with pyftpdlib): " + line);
    }
}

FtpServer::~FtpServer()
{
    Kill();
}

std::string FtpServer::Host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

void FtpServer::Kill()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

}  // namespace torvik::testing
