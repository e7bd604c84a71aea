// How well a neighbour of one minutia stands for a neighbour of another: distance, line
// angle and relative direction within tolerances that grow with the distance, scored from
// the pair base down by the differences.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "match/match_parameters.h"

namespace kestrix {

inline constexpr int kNeighbourDistances = 1024;  // the distance field's 10 bits

// What the similarity of a neighbour at distance Da needs, computed once for every Da.
struct NeighbourTolerances {
    std::array<int16_t, kNeighbourDistances> distance{};       // tolD = ((Da p5) >> 7) + p2
    std::array<int16_t, kNeighbourDistances> lineAngle{};      // tolA = min(p3, tolD 57 / Da + p6)
    std::array<int32_t, kNeighbourDistances> distanceStep{};   // W1 / tolD
    std::array<int32_t, kNeighbourDistances> lineAngleStep{};  // W1 / tolA
    std::array<int32_t, kNeighbourDistances> top{};            // B + Da 128 / p9
};

constexpr NeighbourTolerances MakeNeighbourTolerances(const MatchParameters& p)
{
    NeighbourTolerances t;
    t.distance[0] = 1;  // an empty slot: never compared
    t.lineAngle[0] = 1;
    for (int da = 1; da < kNeighbourDistances; ++da) {
        const int32_t tolD = ((da * p.DistanceToleranceSlope()) >> 7) + p.DistanceTolerance();
        const int32_t tolA = std::min(p.LineAngleToleranceCap(), tolD * 57 / da + p.LineAngleTolerance());
        const auto k = static_cast<size_t>(da);
        t.distance[k] = static_cast<int16_t>(tolD);
        t.lineAngle[k] = static_cast<int16_t>(tolA);
        t.distanceStep[k] = p.DistanceWeight() / tolD;
        t.lineAngleStep[k] = p.DistanceWeight() / tolA;
        t.top[k] = p.PairBaseScore() + da * 128 / p.DistanceBonusDivisor();
    }
    return t;
}

// The comparisons and enrollment differ only in where growth stops, so one table serves both.
inline constexpr NeighbourTolerances kNeighbourTolerances = MakeNeighbourTolerances(kCompareParameters);
static_assert([] {
    for (size_t k = 0; k < kCompareParameters.p.size(); ++k) {
        if (k != 14 && kCompareParameters.p[k] != kEnrollParameters.p[k]) {
            return false;
        }
    }
    return true;
}());

// An angle difference folded into 0..180.
inline int32_t FoldedAngle(int32_t a, int32_t b)
{
    const int32_t difference = std::abs(a - b);
    return difference > 180 ? 360 - difference : difference;
}

// The score of neighbour (db, ab, rb) standing for neighbour (da, aa, ra), or 0 when any
// difference is beyond its tolerance. da is at least 1.
inline int32_t NeighbourSimilarity(int32_t da, int32_t aa, int32_t ra, int32_t db, int32_t ab, int32_t rb,
                                   int32_t directionTolerance, int32_t directionWeight)
{
    const auto k = static_cast<size_t>(da);
    const int32_t distanceDifference = std::abs(db - da);
    if (distanceDifference > kNeighbourTolerances.distance[k]) {
        return 0;
    }
    const int32_t angleDifference = FoldedAngle(ab, aa);
    if (angleDifference > kNeighbourTolerances.lineAngle[k]) {
        return 0;
    }
    const int32_t directionDifference = FoldedAngle(rb, ra);
    if (directionDifference > directionTolerance) {
        return 0;
    }
    return kNeighbourTolerances.top[k] - kNeighbourTolerances.distanceStep[k] * distanceDifference -
           kNeighbourTolerances.lineAngleStep[k] * angleDifference - directionWeight * directionDifference;
}

}  // namespace kestrix
