// Multi-template enrollment: of three stored records and three new captures, the two that
// agree best with the rest.
#include <algorithm>
#include <memory>

#include "enroll/enrollment.h"
#include "enroll/enrollment_capture.h"
#include "match/match_parameters.h"
#include "match/match_scratch.h"
#include "match/matcher.h"

namespace kestrix {
namespace {

struct Standing {
    std::array<int32_t, kCandidates> agreements{};
    std::array<int64_t, kCandidates> sums{};
};

Standing StandingOf(const ScoreTable& scores)
{
    Standing standing;
    for (size_t i = 0; i < kCandidates; ++i) {
        for (size_t j = 0; j < kCandidates; ++j) {
            if (i == j) {
                continue;
            }
            standing.sums[i] += scores[i][j];
            standing.agreements[i] += scores[i][j] >= kAgreementScore ? 1 : 0;
        }
    }
    return standing;
}

// Among the candidates `eligible` lets through: the largest key, then the largest sum,
// then the lower index; -1 when none is eligible.
template <typename Eligible, typename Key>
int Choose(const Standing& standing, Eligible eligible, Key key)
{
    int chosen = -1;
    for (int i = 0; i < kCandidates; ++i) {
        if (!eligible(i)) {
            continue;
        }
        const auto k = static_cast<size_t>(i);
        if (chosen < 0) {
            chosen = i;
            continue;
        }
        const auto c = static_cast<size_t>(chosen);
        if (key(i) > key(chosen) || (key(i) == key(chosen) && standing.sums[k] > standing.sums[c])) {
            chosen = i;
        }
    }
    return chosen;
}

}  // namespace

int32_t ChooseBestTwo(const ScoreTable& scores)
{
    const Standing standing = StandingOf(scores);
    const auto complete = [&](int i) { return standing.agreements[static_cast<size_t>(i)] == kCandidates - 1; };
    const auto noKey = [](int) { return 0; };
    const auto agreement = [&](int i) { return standing.agreements[static_cast<size_t>(i)]; };
    const int completeCount = static_cast<int>(std::count_if(standing.agreements.begin(), standing.agreements.end(),
                                                             [](int32_t a) { return a == kCandidates - 1; }));

    int best = -1;
    int second = -1;
    if (completeCount >= 2) {
        best = Choose(standing, complete, noKey);
        second = Choose(
            standing, [&](int i) { return complete(i) && i != best; }, noKey);
    } else if (completeCount == 1) {
        best = Choose(standing, complete, noKey);
        second = Choose(
            standing, [&](int i) { return !complete(i); }, agreement);
    } else {
        best = Choose(
            standing, [](int) { return true; }, agreement);
        const auto b = static_cast<size_t>(best);
        // The columns, other than the best's own, where the best or the candidate agrees.
        const auto coverage = [&](int i) {
            int32_t covered = 0;
            for (size_t column = 0; column < kCandidates; ++column) {
                if (column != b && (scores[b][column] >= kAgreementScore ||
                                    scores[static_cast<size_t>(i)][column] >= kAgreementScore)) {
                    ++covered;
                }
            }
            return covered;
        };
        second = Choose(
            standing, [&](int i) { return i != best && coverage(i) == kCandidates - 1; }, noKey);
        if (second < 0) {
            return 0;
        }
    }
    return 10 * (best + 1) + (second + 1);
}

int32_t EnrollMultiTemplate(const std::array<StoredRecordBytes, kCaptures>& stored,
                            const std::array<ImageBytes, kCaptures>& images, const AlgorithmTables& tables,
                            RecordBytes best, RecordBytes second)
{
    struct Work {
        std::array<std::array<uint8_t, kFeatureRecordSize>, kCandidates> records{};
        std::array<MatchTemplate, kCandidates> templates;
        std::array<bool, kCandidates> usable{};
        EnrollmentCapture capture;
    };
    const auto work = std::make_unique<Work>();
    for (size_t k = 0; k < kCaptures; ++k) {
        std::copy(stored[k].begin(), stored[k].end(), work->records[k].begin());
        ExtractCapture(images[k], tables, work->capture);
        work->records[kCaptures + k] = work->capture.record;
    }
    for (size_t k = 0; k < kCandidates; ++k) {
        work->usable[k] =
            DecodeTemplate9052(std::span<const uint8_t, kTemplate9052Size>(work->records[k].data(), kTemplate9052Size),
                               work->templates[k]) == TemplateState::Valid;
    }

    ScoreTable scores{};
    MatchScratch& scratch = ThreadMatchScratch();
    for (size_t i = 0; i < kCandidates; ++i) {
        for (size_t j = i + 1; j < kCandidates; ++j) {
            if (work->usable[i] && work->usable[j]) {
                scores[i][j] = scores[j][i] =
                    MatchTemplates(work->templates[i], work->templates[j], kEnrollParameters, RingGates::On, scratch)
                        .score;
            }
        }
    }
    const int32_t result = ChooseBestTwo(scores);
    if (result == 0) {
        return 0;
    }
    const auto& chosenBest = work->records[static_cast<size_t>(result / 10 - 1)];
    const auto& chosenSecond = work->records[static_cast<size_t>(result % 10 - 1)];
    std::copy(chosenBest.begin(), chosenBest.end(), best.begin());
    std::copy(chosenSecond.begin(), chosenSecond.end(), second.begin());
    return result;
}

}  // namespace kestrix
