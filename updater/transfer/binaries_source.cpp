#include "transfer/binaries_source.h"

#include <optional>

#include "common/text.h"
#include "transfer/component_signatures.h"

namespace torvik {

FetchResult BinariesSource::Fetch(const ComponentJob& job, ProgressDisplay& progress)
{
    const long code = StrToInt(job.code);
    module_.OnProgress = [&progress](uint64_t done, uint64_t total) { progress.ShowBytes(done, total); };
    signing::ContentHasher hasher;
    std::optional<signing::FoundSignature> found;
    if (policy_.Checks()) {
        found = ReadStoredSignature(module_.conBinarios, code, job.version);
        module_.OnContent = [&hasher](const void* bytes, size_t count) { hasher.Update(bytes, count); };
        module_.OnContentComplete = [&] {
            signing::CheckComponentSignature(policy_, job.name, job.version, hasher.Finish(), *found);
        };
    }
    const auto detach = [this] {
        module_.OnProgress = nullptr;
        module_.OnContent = nullptr;
        module_.OnContentComplete = nullptr;
    };
    try {
        module_.SaveToFile_Conteudo_Binario(job.target, kComponentKind, code);
    } catch (...) {
        detach();
        throw;
    }
    detach();
    return FetchResult::InPlace;
}

}  // namespace torvik
