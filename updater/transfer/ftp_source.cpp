#include "transfer/ftp_source.h"

#include <optional>
#include <thread>

#include "package/platform/package_files.h"
#include "settings/system_parameters.h"
#include "signing/signature_file.h"
#include "transfer/component_signatures.h"
#include "transfer/concatena_caminho.h"

namespace torvik {

FtpSource::FtpSource(ParameterReader parameter, bool passive, UserInteraction& user, signing::SignaturePolicy policy)
    : parameter_(std::move(parameter)), passive_(passive), user_(user), policy_(std::move(policy))
{
}

bool FtpSource::Prepare()
{
    transfer::FtpClient::Settings settings;
    settings.passive = passive_;
    settings.host = parameter_("FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR");
    settings.user = parameter_("FTP_ARQUIVOS_COMPARTILHADOS_LOGIN");
    settings.password = parameter_("FTP_ARQUIVOS_COMPARTILHADOS_SENHA");
    folder_ = parameter_("FTP_DIR_VERSOES_COMPONENTES_DESKTOP");
    const struct {
        const char* name;
        const std::string& value;
    } required[] = {
        {"FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR", settings.host},
        {"FTP_ARQUIVOS_COMPARTILHADOS_LOGIN", settings.user},
        {"FTP_ARQUIVOS_COMPARTILHADOS_SENHA", settings.password},
        {"FTP_DIR_VERSOES_COMPONENTES_DESKTOP", folder_},
    };
    for (const auto& parameter : required) {
        if (parameter.value == kParametroNaoExistente) {
            user_.ShowInformation("O Parametro \"" + std::string(parameter.name) + "\" foi retornado em branco");
            return false;
        }
    }

    client_ = std::make_unique<transfer::FtpClient>(settings);
    for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
        try {
            client_->Connect();
            return true;
        } catch (const transfer::FtpError&) {
            std::this_thread::sleep_for(kRetryPause);
        }
    }
    client_.reset();
    user_.ShowInformation("Não foi possivel conectar ao servidor FTP! Tente mais tarde.");
    return false;
}

signing::FoundSignature FtpSource::DownloadSignature(const std::string& remote)
{
    const std::string remoteSignature = SignatureFileName(remote);
    std::string text;
    bool tooLong = false;
    try {
        client_->Download(
            remoteSignature,
            [&](const char* bytes, size_t count) {
                if (text.size() + count > signing::kMaxSignatureFileSize) {
                    tooLong = true;
                    throw UpdaterError("longer than " + std::to_string(signing::kMaxSignatureFileSize) + " bytes");
                }
                text.append(bytes, count);
            },
            nullptr);
    } catch (const transfer::FtpError& error) {
        if (tooLong) {
            return signing::FoundSignature::Unreadable("the signature file \"" + remoteSignature +
                                                       "\" is longer than " +
                                                       std::to_string(signing::kMaxSignatureFileSize) + " bytes");
        }
        return signing::FoundSignature::Missing(error.what());
    }
    return signing::FoundSignature::FromFileText(text, remoteSignature);
}

FetchResult FtpSource::Fetch(const ComponentJob& job, ProgressDisplay& progress)
{
    const std::string remote = Concatena_Caminho(folder_, job.name);
    // The file is written beside the target; an incomplete or refused one never takes
    // its place.
    try {
        std::optional<signing::FoundSignature> signature;
        if (policy_.Checks()) {
            signature = DownloadSignature(remote);
        }
        signing::ContentHasher hasher;
        package::OutputFile file(job.target);
        client_->Download(
            remote,
            [&](const char* bytes, size_t count) {
                file.Write(bytes, count);
                if (signature.has_value()) {
                    hasher.Update(bytes, count);
                }
            },
            [&progress](uint64_t received, uint64_t total) { progress.ShowBytes(received, total); });
        if (signature.has_value()) {
            signing::CheckComponentSignature(policy_, job.name, job.version, hasher.Finish(), *signature);
        }
        file.Commit();
    } catch (const std::exception&) {
        progress.Hide();
        user_.ShowInformation("O Sistema não foi totalmente atualizado.");
        throw;
    }
    return FetchResult::InPlace;
}

}  // namespace torvik
