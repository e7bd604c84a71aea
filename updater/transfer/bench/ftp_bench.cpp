// A component over FTP from the loopback server: throughput of the updater's download
// (written beside the component, flushed, put in place), beside the curl program
// fetching the same file in the same run.
//
//   torvik_ftp_bench [SIZE_MB]      (default: 200)
//
// Target: at least 0.8 x curl's throughput. Each side runs twice, alternating; the better
// time counts.

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package/platform/package_files.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "support/bench_files.h"
#include "support/bench_measure.h"
#include "support/ftp_server.h"
#include "transfer/platform/ftp_client.h"

namespace {

using torvik::testing::MeasurePhase;
using torvik::testing::WriteRandomFile;

}  // namespace

int main(int argc, char** argv)
{
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    try {
        kit::testing::ScratchFolder scratch;
        std::filesystem::create_directories(scratch.Path("ftp/versoes"));
        WriteRandomFile(scratch.Path("ftp/versoes/Vendas.exe"), static_cast<size_t>(megabytes));
        torvik::testing::FtpServer server({{"torvik", "s3nha", scratch.Path("ftp")}});

        torvik::transfer::FtpClient client({server.Host(), "torvik", "s3nha", 21, true});
        client.Connect();
        const std::string target = scratch.Path("Vendas.exe");
        const std::string url = "ftp://" + server.Host() + "/versoes/Vendas.exe";
        double updater = 1e9;
        double curl = 1e9;
        for (int round = 0; round < 2; ++round) {
            updater = std::min(updater, MeasurePhase([&] {
                                            torvik::package::OutputFile file(target);
                                            client.Download(
                                                "versoes/Vendas.exe",
                                                [&file](const char* bytes, size_t count) { file.Write(bytes, count); },
                                                [](uint64_t, uint64_t) {});
                                            file.Commit();
                                        }).seconds);
            std::filesystem::remove(target);
            curl = std::min(curl, MeasurePhase([&] {
                                      const auto run = kit::testing::RunProgram(
                                          "/usr/bin/curl",
                                          {"-s", "-S", "--user", "torvik:s3nha", "-o", scratch.Path("curl.bin"), url},
                                          {{"PATH", "/usr/bin:/bin"}}, 600);
                                      if (run.exitCode != 0) {
                                          throw std::runtime_error("curl: " + run.errors);
                                      }
                                  }).seconds);
            std::filesystem::remove(scratch.Path("curl.bin"));
        }
        std::printf("FTP %d MB  curl %7.1f MB/s | updater %7.1f MB/s | ratio %.2f (target >= 0.80)\n", megabytes,
                    megabytes / curl, megabytes / updater, curl / updater);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "torvik_ftp_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
