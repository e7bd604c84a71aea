#include "support/ftp_server.h"

#include <signal.h>

#include <stdexcept>

#include "support/server_process.h"

namespace torvik::testing {

FtpServer::FtpServer(const std::vector<User>& users, long sendLimit, bool writable)
{
    std::vector<std::string> arguments = {"/usr/bin/python3", FTP_SERVER_SCRIPT};
    if (sendLimit > 0) {
        arguments.push_back("--send-limit");
        arguments.push_back(std::to_string(sendLimit));
    }
    if (writable) {
        arguments.push_back("--writable");
    }
    for (const User& user : users) {
        arguments.push_back(user.name + ":" + user.password + ":" + user.home);
    }
    ServerProcess server = StartServer(arguments);
    pid_ = server.pid;
    const std::string& line = server.firstLine;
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
    StopServer(pid_, SIGKILL);
}

}  // namespace torvik::testing
