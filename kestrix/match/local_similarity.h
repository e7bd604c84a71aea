// The local similarity of a pair of minutiae, one from each template: how well their
// neighbourhoods agree. The ring gates come first (the ridge directions around the two
// minutiae must agree on average); then each neighbour of the first is paired with the
// neighbour of the second that stands for it best, a neighbour of the second claimed
// twice stays with the better claim, and the pair passes when the kept scores add up to
// the acceptance A.
#pragma once

#include <array>
#include <cstdint>

#include "match/match_parameters.h"
#include "match/match_template.h"
#include "match/neighbour_similarity.h"

namespace kestrix {

// Mean difference of two rings over the samples both have (0 when none), each difference
// between 0 and 90 degrees. Bytes are 0..180.
int32_t RingDifference(const std::array<uint8_t, kRingBytes>& a, const std::array<uint8_t, kRingBytes>& b);
int32_t RingDifferencePortable(const std::array<uint8_t, kRingBytes>& a, const std::array<uint8_t, kRingBytes>& b);

// For each neighbour slot k of minutia a (first template), the best score among the
// neighbours of minutia b (second template) and the slot of b that gave it (the first
// one on a tie); an empty slot on either side scores 0. Returns the sum of the scores.
// Two implementations that give the same results: the portable one states the rule,
// the vector one (eight neighbours of b at once) is the one the matcher runs.
int32_t BestNeighbourScores(const MatchTemplate& first, size_t a, const MatchTemplate& second, size_t b,
                            const MatchParameters& p, std::array<int32_t, kNeighbourSlots>& kept,
                            std::array<int8_t, kNeighbourSlots>& slot);
int32_t BestNeighbourScoresPortable(const MatchTemplate& first, size_t a, const MatchTemplate& second, size_t b,
                                    const MatchParameters& p, std::array<int32_t, kNeighbourSlots>& kept,
                                    std::array<int8_t, kNeighbourSlots>& slot);

// The pair (a of first, b of second): its similarity (x 128) when it passes, else -1.
// partner[k] is the minutia of the second template that neighbour slot k of a is paired
// with, kNoNeighbour when none.
inline int32_t LocalSimilarity(const MatchTemplate& first, int a, const MatchTemplate& second, int b,
                               const MatchParameters& p, bool ringGates, std::array<uint8_t, kNeighbourSlots>& partner)
{
    const auto ia = static_cast<size_t>(a);
    const auto ib = static_cast<size_t>(b);
    if (ringGates && (RingDifference(first.outerRing[ia], second.outerRing[ib]) >= p.OuterRingGate() ||
                      RingDifference(first.innerRing[ia], second.innerRing[ib]) >= p.InnerRingGate())) {
        return -1;
    }
    std::array<int32_t, kNeighbourSlots> kept;
    std::array<int8_t, kNeighbourSlots> slot;
    int32_t sum = BestNeighbourScores(first, ia, second, ib, p, kept, slot);
    const int32_t acceptance = p.Acceptance();
    if (sum < acceptance) {
        return -1;
    }
    for (size_t k = 0; k < kNeighbourSlots; ++k) {
        partner[k] = slot[k] < 0 ? kNoNeighbour : second.neighbour[ib][static_cast<size_t>(slot[k])];
    }
    // A neighbour of b claimed by two slots stays with the higher score (the earlier slot
    // on a tie).
    for (size_t k = 1; k < kNeighbourSlots; ++k) {
        if (partner[k] == kNoNeighbour) {
            continue;
        }
        for (size_t earlier = 0; earlier < k; ++earlier) {
            if (partner[earlier] != partner[k]) {
                continue;
            }
            const size_t dropped = kept[k] <= kept[earlier] ? k : earlier;
            sum -= kept[dropped];
            kept[dropped] = 0;
            partner[dropped] = kNoNeighbour;
            break;
        }
    }
    return sum < acceptance ? -1 : sum;
}

}  // namespace kestrix
