// The matching parameters: one block of 32 values, fixed per call site, and the weights
// derived from them. The comparisons stop growing at a score of 6000; enrollment's pair
// scoring never stops early (99999), so that it sees every pair it can match.
#pragma once

#include <array>
#include <cstdint>

namespace kestrix {

struct MatchParameters {
    std::array<int32_t, 32> p;

    constexpr int32_t SeedDirectionWindow() const { return p[1]; }  // degrees either way
    constexpr int32_t DistanceTolerance() const { return p[2]; }    // pixels, constant part
    constexpr int32_t LineAngleToleranceCap() const { return p[3]; }
    constexpr int32_t DirectionTolerance() const { return p[4]; }      // degrees; divisor of wR
    constexpr int32_t DistanceToleranceSlope() const { return p[5]; }  // / 128 per pixel
    constexpr int32_t LineAngleTolerance() const { return p[6]; }      // degrees, constant part
    constexpr int32_t SecondSearchLimit() const { return p[7]; }       // short path, second cluster
    constexpr int32_t DistanceKeptPercent() const { return p[8]; }
    constexpr int32_t DistanceBonusDivisor() const { return p[9]; }
    constexpr int32_t DirectionKeptPercent() const { return p[10]; }
    constexpr int32_t PairBase() const { return p[11]; }              // x 128
    constexpr int32_t ShortPathPenalty() const { return p[12]; }      // per unmatched minutia
    constexpr int32_t LeastLocalSimilarity() const { return p[13]; }  // x 128
    constexpr int32_t FinalScore() const { return p[14]; }            // growth stops here
    constexpr int32_t InnerRingGate() const { return p[15]; }         // degrees
    constexpr int32_t OuterRingGate() const { return p[16]; }
    // Rotation tolerance coefficients c0..c3: the second check (17..20) and the first (21..24).
    constexpr std::array<int32_t, 4> SecondRotationCheck() const { return {p[17], p[18], p[19], p[20]}; }
    constexpr std::array<int32_t, 4> FirstRotationCheck() const { return {p[21], p[22], p[23], p[24]}; }
    constexpr int32_t WeakScore() const { return p[25]; }
    constexpr int32_t WeakCount() const { return p[26]; }
    constexpr int32_t NeighbourAllowance() const { return p[27]; }
    constexpr int32_t OverlapPenalty() const { return p[28]; }  // per unmatched minutia
    constexpr int32_t CoverageFactor() const { return p[29]; }  // / 128
    constexpr int32_t AreaPerMinutia() const { return p[30]; }  // x 16 square pixels
    constexpr int32_t DensityWeight() const { return p[31]; }   // / 128

    // Derived weights, integer arithmetic as written.
    constexpr int32_t PairBaseScore() const { return p[11] * 128; }                                // B
    constexpr int32_t Acceptance() const { return p[13] * 128; }                                   // A
    constexpr int32_t DistanceWeight() const { return ((100 - p[8]) * (p[11] * 128) / 100) / 3; }  // W1
    constexpr int32_t DirectionBase() const { return ((100 - p[10]) * (p[11] * 128) / 100) / 3; }  // W2
    constexpr int32_t DirectionWeight() const { return DirectionBase() / p[4]; }                   // wR
};

// The comparisons' block.
inline constexpr MatchParameters kCompareParameters{{0,   30, 6,   21,   14, 9,  5,  1900, 36, 186, 54,
                                                     100, 0,  147, 6000, 19, 15, 6,  27,   35, 0,   9,
                                                     10,  19, 0,   500,  8,  2,  13, 63,   65, 18}};

// Enrollment's block: the same with no early stop.
inline constexpr MatchParameters kEnrollParameters = [] {
    MatchParameters parameters = kCompareParameters;
    parameters.p[14] = 99999;
    return parameters;
}();

static_assert(kCompareParameters.DistanceWeight() == 2730);
static_assert(kCompareParameters.DirectionBase() == 1962);
static_assert(kCompareParameters.DirectionWeight() == 140);
static_assert(kCompareParameters.PairBaseScore() == 12800);
static_assert(kCompareParameters.Acceptance() == 18816);

}  // namespace kestrix
