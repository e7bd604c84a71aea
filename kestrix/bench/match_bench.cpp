// Comparisons on templates extracted from synthetic captures, genuine and impostor pairs
// mixed: how many a second one core does for each kind (9052 vs 9052, 404 vs 9052, 404
// vs 404), beside baselines measured in the same run; the working memory of a
// comparison and the allocations made while comparing; and 1:N searches per second over
// a gallery of 10,000 records on every core.
//
//     kestrix_match_bench [--fingers N] [--seconds S]
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/cli/command_line.h"
#include "core/algorithm_tables.h"
#include "core/template_words.h"
#include "extract/extractor.h"
#include "match/comparisons.h"
#include "match/match_scratch.h"
#include "search/gallery_search.h"
#include "testing/synthetic_set.h"

// Every allocation of the process is counted, to show that comparisons make none.
namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace kestrix;
using Record = std::array<uint8_t, kFeatureRecordSize>;

// Processor time of this thread in seconds.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Processor time of every thread of the process in seconds.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs `once` over all ordered pairs of distinct records, round after round, until the
// time is spent; the rate per second of processor time.
template <typename Compare>
double PairsPerSecond(const std::vector<Record>& records, double seconds, Compare compare, long& sink)
{
    long pairs = 0;
    const double start = ThreadSeconds();
    double spent = 0;
    while (spent < seconds) {
        for (size_t a = 0; a < records.size(); ++a) {
            for (size_t b = 0; b < records.size(); ++b) {
                if (a != b) {
                    sink += compare(records[a], records[b]);
                    ++pairs;
                }
            }
        }
        spent = ThreadSeconds() - start;
    }
    return static_cast<double>(pairs) / spent;
}

std::span<const uint8_t, kTemplate9052Size> Of9052(const Record& r)
{
    return std::span<const uint8_t, kTemplate9052Size>(r.data(), kTemplate9052Size);
}

std::span<const uint8_t, kTemplate404Size> Of404(const Record& r)
{
    return std::span<const uint8_t, kTemplate404Size>(r.data() + kTemplate9052Size, kTemplate404Size);
}

const kit::cli::Program kProgram{
    .name = "kestrix_match_bench",
    .summary =
        "Times the three kinds of comparison on templates of synthetic captures beside two baselines\n"
        "measured in the same run, counts the working memory and allocations of a comparison, and\n"
        "times 1:N searches over a gallery of 10,000 records on every core.",
    .options = {{"--fingers", "N", "fingers to render, 4 captures each (2 to 10000, default 25)"},
                {"--seconds", "S", "processor seconds to spend on each timing (1 to 600, default 2)"}},
    .exitCodes = {{0, "the figures were printed"}},
};

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    const std::optional<int> fingerCount = line.Number<int>("--fingers", 2, 10000, 25);
    const std::optional<int> secondCount = fingerCount ? line.Number<int>("--seconds", 1, 600, 2) : std::nullopt;
    if (!secondCount) {
        return line.ExitCode();
    }
    const int fingers = *fingerCount;
    const double seconds = *secondCount;
    constexpr int kImpressions = 4;
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);

    std::printf("extracting %d captured impressions of %d synthetic fingers...\n", fingers * kImpressions, fingers);
    std::vector<Record> records;
    long minutiae = 0;
    for (int f = 1; f <= fingers; ++f) {
        const auto master = testing::SyntheticMaster(31, f);
        for (int i = 1; i <= kImpressions; ++i) {
            const auto image = testing::SyntheticImage(master, 31, f, i, testing::ImpressionKind::Captured);
            Record record{};
            if (ExtractFeatures(std::span<const uint8_t, kImageSize>(image.data(), kImageSize), tables, record) == 1) {
                records.push_back(record);
                minutiae += Word(record, 0) >> 16;
            }
        }
    }
    const size_t n = records.size();
    std::printf("%zu records, %.1f minutiae each on average; %zu ordered pairs a round, %.1f %% of them genuine\n\n", n,
                static_cast<double>(minutiae) / static_cast<double>(n), n * (n - 1),
                100.0 * (kImpressions - 1) / static_cast<double>(n - 1));

    long sink = 0;
    MatchScratch& scratch = ThreadMatchScratch();
    auto decoded = std::make_unique<std::array<MatchTemplate, 2>>();
    const long allocationsBefore = allocations.load();
    const double rate9052 = PairsPerSecond(
        records, seconds,
        [&](const Record& a, const Record& b) { return Score9052vs9052(Of9052(a), Of9052(b), scratch); }, sink);
    const long allocationsDuring = allocations.load() - allocationsBefore;
    const double rateMixed = PairsPerSecond(
        records, seconds,
        [&](const Record& a, const Record& b) { return Score404vs9052(Of404(a), Of9052(b), tables.angles, scratch); },
        sink);
    const double rate404 = PairsPerSecond(
        records, seconds,
        [&](const Record& a, const Record& b) { return Score404vs404(Of404(a), Of404(b), tables.angles, scratch); },
        sink);

    // Baselines: what every 9052 comparison pays before matching (reading and checking
    // both templates), and a plain loop over every pair of minutiae of the two templates.
    const double rateDecode = PairsPerSecond(
        records, seconds,
        [&](const Record& a, const Record& b) {
            return static_cast<int>(DecodeTemplate9052(Of9052(a), (*decoded)[0])) +
                   static_cast<int>(DecodeTemplate9052(Of9052(b), (*decoded)[1]));
        },
        sink);
    const double rateLoop = PairsPerSecond(
        records, seconds,
        [&](const Record& a, const Record& b) {
            const uint32_t na = Word(a, 0) >> 16;
            const uint32_t nb = Word(b, 0) >> 16;
            int close = 0;
            for (uint32_t i = 0; i < na; ++i) {
                const uint32_t wa = Word(a, 1 + kRecordWords * i);
                for (uint32_t j = 0; j < nb; ++j) {
                    const uint32_t wb = Word(b, 1 + kRecordWords * j);
                    const int dr = static_cast<int>((wa >> 9) & 0x1FF) - static_cast<int>((wb >> 9) & 0x1FF);
                    const int dc = static_cast<int>((wa >> 18) & 0x1FF) - static_cast<int>((wb >> 18) & 0x1FF);
                    close += dr * dr + dc * dc < 100 ? 1 : 0;
                }
            }
            return close;
        },
        sink);

    std::printf("comparisons per second of processor time, one core (target 50000 for 9052 vs 9052):\n");
    std::printf("  9052 vs 9052                       %9.0f\n", rate9052);
    std::printf("  404 vs 9052                        %9.0f\n", rateMixed);
    std::printf("  404 vs 404                         %9.0f\n", rate404);
    std::printf("baselines of the same run:\n");
    std::printf("  reading and checking two templates %9.0f\n", rateDecode);
    std::printf("  plain loop over all minutia pairs  %9.0f\n", rateLoop);
    std::printf("working memory of a comparison: %zu bytes (bound %zu), made once per thread;\n", sizeof(MatchScratch),
                kMatchScratchBound);
    std::printf("allocations during the 9052 comparisons: %ld\n\n", allocationsDuring);

    // 1:N: a gallery of 10,000 records made of the extracted ones over and over.
    constexpr size_t kGallery = 10000;
    std::vector<uint8_t> galleryBytes(kGallery * kFeatureRecordSize);
    for (size_t k = 0; k < kGallery; ++k) {
        std::copy(records[k % n].begin(), records[k % n].end(), galleryBytes.begin() + k * kFeatureRecordSize);
    }
    const Gallery gallery(galleryBytes);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    int searches = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    const double processStart = ProcessSeconds();
    double wall = 0;
    size_t found = 0;
    while (wall < seconds || searches < 2) {
        found += gallery.Search(gallery.Templates()[static_cast<size_t>(searches) % n], 2805, 0).size();
        ++searches;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    const double processSpent = ProcessSeconds() - processStart;
    std::printf("1:N search over %zu records (each of the %zu extracted records %zu times), %u threads:\n", kGallery, n,
                kGallery / n, cores);
    std::printf("  %.2f searches per second of elapsed time (%.0f comparisons per second), %.1f candidates each\n",
                searches / wall, searches * static_cast<double>(kGallery) / wall,
                static_cast<double>(found) / searches);
    std::printf("  %.2f searches per second of processor time (one core's share: %.0f comparisons per second)\n",
                searches / processSpent, searches * static_cast<double>(kGallery) / processSpent);
    std::printf("  (elapsed time shows the machine's other work; processor time does not)\n");
    std::printf("(checksum %ld)\n", sink);
    return 0;
}
