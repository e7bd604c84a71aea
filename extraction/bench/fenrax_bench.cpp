// How fast FPD_Process runs, per image, on one core: synthetic impressions of 256 x 256 and
// 300 x 300 (typical noise), the whole extraction as the module runs it, and each stage's
// share, timed at the points where the stages hand their results to the dump sink. Beside
// them a reference measured in the same run: one plain 7 x 7 integer convolution of the
// working image, so figures from different machines (or a loaded one) can be compared.
// Medians of many runs, in CPU time of the measuring thread, so that other work on a shared
// machine does not count.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fpsynth/impression.h"
#include "fpsynth/master.h"
#include "interface/module_state.h"
#include "pipeline/extraction_pipeline.h"

namespace {

// CPU time consumed by this thread.
struct Clock {
    using time_point = std::chrono::nanoseconds;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
};
constexpr int kRounds = 40;  // per image

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The stages as they report to the dump sink, in pipeline order; the last one ends with
// the extraction.
constexpr std::array<const char*, 6> kStageNames = {
    "enhancement (smoothing, equalisation)", "block direction and period maps", "ridge filter, holes (bin.raw)",
    "thinning, staircases (thn.raw)",        "skeleton repair (res.raw)",       "minutiae, template, encryption"};

class StageClock final : public fenrax::DumpSink {
public:
    void Start()
    {
        marks_.clear();
        marks_.push_back(Clock::now());
    }
    void Write(const char*, std::span<const uint8_t>) override { marks_.push_back(Clock::now()); }
    void WriteSkeleton(const char*, std::span<const uint8_t>) override { marks_.push_back(Clock::now()); }
    // Milliseconds of each stage, the last one ending now.
    std::vector<double> Stages() const
    {
        std::vector<Clock::time_point> marks = marks_;
        marks.push_back(Clock::now());
        std::vector<double> stages;
        for (size_t i = 1; i < marks.size(); ++i) {
            stages.push_back(Milliseconds(marks[i - 1], marks[i]));
        }
        return stages;
    }

private:
    std::vector<Clock::time_point> marks_;
};

// A plain 7 x 7 convolution with integer weights over the working image: the reference.
int64_t ReferenceConvolution(const std::vector<uint8_t>& image, int32_t width, int32_t height,
                             std::vector<int32_t>& out)
{
    int64_t checksum = 0;
    for (int32_t y = 3; y < height - 3; ++y) {
        for (int32_t x = 3; x < width - 3; ++x) {
            int32_t sum = 0;
            for (int j = -3; j <= 3; ++j) {
                for (int i = -3; i <= 3; ++i) {
                    sum += image[static_cast<size_t>((y + j) * width + x + i)] * (i * 7 + j + 25);
                }
            }
            out[static_cast<size_t>(y * width + x)] = sum;
            checksum += sum;
        }
    }
    return checksum;
}

void Measure(int side)
{
    std::vector<fpsynth::Impression> images;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        fpsynth::MasterOptions m;
        m.seed = 100 + seed;
        m.patternClass = fpsynth::kPatternClasses[seed % fpsynth::kPatternClasses.size()];
        fpsynth::ImpressionOptions o;
        o.width = side;
        o.height = side;
        o.seed = seed;
        images.push_back(fpsynth::RenderImpression(fpsynth::MasterFingerprint::Generate(m), o));
    }
    const fenrax::Geometry g = *fenrax::MakeGeometry(side, side);
    fenrax::ModuleState state;
    fenrax::InitialiseModule(state, side, side, 400);
    std::vector<uint8_t> out(400);
    const fenrax::ExtractionBuffers buffers{state.directionMap, state.periodMap, state.templateBuffer};

    std::vector<double> reference;
    std::vector<double> process;
    std::vector<std::vector<double>> stages(kStageNames.size());
    std::vector<int32_t> convolved(g.PaddedPixels());
    int64_t checksum = 0;
    StageClock clock;
    for (int round = 0; round < kRounds; ++round) {
        for (const fpsynth::Impression& imp : images) {
            const std::vector<uint8_t> working = fenrax::PlaceRawImage(g, imp.image.pixels.data());
            auto start = Clock::now();
            checksum += ReferenceConvolution(working, g.paddedWidth, g.paddedHeight, convolved);
            reference.push_back(Milliseconds(start, Clock::now()));

            start = Clock::now();
            fenrax::ProcessImage(state, imp.image.pixels.data(), out.data(), 0);
            process.push_back(Milliseconds(start, Clock::now()));

            clock.Start();
            fenrax::ExtractTemplate(g, state.format, imp.image.pixels.data(), buffers, clock);
            const std::vector<double> times = clock.Stages();
            for (size_t s = 0; s < stages.size() && s < times.size(); ++s) {
                stages[s].push_back(times[s]);
            }
        }
    }
    const double total = Median(process);
    const double base = Median(reference);
    std::printf("%d x %d (working image %d x %d), %zu images x %d rounds, median ms per image:\n", side, side,
                g.paddedWidth, g.paddedHeight, images.size(), kRounds);
    std::printf("  FPD_Process                              %7.3f  (%.1f x the reference)\n", total, total / base);
    std::printf("  reference: one 7 x 7 convolution         %7.3f\n", base);
    double staged = 0;
    for (const std::vector<double>& s : stages) {
        staged += Median(s);
    }
    for (size_t s = 0; s < stages.size(); ++s) {
        const double m = Median(stages[s]);
        std::printf("    %-38s %7.3f  %4.1f %%\n", kStageNames[s], m, 100 * m / staged);
    }
    if (checksum == 42) {
        std::printf(" ");  // keeps the reference from being optimised away
    }
}

}  // namespace

int main()
{
    Measure(256);
    Measure(300);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the whole benchmark: %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
