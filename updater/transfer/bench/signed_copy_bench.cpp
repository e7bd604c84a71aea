// The price of checking signatures: a component copied from a shared folder into the
// working folder (written beside it, flushed, put in place) by a deployment without a
// public key, beside the same copy with the signature checked (SHA-256 of the bytes as
// they pass, one Ed25519 verification), in the same run.
//
//   torvik_signed_copy_bench [SIZE_MB]      (default: 200)
//
// Each side runs twice, alternating; the better time counts.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "signing/file_signature.h"
#include "support/bench_files.h"
#include "support/bench_measure.h"
#include "support/recording_interaction.h"
#include "transfer/shared_folder_source.h"

namespace {

using torvik::testing::MeasurePhase;
using torvik::testing::WriteRandomFile;

}  // namespace

int main(int argc, char** argv)
{
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    try {
        kit::testing::ScratchFolder scratch;
        std::filesystem::create_directories(scratch.Path("rede/versoes"));
        std::filesystem::create_directories(scratch.Path("trabalho"));
        const std::string component = scratch.Path("rede/versoes/Vendas.exe");
        WriteRandomFile(component, static_cast<size_t>(megabytes));
        const torvik::signing::PrivateKey key = torvik::signing::NewPrivateKey();
        std::ofstream(component + ".sig", std::ios::binary) << torvik::signing::FormatSignatureFile(
            torvik::signing::SignFile(key, component, "Vendas.exe", "01.000.00002"));
        if (chdir(scratch.Path("trabalho").c_str()) != 0) {
            throw std::runtime_error("cannot enter the working folder");
        }
        const auto parameter = [&](const std::string& name) {
            return name == "RAIZ_DIRETORIO_COMPARTILHADO" ? scratch.Path("rede") : std::string("versoes");
        };
        torvik::testing::RecordingInteraction user;
        const torvik::ComponentJob job{"1", "Vendas.exe", "01.000.00002", scratch.Path("trabalho/Vendas.exe")};
        const auto copy = [&](const torvik::signing::SignaturePolicy& policy) {
            torvik::SharedFolderSource source(parameter, user, policy);
            torvik::testing::RecordingProgress progress;
            return MeasurePhase([&] {
                       if (!source.Prepare() || source.Fetch(job, progress) != torvik::FetchResult::InPlace) {
                           throw std::runtime_error("the copy was not made");
                       }
                   })
                .seconds;
        };
        double unsigned_ = 1e9;
        double checked = 1e9;
        for (int round = 0; round < 2; ++round) {
            unsigned_ = std::min(unsigned_, copy({}));
            checked = std::min(checked, copy({torvik::signing::PublicKeyOf(key), true}));
        }
        std::printf("Shared folder %d MB  no key %7.1f MB/s | signature checked %7.1f MB/s | ratio %.2f\n", megabytes,
                    megabytes / unsigned_, megabytes / checked, unsigned_ / checked);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "torvik_signed_copy_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
