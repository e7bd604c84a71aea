// Single-template enrollment: three captures, checked for quality and for agreeing with
// each other, merged around the best of them.
#include <algorithm>
#include <memory>

#include "core/template_words.h"
#include "enroll/enrollment.h"
#include "enroll/enrollment_capture.h"
#include "enroll/enrollment_merge.h"
#include "match/match_parameters.h"
#include "match/match_scratch.h"
#include "match/matcher.h"

namespace kestrix {
namespace {

constexpr int32_t kLowQuality = 25;
constexpr int32_t kFewMinutiae = 20;
constexpr int32_t kGoodQuality = 76;
constexpr int32_t kFairQuality = 51;

// The pairs in the order 1-2, 1-3, 2-3.
constexpr std::array<std::array<int, 2>, kCaptures> kPairs = {{{0, 1}, {0, 2}, {1, 2}}};

struct Work {
    std::array<EnrollmentCapture, kCaptures> captures;
    std::array<MatchTemplate, kCaptures> templates;
    std::array<bool, kCaptures> usable{};
    std::array<MatchOutcome, kCaptures> pairs;  // in the order of kPairs
    std::array<uint8_t, kTemplate404Size> merged{};
};

}  // namespace

std::array<int32_t, kCaptures> AdjustQualities(std::array<int32_t, kCaptures> qualities,
                                               const std::array<int32_t, kCaptures>& minutiae)
{
    for (int32_t& q : qualities) {
        if (q < kLowQuality) {
            q += kLowQuality;
        }
    }
    if (std::none_of(minutiae.begin(), minutiae.end(), [](int32_t n) { return n > kFewMinutiae; })) {
        for (int32_t& q : qualities) {
            if (q >= kGoodQuality) {
                q -= 50;
            } else if (q >= kFairQuality) {
                q -= 25;
            }
        }
    }
    return qualities;
}

QualityClass ClassOfQualities(const std::array<int32_t, kCaptures>& qualities)
{
    const int32_t mean = (qualities[0] + qualities[1] + qualities[2]) / 3;
    return mean >= kGoodQuality ? QualityClass::Good : mean >= kFairQuality ? QualityClass::Fair : QualityClass::Poor;
}

int32_t LeastPairScore(QualityClass quality)
{
    switch (quality) {
        case QualityClass::Good:
            return 3200;
        case QualityClass::Fair:
            return 2800;
        case QualityClass::Poor:
            break;
    }
    return 2400;
}

int32_t DecideSingleEnrollment(QualityClass quality, const PairFigures& scores)
{
    const int32_t least = LeastPairScore(quality);
    if (std::any_of(scores.begin(), scores.end(), [least](int32_t s) { return s < least; })) {
        return 0;
    }
    return quality == QualityClass::Poor ? -1 : 1;
}

int32_t ChooseBaseCapture(const std::array<int32_t, kCaptures>& coverage,
                          const std::array<int32_t, kCaptures>& qualities, const PairFigures& matched,
                          const std::array<int32_t, kCaptures>& minutiae)
{
    const int32_t all = std::max(minutiae[0] + minutiae[1] + minutiae[2], 1);
    // Capture k's pairs: 1 has 1-2 and 1-3, 2 has 1-2 and 2-3, 3 has 1-3 and 2-3.
    const std::array<int32_t, kCaptures> pairMatches = {matched[0] + matched[1], matched[0] + matched[2],
                                                        matched[1] + matched[2]};
    int32_t base = 0;
    int64_t bestMerit = -1;
    for (int k = 0; k < kCaptures; ++k) {
        const auto i = static_cast<size_t>(k);
        const int64_t merit = static_cast<int64_t>(coverage[i] + qualities[i]) * (pairMatches[i] * 100 / all);
        if (merit > bestMerit) {
            bestMerit = merit;
            base = k;
        }
    }
    return base;
}

int32_t EnrollSingleTemplate(const std::array<ImageBytes, kCaptures>& images, const AlgorithmTables& tables,
                             const std::array<RecordBytes, kCaptures>& records, RecordBytes enrolled)
{
    const auto work = std::make_unique<Work>();
    std::array<int32_t, kCaptures> qualities{};
    std::array<int32_t, kCaptures> minutiae{};
    std::array<int32_t, kCaptures> coverage{};
    for (size_t k = 0; k < kCaptures; ++k) {
        EnrollmentCapture& capture = work->captures[k];
        ExtractCapture(images[k], tables, capture);
        qualities[k] = capture.quality;
        minutiae[k] = capture.minutiae;
        work->usable[k] =
            DecodeTemplate9052(std::span<const uint8_t, kTemplate9052Size>(capture.record.data(), kTemplate9052Size),
                               work->templates[k]) == TemplateState::Valid;
        const MatchTemplate& t = work->templates[k];
        if (work->usable[k]) {
            coverage[k] = (t.maxRow - t.minRow) * (t.maxColumn - t.minColumn) * 100 / static_cast<int32_t>(kImageSize);
        }
    }
    qualities = AdjustQualities(qualities, minutiae);
    const QualityClass quality = ClassOfQualities(qualities);

    PairFigures scores{};
    PairFigures matched{};
    MatchScratch& scratch = ThreadMatchScratch();
    for (size_t p = 0; p < kCaptures; ++p) {
        const auto [a, b] = kPairs[p];
        if (work->usable[static_cast<size_t>(a)] && work->usable[static_cast<size_t>(b)]) {
            work->pairs[p] =
                MatchTemplates(work->templates[static_cast<size_t>(a)], work->templates[static_cast<size_t>(b)],
                               kEnrollParameters, RingGates::On, scratch);
        }
        scores[p] = work->pairs[p].score;
        matched[p] = work->pairs[p].matched;
    }

    for (size_t k = 0; k < kCaptures; ++k) {
        std::copy(work->captures[k].record.begin(), work->captures[k].record.end(), records[k].begin());
    }
    const int32_t decision = DecideSingleEnrollment(quality, scores);
    if (decision != 1) {
        return decision;
    }

    const int32_t base = ChooseBaseCapture(coverage, qualities, matched, minutiae);
    const auto baseIndex = static_cast<size_t>(base);
    const auto listOf = [&](size_t k) {
        return std::span<const uint8_t, kTemplate404Size>(work->captures[k].record.data() + kTemplate9052Size,
                                                          kTemplate404Size);
    };
    std::copy(listOf(baseIndex).begin(), listOf(baseIndex).end(), work->merged.begin());
    for (size_t p = 0; p < kCaptures; ++p) {
        const auto [a, b] = kPairs[p];
        if (a != base && b != base) {
            continue;
        }
        const auto other = static_cast<size_t>(a == base ? b : a);
        const MatchOutcome& outcome = work->pairs[p];
        // The partners of the base's records, whichever side of the pair it was.
        const std::span<const int16_t> partner(a == base ? outcome.firstPartner.data() : outcome.secondPartner.data(),
                                               static_cast<size_t>(work->templates[baseIndex].count));
        CaptureAlignment alignment;
        if (AlignCapture(work->templates[baseIndex], work->templates[other], partner, alignment)) {
            AddAlignedMinutiae(listOf(other), alignment, work->merged);
        }
    }
    const DirectionMap baseDirections = work->captures[baseIndex].Directions();
    WriteEnrolledRecord(work->merged, baseDirections, tables.angles, enrolled);
    return base + 1;
}

}  // namespace kestrix
