// The working memory of the matching procedure, reused from one comparison to the next:
// the two decoded templates, the local similarity of every pair tried so far (growth from
// different seeds meets the same pairs again), the clusters and the growth stack.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "match/match_template.h"
#include "match/matcher.h"

namespace kestrix {

inline constexpr size_t kMaxPairs = static_cast<size_t>(kMaxTemplateMinutiae) * kMaxTemplateMinutiae;

// A set of corresponding minutiae grown from one seed.
struct Cluster {
    int32_t count = 0;
    int64_t total = 0;  // sum of the pairs' local similarities (x 128)
    std::array<uint8_t, kMaxTemplateMinutiae> first{};
    std::array<uint8_t, kMaxTemplateMinutiae> second{};
    std::array<int32_t, kMaxTemplateMinutiae> similarity{};

    void Add(int a, int b, int32_t sum)
    {
        const auto k = static_cast<size_t>(count++);
        first[k] = static_cast<uint8_t>(a);
        second[k] = static_cast<uint8_t>(b);
        similarity[k] = sum;
        total += sum;
    }
};

enum class PairState : uint8_t { Untried, Failed, Passed };

struct GrowthFrame {
    uint8_t first;
    uint8_t second;
    uint8_t nextSlot;
};

struct MatchScratch {
    // The comparisons decode their templates here, and build those of 404 lists.
    MatchTemplate first;
    MatchTemplate second;
    std::array<uint8_t, kTemplate9052Size> convertedFirst{};
    std::array<uint8_t, kTemplate9052Size> convertedSecond{};

    // Pair (a, b) at a * (second's count) + b.
    std::array<PairState, kMaxPairs> pairState{};
    std::array<int32_t, kMaxPairs> pairSimilarity{};
    // For each neighbour slot of a: the minutia of the second template it was paired with.
    std::array<std::array<uint8_t, kNeighbourSlots>, kMaxPairs> pairPartner{};

    // Minutiae in the cluster being grown, or held by the first cluster during the
    // search for a second one.
    std::array<uint8_t, kMaxTemplateMinutiae> takenFirst{};
    std::array<uint8_t, kMaxTemplateMinutiae> takenSecond{};
    std::array<GrowthFrame, kMaxTemplateMinutiae> stack{};
    Cluster growing;
    Cluster best;
    Cluster runnerUp;

    MatchOutcome outcome;
};

// The documented bound of the procedure's working memory.
inline constexpr size_t kMatchScratchBound = 433640;
static_assert(sizeof(MatchScratch) <= kMatchScratchBound);

}  // namespace kestrix
