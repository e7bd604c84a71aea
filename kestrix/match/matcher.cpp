#include "match/matcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "match/global_correction.h"
#include "match/local_similarity.h"
#include "match/match_scratch.h"

namespace kestrix {
namespace {

// How far, on average, the pairs of a second cluster may lie from where the first
// cluster's alignment carries them, in pixels: about a ridge period.
constexpr double kSecondClusterShift = 10.0;

// The cluster search after the first: only minutiae the first cluster left, and only
// clusters turned like it.
struct SecondSearch {
    double rotation;     // of the first cluster, degrees
    int32_t firstScore;  // s1
};

class Procedure {
public:
    Procedure(const MatchTemplate& first, const MatchTemplate& second, const MatchParameters& p, RingGates gates,
              MatchScratch& s)
        : first_(first),
          second_(second),
          p_(p),
          ringGates_(gates == RingGates::On),
          s_(s),
          stopTotal_(static_cast<int64_t>(p.FinalScore()) * 128)
    {
        std::memset(s_.pairState.data(), 0, static_cast<size_t>(first.count) * static_cast<size_t>(second.count));
        std::memset(s_.takenFirst.data(), 0, s_.takenFirst.size());
        std::memset(s_.takenSecond.data(), 0, s_.takenSecond.size());
    }

    // Every seed pair whose local similarity passes is grown; the cluster of the largest
    // total goes to `best` (the first found on a tie). True when growth passed the final
    // score: `best` is then that cluster and the search ended at once.
    bool Search(Cluster& best, const SecondSearch* second)
    {
        best.count = 0;
        best.total = 0;
        const int32_t window = p_.SeedDirectionWindow();
        for (int a = 0; a < first_.count; ++a) {
            if (s_.takenFirst[static_cast<size_t>(a)] != 0) {
                continue;
            }
            // Candidates within the direction window, through the direction index; a
            // window past 0 or 359 goes on from the other end.
            const int32_t d = first_.d[static_cast<size_t>(a)];
            const int32_t low = d - window;
            const int32_t high = d + window;
            if (low < 0) {
                if (SeedRange(a, Start(low + kIndexDirections), second_.count, best, second) ||
                    SeedRange(a, 0, End(high), best, second)) {
                    return true;
                }
            } else if (high >= kIndexDirections) {
                if (SeedRange(a, Start(low), second_.count, best, second) ||
                    SeedRange(a, 0, End(high - kIndexDirections), best, second)) {
                    return true;
                }
            } else if (SeedRange(a, Start(low), End(high), best, second)) {
                return true;
            }
        }
        return false;
    }

    // The pair's local similarity, from the cache when it was tried before.
    int32_t Similarity(int a, int b)
    {
        const size_t pair = static_cast<size_t>(a) * static_cast<size_t>(second_.count) + static_cast<size_t>(b);
        switch (s_.pairState[pair]) {
            case PairState::Failed:
                return -1;
            case PairState::Passed:
                return s_.pairSimilarity[pair];
            case PairState::Untried:
                break;
        }
        const int32_t sum = LocalSimilarity(first_, a, second_, b, p_, ringGates_, s_.pairPartner[pair]);
        s_.pairState[pair] = sum < 0 ? PairState::Failed : PairState::Passed;
        s_.pairSimilarity[pair] = sum;
        return sum;
    }

    void Take(const Cluster& cluster)
    {
        for (size_t k = 0; k < static_cast<size_t>(cluster.count); ++k) {
            s_.takenFirst[cluster.first[k]] = 1;
            s_.takenSecond[cluster.second[k]] = 1;
        }
    }

private:
    int32_t Start(int32_t direction) const { return second_.firstWithDirection[static_cast<size_t>(direction)]; }
    int32_t End(int32_t direction) const { return second_.firstWithDirection[static_cast<size_t>(direction + 1)]; }

    bool SeedRange(int a, int32_t begin, int32_t end, Cluster& best, const SecondSearch* second)
    {
        for (int b = begin; b < end; ++b) {
            if (s_.takenSecond[static_cast<size_t>(b)] != 0) {
                continue;
            }
            const int32_t sum = Similarity(a, b);
            if (sum < 0) {
                continue;
            }
            // First check of the second search: the seed pair itself is turned like the
            // first cluster.
            if (second != nullptr &&
                !WithinRotation(second_.d[static_cast<size_t>(b)] - first_.d[static_cast<size_t>(a)], *second, sum >> 7,
                                p_.FirstRotationCheck())) {
                continue;
            }
            const bool final = Grow(a, b, sum);
            // Second check: the grown cluster as a whole.
            if (second != nullptr && !ClusterTurnedLikeFirst(*second)) {
                continue;
            }
            if (final) {
                best = s_.growing;
                return true;
            }
            if (s_.growing.total > best.total) {
                best = s_.growing;
            }
        }
        return false;
    }

    bool WithinRotation(double rotation, const SecondSearch& second, int64_t score,
                        const std::array<int32_t, 4>& coefficients) const
    {
        const double difference = std::fabs(std::remainder(rotation - second.rotation, 360.0));
        const int32_t tolerance = RotationTolerance(
            second.firstScore, static_cast<int32_t>(std::min<int64_t>(score, kLargestScore)), coefficients);
        return difference < tolerance;
    }

    bool ClusterTurnedLikeFirst(const SecondSearch& second) const
    {
        std::array<WeightedPair, kMaxTemplateMinutiae> pairs;
        const Cluster& c = s_.growing;
        for (size_t k = 0; k < static_cast<size_t>(c.count); ++k) {
            pairs[k] = WeightedPair{c.first[k], c.second[k], c.similarity[k]};
        }
        const double rotation =
            PairRotation(first_, second_, std::span<const WeightedPair>(pairs.data(), static_cast<size_t>(c.count)));
        return WithinRotation(rotation, second, c.total >> 7, p_.SecondRotationCheck());
    }

    // Depth-first growth from the seed (a, b) into s_.growing; true when the total passed
    // the final score, which ends the procedure.
    bool Grow(int a, int b, int32_t seedSum)
    {
        Cluster& c = s_.growing;
        c.count = 0;
        c.total = 0;
        c.Add(a, b, seedSum);
        s_.takenFirst[static_cast<size_t>(a)] = 2;
        s_.takenSecond[static_cast<size_t>(b)] = 2;
        size_t depth = 0;
        s_.stack[depth++] = GrowthFrame{static_cast<uint8_t>(a), static_cast<uint8_t>(b), 0};
        bool final = false;
        while (depth > 0 && !final) {
            GrowthFrame& frame = s_.stack[depth - 1];
            const size_t pair = static_cast<size_t>(frame.first) * static_cast<size_t>(second_.count) + frame.second;
            bool advanced = false;
            while (frame.nextSlot < kNeighbourSlots) {
                const size_t slot = frame.nextSlot++;
                const uint8_t partner = s_.pairPartner[pair][slot];
                if (partner == kNoNeighbour) {
                    continue;
                }
                const uint8_t neighbour = first_.neighbour[frame.first][slot];
                if (s_.takenFirst[neighbour] != 0 || s_.takenSecond[partner] != 0) {
                    continue;
                }
                const int32_t sum = Similarity(neighbour, partner);
                if (sum < 0) {
                    continue;
                }
                c.Add(neighbour, partner, sum);
                s_.takenFirst[neighbour] = 2;
                s_.takenSecond[partner] = 2;
                if (c.total > stopTotal_) {
                    final = true;
                    break;
                }
                s_.stack[depth++] = GrowthFrame{neighbour, partner, 0};
                advanced = true;
                break;
            }
            if (!advanced && !final) {
                --depth;
            }
        }
        // The growth's own marks go; those of a first cluster stay.
        for (size_t k = 0; k < static_cast<size_t>(c.count); ++k) {
            s_.takenFirst[c.first[k]] = 0;
            s_.takenSecond[c.second[k]] = 0;
        }
        return final;
    }

    const MatchTemplate& first_;
    const MatchTemplate& second_;
    const MatchParameters& p_;
    const bool ringGates_;
    MatchScratch& s_;
    const int64_t stopTotal_;
};

int32_t ScoreOf(int64_t total)
{
    return static_cast<int32_t>(std::min<int64_t>(total >> 7, kLargestScore));
}

// The pairs of one or two clusters, with the partners recorded in the outcome.
size_t RecordPairs(const Cluster& cluster, std::array<WeightedPair, kMaxTemplateMinutiae>& pairs, size_t count,
                   MatchOutcome& outcome)
{
    for (size_t k = 0; k < static_cast<size_t>(cluster.count); ++k) {
        const uint8_t a = cluster.first[k];
        const uint8_t b = cluster.second[k];
        pairs[count++] = WeightedPair{a, b, cluster.similarity[k]};
        outcome.firstPartner[a] = static_cast<int16_t>(b + 1);
        outcome.secondPartner[b] = static_cast<int16_t>(a + 1);
        outcome.similarity[a] = cluster.similarity[k];
    }
    return count;
}

void ClearOverlap(std::span<int16_t> partners)
{
    std::replace(partners.begin(), partners.end(), kInOverlap, kUnmatched);
}

}  // namespace

MatchScratch& ThreadMatchScratch()
{
    thread_local const std::unique_ptr<MatchScratch> scratch = std::make_unique<MatchScratch>();
    return *scratch;
}

const MatchOutcome& MatchTemplates(const MatchTemplate& first, const MatchTemplate& second,
                                   const MatchParameters& parameters, RingGates gates, MatchScratch& scratch)
{
    MatchOutcome& outcome = scratch.outcome;
    outcome = MatchOutcome{};
    if (first.count == 0 || second.count == 0) {
        return outcome;
    }
    const MatchParameters& p = parameters;
    Procedure procedure(first, second, p, gates, scratch);

    // The first stage: the best cluster over every seed.
    Cluster& best = scratch.best;
    const bool final = procedure.Search(best, nullptr);
    std::array<WeightedPair, kMaxTemplateMinutiae> pairs;
    size_t pairCount = RecordPairs(best, pairs, 0, outcome);
    const int32_t s = ScoreOf(best.total);
    const int32_t m = best.count;
    outcome.matched = m;
    if (final || s >= p.FinalScore()) {
        outcome.score = s;
        return outcome;
    }
    if (s == 0) {
        return outcome;
    }

    // The short path: too few pairs or too low a score for an alignment to mean much.
    if ((s < p.WeakScore() || m < p.WeakCount()) && s < p.SecondSearchLimit()) {
        const int32_t shortScore = s - (first.count - m) * p.ShortPathPenalty();
        outcome.score = shortScore <= 0 ? 0 : CorrectForDensity(shortScore, first, second, p);
        return outcome;
    }

    // The global correction.
    const std::span<int16_t> firstPartner(outcome.firstPartner.data(), static_cast<size_t>(first.count));
    const std::span<int16_t> secondPartner(outcome.secondPartner.data(), static_cast<size_t>(second.count));
    const std::span<const WeightedPair> firstPairs(pairs.data(), pairCount);
    outcome.aligned = true;
    outcome.alignment = AlignPairs(first, second, firstPairs);
    MarkOverlap(first, second, outcome.alignment, firstPartner, secondPartner);
    const int32_t s3 = CorrectForOverlap(first, second, firstPairs, s, firstPartner, secondPartner, p);
    outcome.score = s3;
    if (s3 >= p.FinalScore() || s3 < p.SecondSearchLimit()) {
        return outcome;
    }

    // The second-cluster search among the minutiae the first cluster left.
    procedure.Take(best);
    const SecondSearch second2{PairRotation(first, second, firstPairs), s};
    Cluster& runnerUp = scratch.runnerUp;
    procedure.Search(runnerUp, &second2);
    if (runnerUp.count == 0) {
        return outcome;
    }
    // ... and it must lie where the first cluster's alignment puts it: a cluster turned
    // alike but shifted is a coincidence, not more of the same finger.
    std::array<WeightedPair, kMaxTemplateMinutiae> secondPairs;
    for (size_t k = 0; k < static_cast<size_t>(runnerUp.count); ++k) {
        secondPairs[k] = WeightedPair{runnerUp.first[k], runnerUp.second[k], runnerUp.similarity[k]};
    }
    if (!LiesAsAligned(first, second, outcome.alignment,
                       std::span<const WeightedPair>(secondPairs.data(), static_cast<size_t>(runnerUp.count)),
                       kSecondClusterShift)) {
        return outcome;
    }
    // The two clusters merge: one set of pairs, aligned and marked again as a whole.
    ClearOverlap(firstPartner);
    ClearOverlap(secondPartner);
    pairCount = RecordPairs(runnerUp, pairs, pairCount, outcome);
    const std::span<const WeightedPair> merged(pairs.data(), pairCount);
    outcome.matched = static_cast<int32_t>(pairCount);
    outcome.alignment = AlignPairs(first, second, merged);
    MarkOverlap(first, second, outcome.alignment, firstPartner, secondPartner);
    outcome.score =
        CorrectForOverlap(first, second, merged, ScoreOf(best.total + runnerUp.total), firstPartner, secondPartner, p);
    return outcome;
}

}  // namespace kestrix
