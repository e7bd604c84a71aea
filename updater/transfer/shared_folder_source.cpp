#include "transfer/shared_folder_source.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "common/paths.h"
#include "package/platform/package_files.h"
#include "settings/system_parameters.h"
#include "transfer/component_signatures.h"

namespace torvik {
namespace {

constexpr size_t kCopyChunk = 256 * 1024;

// Copies the file beside the destination and puts it in place once complete and, when
// check is set, accepted by it.
void CopyBesideThenReplace(const std::string& source, const std::string& destination, ProgressDisplay& progress,
                           const std::function<void(const signing::ContentDigest&)>& check)
{
    signing::ContentHasher hasher;
    package::InputFile input(source);
    package::OutputFile output(destination);
    std::vector<char> chunk(kCopyChunk);
    uint64_t copied = 0;
    while (true) {
        const size_t count = input.Read(chunk.data(), chunk.size());
        if (input.Failed()) {
            throw UpdaterError("Cannot read file \"" + source + "\".");
        }
        if (count == 0) {
            break;
        }
        output.Write(chunk.data(), count);
        if (check) {
            hasher.Update(chunk.data(), count);
        }
        copied += count;
        progress.ShowBytes(copied, input.Size());
    }
    if (check) {
        check(hasher.Finish());
    }
    output.Commit();
}

}  // namespace

SharedFolderSource::SharedFolderSource(ParameterReader parameter, UserInteraction& user,
                                       signing::SignaturePolicy policy)
    : parameter_(std::move(parameter)), user_(user), policy_(std::move(policy))
{
}

bool SharedFolderSource::Prepare()
{
    const std::string root = parameter_("RAIZ_DIRETORIO_COMPARTILHADO");
    const std::string versions = parameter_("DIRETORIO_COMPARTILHADO_VERSOES");
    if (root == kParametroNaoExistente) {
        user_.ShowInformation("O Parametro \"RAIZ_DIRETORIO_COMPARTILHADO\" foi retornado em branco");
        return false;
    }
    if (versions == kParametroNaoExistente) {
        user_.ShowInformation("O Parametro \"DIRETORIO_COMPARTILHADO_VERSOES\" foi retornado em branco");
        return false;
    }
    folder_ = LocalPath(root, versions);
    return true;
}

FetchResult SharedFolderSource::Fetch(const ComponentJob& job, ProgressDisplay& progress)
{
    std::error_code ignored;
    const std::string workingFolder = std::filesystem::current_path(ignored).string();
    const std::string source = LocalPath(folder_, job.name);
    std::function<void(const signing::ContentDigest&)> check;
    if (policy_.Checks()) {
        check = [this, &job, &source](const signing::ContentDigest& digest) {
            signing::CheckComponentSignature(policy_, job.name, job.version, digest,
                                             ReadLocalSignatureFile(SignatureFileName(source)));
        };
    }
    try {
        CopyBesideThenReplace(source, LocalPath(workingFolder, job.name), progress, check);
    } catch (const signing::SignatureRefused& refused) {
        progress.Hide();
        user_.ShowInformation("O Sistema não foi totalmente atualizado. Não foi possivel copiar o arquivo.\r\n" +
                              std::string(refused.what()));
        return FetchResult::NotCopied;
    } catch (const std::exception&) {
        progress.Hide();
        user_.ShowInformation("O Sistema não foi totalmente atualizado. Não foi possivel copiar o arquivo.");
        return FetchResult::NotCopied;
    }
    return FetchResult::InPlace;
}

}  // namespace torvik
