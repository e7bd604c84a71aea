// An FTP client over libcurl: one logged-in connection, reused for every download.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/updater_error.h"

namespace torvik::transfer {

class FtpError : public UpdaterError {
public:
    using UpdaterError::UpdaterError;
};

class FtpClient {
public:
    struct Settings {
        std::string host;  // a host name or address; "host:port" or "[v6]:port" names another port
        std::string user;
        std::string password;
        int port = 21;
        bool passive = true;  // false: active mode, the server connects back (PORT)
    };

    explicit FtpClient(Settings settings);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Connects and logs in. Throws FtpError with the reason.
    void Connect();

    using Sink = std::function<void(const char* bytes, size_t count)>;
    using Progress = std::function<void(uint64_t received, uint64_t total)>;  // total 0: not known
    // Downloads a file by its path relative to the login folder ("versoes/x.dll"), in
    // binary, handing its bytes to sink as they arrive. Throws FtpError with the reason
    // (and what sink threw, when it threw), after which the bytes handed over are
    // incomplete.
    void Download(const std::string& remotePath, const Sink& sink, const Progress& progress);

    // Uploads a local file to a path relative to the login folder, in binary: sent under
    // the name + ".part" (its folders made when missing) and renamed to the name once
    // complete, so that a reader never takes a file half sent. Throws FtpError with the
    // reason (a name with a line break is refused).
    void Upload(const std::string& localFile, const std::string& remotePath);

    // The URL of a path relative to the login folder, each segment escaped.
    std::string Url(const std::string& remotePath) const;

private:
    struct Handle;
    Settings settings_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace torvik::transfer
