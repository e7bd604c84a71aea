// Restore throughput and peak memory, beside plain zlib inflate of the same chunks.
//
//   torvik_package_bench [SIZE_MB...]      (default: 10 500)
//
// For each size, a package of that much mixed data (files of text that compresses and of
// random bytes that does not, half and half) is written into a temporary folder. A child
// process of its own then restores it and reports the time and its peak resident memory;
// afterwards it reads and checks the package without writing any file (the restore's
// reading and inflating alone), and inflates the same chunks from memory, batch by batch,
// with nothing else around (stored chunks are copied), and once more writing the decoded
// bytes into files of the same sizes, each flushed to disk as the restore does. The
// targets: restore at least 0.8 x the throughput of inflate + write (the least a restore
// of these files must do), and peak memory within 2 MB across sizes. Bare inflate, which
// writes nothing, is printed beside it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "package/compactador.h"
#include "package/package_format.h"
#include "package/package_listing.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/platform/package_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kFileSize = 8 * 1024 * 1024;

// Test data made on the fly, never held whole: words that compress about 4:1, or bytes
// of a xorshift generator that do not compress.
class GeneratedData : public torvik::package::PackageStream {
public:
    GeneratedData(uint64_t size, bool text, uint32_t seed) : left_(size), text_(text), state_(seed * 2654435761u | 1) {}
    size_t Read(void* buffer, size_t count) override
    {
        static constexpr const char* kWords[] = {"pedido ", "cliente ", "valor ", "total ",      "estoque ", "nota ",
                                                 "fiscal ", "produto ", "\r\n",   "quantidade ", "entrega ", "codigo ",
                                                 "preco ",  "vendas ",  "loja ",  "data "};
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, left_));
        auto* out = static_cast<char*>(buffer);
        for (size_t i = 0; i < n;) {
            const uint32_t r = Next();
            if (text_) {
                const char* word = kWords[r % 16];
                while (*word != '\0' && i < n) {
                    out[i++] = *word++;
                }
            } else {
                for (int b = 0; b < 4 && i < n; ++b) {
                    out[i++] = static_cast<char>(r >> (8 * b));
                }
            }
        }
        left_ -= n;
        return n;
    }

private:
    uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint64_t left_;
    bool text_;
    uint32_t state_;
};

class NoUser : public torvik::UserInteraction {
public:
    void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
    void ShowInformation(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    bool AskOkCancel(const std::string&) override { return false; }
    bool ShowVersions(const torvik::StyledText&) override { return false; }
};

long PeakKilobytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Where decoded chunks go: nowhere (bare inflate), or into files of kFileSize bytes each,
// written and flushed to disk the way a restore must at the least.
class ChunkSink {
public:
    explicit ChunkSink(std::string folder) : folder_(std::move(folder)) {}
    ~ChunkSink() { Finish(); }

    void Write(const uint8_t* data, size_t size)
    {
        if (folder_.empty()) {
            return;
        }
        while (size > 0) {
            if (fd_ < 0) {
                fd_ = ::open((folder_ + "/" + std::to_string(files_++)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd_ < 0) {
                    std::fprintf(stderr, "bench: cannot write into %s\n", folder_.c_str());
                    std::exit(1);
                }
                inFile_ = 0;
            }
            const size_t part = std::min(size, kFileSize - inFile_);
            if (::write(fd_, data, part) != static_cast<ssize_t>(part)) {
                std::fprintf(stderr, "bench: write failed\n");
                std::exit(1);
            }
            data += part;
            size -= part;
            inFile_ += part;
            if (inFile_ == kFileSize) {
                Finish();
            }
        }
    }

    void Finish()
    {
        if (fd_ >= 0) {
            ::fsync(fd_);
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    std::string folder_;
    int fd_ = -1;
    size_t inFile_ = 0;
    int files_ = 0;
};

// Inflate of the package's chunks, read into memory a batch at a time; the decoding, and
// the writing when the sink writes, are timed.
double InflateSeconds(const std::string& package, uint64_t& produced, ChunkSink& sink)
{
    using namespace torvik::package;
    InputFile source(package);
    ReadPackageHeader(source);
    z_stream stream{};
    inflateInit(&stream);
    std::array<uint8_t, kChunkLimit> output;
    std::vector<uint8_t> batch;
    std::vector<int32_t> headers;
    double seconds = 0;
    bool ended = false;
    const auto decode = [&] {
        const auto start = Clock::now();
        size_t at = 0;
        for (const int32_t header : headers) {
            const size_t size = static_cast<size_t>(header < 0 ? -header : header);
            if (header < 0) {
                std::memcpy(output.data(), batch.data() + at, size);
                sink.Write(output.data(), size);
                produced += size;
            } else {
                inflateReset(&stream);
                stream.next_in = batch.data() + at;
                stream.avail_in = static_cast<uInt>(size);
                stream.next_out = output.data();
                stream.avail_out = static_cast<uInt>(output.size());
                if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
                    std::fprintf(stderr, "bench: damaged chunk\n");
                    std::exit(1);
                }
                produced += output.size() - stream.avail_out;
                sink.Write(output.data(), output.size() - stream.avail_out);
            }
            at += size;
        }
        if (ended) {
            sink.Finish();
        }
        seconds += Seconds(Clock::now() - start);
        headers.clear();
        batch.clear();
    };
    while (!ended) {
        const EntryStart entry = ReadEntryStart(source);
        if (entry.kind != EntryStart::Kind::File) {
            break;
        }
        std::array<uint8_t, 4> tag;
        ReadExact(source, tag.data(), tag.size());
        while (const int32_t header = *ReadInt32(source)) {
            const size_t size = static_cast<size_t>(header < 0 ? -header : header);
            batch.resize(batch.size() + size);
            ReadExact(source, batch.data() + batch.size() - size, size);
            headers.push_back(header);
            if (batch.size() > 32 * 1024 * 1024) {
                decode();
            }
        }
    }
    ended = true;
    decode();
    inflateEnd(&stream);
    return seconds;
}

// The child: restore, then reading alone, then bare inflate, then inflate writing the same
// files. Prints "seconds bytes peak_kb read_seconds inflate_seconds written_seconds".
int Child(const std::string& package, const std::string& folder)
{
    NoUser user;
    torvik::TCompactador packer(user);
    const auto start = Clock::now();
    const bool restored = packer.Restore(package, folder, false);
    const double restoreSeconds = Seconds(Clock::now() - start);
    const long peak = PeakKilobytes();
    if (!restored) {
        std::fprintf(stderr, "bench: restore failed\n");
        return 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    const auto readStart = Clock::now();
    torvik::package::ListPackage(package);
    const double readSeconds = Seconds(Clock::now() - readStart);
    uint64_t produced = 0;
    ChunkSink nowhere("");
    const double inflateSeconds = InflateSeconds(package, produced, nowhere);
    if (static_cast<int64_t>(produced) != packer.BytesWritten()) {
        std::fprintf(stderr, "bench: restore and inflate disagree on the size\n");
        return 1;
    }
    fs::create_directories(folder);
    uint64_t written = 0;
    double writtenSeconds = 0;
    {
        ChunkSink files(folder);
        writtenSeconds = InflateSeconds(package, written, files);
    }
    fs::remove_all(folder, ignored);
    std::printf("%.6f %llu %ld %.6f %.6f %.6f\n", restoreSeconds, static_cast<unsigned long long>(produced), peak,
                readSeconds, inflateSeconds, writtenSeconds);
    return 0;
}

struct Figures {
    double restoreSeconds = 0;
    unsigned long long bytes = 0;
    long peakKb = 0;
    double readSeconds = 0;
    double inflateSeconds = 0;
    double writtenSeconds = 0;
};

bool RunChild(const std::string& package, const std::string& folder, Figures& figures)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> arguments = {self, "--child", package, folder};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    std::string output;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(output.c_str(), "%lf %llu %ld %lf %lf %lf", &figures.restoreSeconds, &figures.bytes,
                       &figures.peakKb, &figures.readSeconds, &figures.inflateSeconds, &figures.writtenSeconds) == 6;
}

bool WritePackage(const std::string& package, uint64_t size)
{
    try {
        torvik::package::PackageWriter writer(package, {6, 0, "benchmark"});
        uint32_t seed = 1;
        for (uint64_t written = 0; written < size; written += kFileSize, ++seed) {
            const uint64_t fileSize = std::min<uint64_t>(kFileSize, size - written);
            GeneratedData data(fileSize, seed % 2 == 1, seed);
            writer.Add("C:\\Dados\\file" + std::to_string(seed) + (seed % 2 == 1 ? ".txt" : ".bin"), 0x50210000, data);
        }
        writer.Finish();
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: cannot write the package: %s\n", error.what());
        return false;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        return Child(argv[2], argv[3]);
    }
    std::vector<uint64_t> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    }
    if (sizes.empty()) {
        sizes = {10, 500};
    }

    std::string pattern = (fs::temp_directory_path() / "torvik-package-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "bench: cannot make a temporary folder\n");
        return 1;
    }
    const fs::path folder = pattern;

    std::printf("Package restore (half text, half random bytes; files of 8 MiB; MB = 10^6 bytes of restored data)\n");
    std::printf("%10s %13s %13s %13s %13s %9s %9s %10s\n", "size", "restore", "read+inflate", "inflate",
                "inflate+write", "vs infl.", "vs i+w", "peak RSS");
    bool met = true;
    bool measured = true;
    std::vector<long> peaks;
    for (const uint64_t megabytes : sizes) {
        const std::string package = (folder / "bench.pkg").string();
        if (!WritePackage(package, megabytes * 1000 * 1000)) {
            measured = false;
            break;
        }
        Figures figures;
        const bool ran = RunChild(package, (folder / "out").string(), figures);
        std::error_code ignored;
        fs::remove_all(folder / "out", ignored);
        fs::remove(package, ignored);
        if (!ran) {
            std::fprintf(stderr, "bench: the restore run failed\n");
            measured = false;
            break;
        }
        const double restoreRate = static_cast<double>(figures.bytes) / 1e6 / figures.restoreSeconds;
        const double readRate = static_cast<double>(figures.bytes) / 1e6 / figures.readSeconds;
        const double inflateRate = static_cast<double>(figures.bytes) / 1e6 / figures.inflateSeconds;
        const double writtenRate = static_cast<double>(figures.bytes) / 1e6 / figures.writtenSeconds;
        // A restore writes its files and flushes them before they replace the old ones; the
        // fair floor is the same chunks inflated into the same files. Against bare inflate
        // (in memory) the figure shows what the file system costs.
        const double ratio = restoreRate / writtenRate;
        std::printf("%7llu MB %9.1f MB/s %8.1f MB/s %8.1f MB/s %8.1f MB/s %9.2f %9.2f %7.1f MB\n",
                    static_cast<unsigned long long>(megabytes), restoreRate, readRate, inflateRate, writtenRate,
                    restoreRate / inflateRate, ratio, static_cast<double>(figures.peakKb) / 1024.0);
        std::fflush(stdout);
        met = met && ratio >= 0.8;
        peaks.push_back(figures.peakKb);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (peaks.size() >= 2) {
        const auto [low, high] = std::minmax_element(peaks.begin(), peaks.end());
        const double spread = static_cast<double>(*high - *low) / 1024.0;
        std::printf("peak memory spread across sizes: %.2f MB (target: within 2 MB)\n", spread);
        met = met && spread <= 2.0;
    }
    // Missed targets are a figure to read, not a failure of the run: only a run that
    // could not measure ends with an error.
    std::printf("targets %s\n", met ? "met" : "NOT met");
    return measured ? 0 : 1;
}
