// Components from an FTP server: the files of a folder relative to the login folder,
// fetched in binary over one connection.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "run/user_interaction.h"
#include "signing/signature_check.h"
#include "transfer/component_source.h"
#include "transfer/platform/ftp_client.h"

namespace torvik {

class FtpSource : public ComponentSource {
public:
    using ParameterReader = std::function<std::string(const std::string& name)>;

    // parameter reads a system parameter (or its marker); passive is PassiveFtp.
    // With a public key in policy, each component is checked against folder + name +
    // ".sig" before it takes its place.
    FtpSource(ParameterReader parameter, bool passive, UserInteraction& user, signing::SignaturePolicy policy = {});

    // Reads the host, user, password and folder, refusing the first that is not set,
    // and connects: up to kConnectAttempts tries, kRetryPause apart.
    bool Prepare() override;
    // Downloads source folder + name beside the target and puts it in place. A failed
    // download hides the progress window, says "O Sistema não foi totalmente
    // atualizado." and ends the run with its reason; so does a refused signature.
    FetchResult Fetch(const ComponentJob& job, ProgressDisplay& progress) override;

    static constexpr int kConnectAttempts = 5;
    static constexpr std::chrono::milliseconds kRetryPause{100};

    // The connection made by Prepare; it stays open until the program ends.
    transfer::FtpClient* Client() const { return client_.get(); }
    const std::string& SourceFolder() const { return folder_; }

private:
    signing::FoundSignature DownloadSignature(const std::string& remote);

    ParameterReader parameter_;
    bool passive_;
    UserInteraction& user_;
    signing::SignaturePolicy policy_;
    std::string folder_;
    std::unique_ptr<transfer::FtpClient> client_;
};

}  // namespace torvik
