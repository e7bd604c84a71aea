// What the templates are worth, measured on synthetic prints with known minutiae:
//  1. precision and recall of the stored minutiae against the ground truth (position within
//     8 pixels, direction within 30 degrees), on clean and on typically noisy impressions at
//     256 x 256 and 300 x 300;
//  2. the equal error rate of a simple matcher over the templates' minutia lists, on
//     genuine pairs (impressions of one finger) and impostor pairs (of different fingers).
#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "bench/minutiae_matcher.h"
#include "fpsynth/fpsynth.h"
#include "support/minutiae_truth.h"

namespace {

using fenrax::ListedMinutia;
using fenrax::testing::TruthMatch;

constexpr int kTruthFingers = 40;
constexpr int kMatchFingers = 30;
constexpr int kMatchImpressions = 4;
constexpr int kMatchSide = 300;

fpsynth::MasterFingerprint Master(int finger)
{
    fpsynth::MasterOptions m;
    m.seed = fpsynth::FingerSeed(2024, finger);
    m.patternClass = fpsynth::kPatternClasses[static_cast<size_t>(finger) % fpsynth::kPatternClasses.size()];
    return fpsynth::MasterFingerprint::Generate(m);
}

void PrintTruth(const char* what, int side, const TruthMatch& m)
{
    std::printf(
        "  %-8s %d x %d  precision %5.1f %%  recall %5.1f %%  (%d stored, %d true, %d matched, %.0f %% of "
        "them of the same kind)\n",
        what, side, side, 100 * m.Precision(), 100 * m.Recall(), m.detected, m.truth, m.matched,
        m.matched == 0 ? 0.0 : 100.0 * m.sameKind / m.matched);
}

void MeasureAgainstTruth()
{
    std::printf("Against ground truth, %d fingers (every class in turn), one impression each:\n", kTruthFingers);
    for (const int side : {256, 300}) {
        TruthMatch clean;
        TruthMatch noisy;
        for (int finger = 1; finger <= kTruthFingers; ++finger) {
            const fpsynth::MasterFingerprint master = Master(finger);
            const uint64_t seed = fpsynth::ImpressionSeed(master.Seed(), 1);
            const fpsynth::Impression a =
                fpsynth::RenderImpression(master, fpsynth::CleanImpressionOptions(side, side, seed));
            clean += fenrax::testing::MatchWithTruth(fenrax::testing::ExtractMinutiae(a.image), a.minutiae);
            fpsynth::ImpressionOptions o;
            o.width = side;
            o.height = side;
            o.seed = seed;
            const fpsynth::Impression b = fpsynth::RenderImpression(master, o);
            noisy += fenrax::testing::MatchWithTruth(fenrax::testing::ExtractMinutiae(b.image), b.minutiae);
        }
        PrintTruth("clean", side, clean);
        PrintTruth("noisy", side, noisy);
    }
}

void MeasureMatching()
{
    std::printf("Through a simple matcher, %d fingers x %d impressions at %d x %d, typical noise:\n", kMatchFingers,
                kMatchImpressions, kMatchSide, kMatchSide);
    std::vector<std::vector<std::vector<ListedMinutia>>> lists(kMatchFingers);
    for (int finger = 1; finger <= kMatchFingers; ++finger) {
        const fpsynth::MasterFingerprint master = Master(finger);
        for (int i = 1; i <= kMatchImpressions; ++i) {
            fpsynth::ImpressionOptions o;
            o.width = kMatchSide;
            o.height = kMatchSide;
            o.seed = fpsynth::ImpressionSeed(master.Seed(), i);
            lists[static_cast<size_t>(finger - 1)].push_back(
                fenrax::testing::ExtractMinutiae(fpsynth::RenderImpression(master, o).image));
        }
    }
    std::vector<double> genuine;
    std::vector<double> impostor;
    for (int f = 0; f < kMatchFingers; ++f) {
        const auto& impressions = lists[static_cast<size_t>(f)];
        for (size_t i = 0; i < impressions.size(); ++i) {
            for (size_t j = i + 1; j < impressions.size(); ++j) {
                genuine.push_back(fenrax::bench::MatchScore(impressions[i], impressions[j]));
            }
        }
        for (int g = f + 1; g < kMatchFingers; ++g) {
            impostor.push_back(fenrax::bench::MatchScore(impressions[0], lists[static_cast<size_t>(g)][0]));
        }
    }
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v) {
            sum += x;
        }
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    };
    std::printf("  %zu genuine pairs (mean score %.3f), %zu impostor pairs (mean score %.3f)\n", genuine.size(),
                mean(genuine), impostor.size(), mean(impostor));
    std::printf("  equal error rate %.1f %%\n", 100 * fenrax::bench::EqualErrorRate(genuine, impostor));
}

}  // namespace

int main()
{
    MeasureAgainstTruth();
    MeasureMatching();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
