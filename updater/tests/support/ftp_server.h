// A real FTP server of the test's own (pyftpdlib under /usr/bin/python3), on a free port
// of 127.0.0.1, with users and their login folders; stopped by the destructor, and by the
// kernel if the test process dies (parent-death signal).
//
//   FtpServer server({{"torvik", "s3nha", folder.Path("ftp")}});
//   ... ftp://127.0.0.1:<server.Port()>/ ...
//   server.Kill();  // gone at once, in the middle of a transfer if one is running
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace torvik::testing {

class FtpServer {
public:
    struct User {
        std::string name;
        std::string password;
        std::string home;
    };

    // sendLimit: bytes per second each data connection sends at most (0: no limit);
    // writable: the users may also store, rename and make folders.
    // Throws std::runtime_error when the server does not start.
    explicit FtpServer(const std::vector<User>& users, long sendLimit = 0, bool writable = false);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    int Port() const { return port_; }
    // "127.0.0.1:<port>", as the updater's host parameter names it.
    std::string Host() const;
    // Ends the server at once (SIGKILL) and waits for it.
    void Kill();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace torvik::testing
