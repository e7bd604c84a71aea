#include "transfer/binaries_source.h"

#include "common/text.h"

namespace torvik {

FetchResult BinariesSource::Fetch(const ComponentJob& job, ProgressDisplay& progress)
{
    module_.OnProgress = [&progress](uint64_t done, uint64_t total) { progress.ShowBytes(done, total); };
    try {
        module_.SaveToFile_Conteudo_Binario(job.target, kComponentKind, StrToInt(job.code));
    } catch (...) {
        module_.OnProgress = nullptr;
        throw;
    }
    module_.OnProgress = nullptr;
    return FetchResult::InPlace;
}

}  // namespace torvik
