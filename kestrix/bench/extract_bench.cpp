// Feature extraction on synthetic impressions of 352 x 288: how fast (processor
// milliseconds per image on one core, median over the set, with each stage's share) beside two baselines
// measured in the same run, and how accurate against the generator's ground truth (clean
// and typical impressions).
//
//     kestrix_extract_bench [--fingers N] [--rounds R]
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/cli/command_line.h"
#include "core/algorithm_tables.h"
#include "core/lookup_tables.h"
#include "extract/extraction_buffers.h"
#include "extract/extractor.h"
#include "extract/oriented_filter.h"
#include "fpsynth/dataset.h"
#include "fpsynth/impression.h"
#include "fpsynth/master.h"
#include "testing/minutia_accuracy.h"

namespace {

const kit::cli::Program kProgram{
    .name = "kestrix_extract_bench",
    .summary =
        "Times feature extraction on synthetic impressions beside two baselines measured in the same\n"
        "run, and measures its accuracy against the generator's ground truth.",
    .options = {{"--fingers", "N", "fingers to render (default 20)"},
                {"--rounds", "R", "timed rounds over the set (default 15)"}},
    .exitCodes = {{0, "the figures were printed"}},
};

// Processor time of this thread: what one core spends, whatever else the machine runs.
struct Clock {
    using time_point = double;  // milliseconds
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
};

double Milliseconds(double d)
{
    return d;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Time spent in each stage, from the end of the one before.
class StageClock final : public kestrix::StageObserver {
public:
    void Start() { last_ = Clock::now(); }
    void StageDone(kestrix::Stage stage, kestrix::ExtractionBuffers&) override
    {
        const auto now = Clock::now();
        spent[static_cast<size_t>(stage)] += Milliseconds(now - last_);
        last_ = now;
    }
    std::array<double, kestrix::kStages> spent{};

private:
    Clock::time_point last_;
};

struct Sample {
    fpsynth::Impression impression;
    bool clean;
};

std::vector<Sample> MakeSamples(int fingers)
{
    std::vector<Sample> samples;
    for (int f = 1; f <= fingers; ++f) {
        fpsynth::MasterOptions m;
        m.seed = fpsynth::FingerSeed(2024, f);
        m.patternClass = fpsynth::kPatternClasses[static_cast<size_t>(f) % fpsynth::kPatternClasses.size()];
        const auto master = fpsynth::MasterFingerprint::Generate(m);
        samples.push_back({fpsynth::RenderImpression(master, fpsynth::CleanImpressionOptions(352, 288, 10 + f)), true});
        fpsynth::ImpressionOptions typical;
        typical.seed = 1000 + static_cast<uint64_t>(f);
        samples.push_back({fpsynth::RenderImpression(master, typical), false});
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    const std::optional<int> fingerCount = line.Number<int>("--fingers", 1, 10000, 20);
    const std::optional<int> roundCount = fingerCount ? line.Number<int>("--rounds", 1, 10000, 15) : std::nullopt;
    if (!fingerCount || !roundCount) {
        return line.ExitCode();
    }
    const int fingers = *fingerCount;
    const int rounds = *roundCount;
    kestrix::AlgorithmTables tables;
    kestrix::BuildAlgorithmTables(tables);
    const std::vector<Sample> samples = MakeSamples(fingers);
    std::vector<uint8_t> record(kestrix::kFeatureRecordSize);
    auto recordSpan = std::span<uint8_t, kestrix::kFeatureRecordSize>(record.data(), record.size());
    auto imageOf = [](const Sample& s) {
        return std::span<const uint8_t, kestrix::kImageSize>(s.impression.image.pixels.data(), kestrix::kImageSize);
    };

    // Accuracy.
    kestrix::testing::Accuracy clean;
    kestrix::testing::Accuracy typical;
    int failures = 0;
    for (const Sample& s : samples) {
        failures += kestrix::ExtractFeatures(imageOf(s), tables, recordSpan) == 0 ? 1 : 0;
        const auto accuracy =
            kestrix::testing::Compare(kestrix::testing::RecordMinutiae(recordSpan), s.impression.minutiae);
        (s.clean ? clean : typical) += accuracy;
    }
    std::printf("accuracy against ground truth (within %.0f pixels and %d degrees), %d fingers:\n",
                kestrix::testing::kPositionTolerance, kestrix::testing::kDirectionTolerance, fingers);
    std::printf("  clean impressions:   precision %5.1f %%  recall %5.1f %%  (%d detected, %d true, %d paired)\n",
                100 * clean.Precision(), 100 * clean.Recall(), clean.detected, clean.truth, clean.paired);
    std::printf("  typical impressions: precision %5.1f %%  recall %5.1f %%  (%d detected, %d true, %d paired)\n",
                100 * typical.Precision(), 100 * typical.Recall(), typical.detected, typical.truth, typical.paired);
    std::printf("  images without a record: %d of %zu\n", failures, samples.size());

    // Speed.
    StageClock stages;
    std::vector<double> perImage;
    for (const Sample& s : samples) {
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            stages.Start();
            const auto start = Clock::now();
            kestrix::ExtractFeatures(imageOf(s), tables, recordSpan, &stages);
            times.push_back(Milliseconds(Clock::now() - start));
        }
        perImage.push_back(Median(times));
    }
    // Baselines: the working memory alone (allocated and cleared), and the 15 x 15 filter of
    // the costliest stage in plain arithmetic over every image pixel.
    std::vector<double> memoryTimes;
    std::vector<double> plainFilterTimes;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        auto buffers = std::make_unique<kestrix::ExtractionBuffers>();
        memoryTimes.push_back(Milliseconds(Clock::now() - start));
        std::copy(samples[0].impression.image.pixels.begin(), samples[0].impression.image.pixels.end(),
                  buffers->work.begin());
        const kestrix::WorkImage work = buffers->Work();
        start = Clock::now();
        for (int row = kestrix::kWorkFirstRow; row <= kestrix::kWorkLastRow; ++row) {
            for (int column = kestrix::kWorkFirstColumn; column <= kestrix::kWorkLastColumn; column += 4) {
                kestrix::FilterFourPlain(work, kestrix::kFilterBank[7][5], row, column,
                                         buffers->Filtered().Row(row) + column);
            }
        }
        plainFilterTimes.push_back(Milliseconds(Clock::now() - start));
    }

    double total = 0;
    for (const double t : stages.spent) {
        total += t;
    }
    std::printf("\nspeed, one core, %zu images x %d rounds:\n", samples.size(), rounds);
    std::printf("  extraction, median per image:           %6.2f ms  (target 5 ms)\n", Median(perImage));
    std::printf("  baseline: working memory, allocated and cleared: %6.2f ms\n", Median(memoryTimes));
    std::printf("  baseline: plain 15 x 15 filter over the image:   %6.2f ms\n", Median(plainFilterTimes));
    std::printf("  share of each stage:\n");
    for (int s = 0; s < kestrix::kStages; ++s) {
        std::printf("    %-22s %5.1f %%\n", kestrix::StageName(static_cast<kestrix::Stage>(s)),
                    100 * stages.spent[static_cast<size_t>(s)] / total);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  peak memory of the whole benchmark: %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
