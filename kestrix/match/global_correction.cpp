/*
 * Aligns two templates from weighted minutia pairs and corrects a match score for the overlap and
 * density that the alignment reveals. The rotation is a weighted mean of angle differences and the
 * shift a weighted mean offset; SumDistances measures how far the aligned pairs stay apart.
 * MarkOverlap must run first, because CorrectForOverlap reads its kInOverlap marks and then hands
 * its result to CorrectForDensity.
 */
#include "match/global_correction.h"

#include <algorithm>
#include <cmath>

namespace kestrix {
namespace {

// Converts degrees to radians here and, by division, back again in PairRotation.
constexpr double kRadiansPerDegree = 0.017453294;

bool Inside(double row, double column, const MatchTemplate& t)
{
    return row >= t.minRow && row <= t.maxRow && column >= t.minColumn && column <= t.maxColumn;
}

// Neighbours of minutia i that are neither matched nor in the overlap.
int32_t FreeNeighbours(const MatchTemplate& t, size_t i, std::span<const int16_t> partner)
{
    int32_t free = 0;
    for (size_t k = 0; k < kNeighbourSlots; ++k) {
        // A distance of 0 marks an empty slot. A neighbour counts only while it is still
        // kUnmatched, so marking it matched or kInOverlap removes it.
        if (t.distance[i][k] != 0 && partner[t.neighbour[i][k]] == kUnmatched) {
            ++free;
        }
    }
    return free;
}

}  // namespace

double PairRotation(const MatchTemplate& first, const MatchTemplate& second, std::span<const WeightedPair> pairs)
{
    // Summing weighted sines and cosines averages the angles on the circle: differences of 350 and
    // 10 degrees give 0, not 180. With no pairs, atan2(0, 0) gives 0, so there is no rotation.
    double sines = 0;
    double cosines = 0;
    for (const WeightedPair& pair : pairs) {
        const double delta = (second.d[pair.second] - first.d[pair.first]) * kRadiansPerDegree;
        sines += pair.similarity * std::sin(delta);
        cosines += pair.similarity * std::cos(delta);
    }
    return std::atan2(sines, cosines) / kRadiansPerDegree;
}

// The shift is the weighted mean of each first point minus its second point rotated by phi, the
// same mapping SumDistances applies. Without positive weight the shifts keep Alignment's defaults.
Alignment AlignPairs(const MatchTemplate& first, const MatchTemplate& second, std::span<const WeightedPair> pairs)
{
    Alignment alignment;
    const double phi = PairRotation(first, second, pairs) * kRadiansPerDegree;
    alignment.cosine = std::cos(phi);
    alignment.sine = std::sin(phi);
    double weights = 0;
    double rows = 0;
    double columns = 0;
    for (const WeightedPair& pair : pairs) {
        const double ra = first.row[pair.first];
        const double ca = first.column[pair.first];
        const double rb = second.row[pair.second];
        const double cb = second.column[pair.second];
        weights += pair.similarity;
        rows += pair.similarity * (ra - rb * alignment.cosine + cb * alignment.sine);
        columns += pair.similarity * (ca - cb * alignment.cosine - rb * alignment.sine);
    }
    if (weights > 0) {
        alignment.rowShift = rows / weights;
        alignment.columnShift = columns / weights;
    }
    return alignment;
}

namespace {

struct WeightedDistance {
    double weights = 0;
    double distances = 0;
};

WeightedDistance SumDistances(const MatchTemplate& first, const MatchTemplate& second, const Alignment& alignment,
                              std::span<const WeightedPair> pairs)
{
    WeightedDistance sum;
    for (const WeightedPair& pair : pairs) {
        const double rb = second.row[pair.second];
        const double cb = second.column[pair.second];
        // Maps the second minutia into the first's frame; the weighted distance to its partner is
        // then summed.
        const double row = rb * alignment.cosine - cb * alignment.sine + alignment.rowShift;
        const double column = rb * alignment.sine + cb * alignment.cosine + alignment.columnShift;
        sum.weights += pair.similarity;
        sum.distances += pair.similarity * std::hypot(row - first.row[pair.first], column - first.column[pair.first]);
    }
    return sum;
}

}  // namespace

double AlignedSpread(const MatchTemplate& first, const MatchTemplate& second, const Alignment& alignment,
                     std::span<const WeightedPair> pairs)
{
    const WeightedDistance sum = SumDistances(first, second, alignment, pairs);
    return sum.weights > 0 ? sum.distances / sum.weights : 0;
}

bool LiesAsAligned(const MatchTemplate& first, const MatchTemplate& second, const Alignment& alignment,
                   std::span<const WeightedPair> pairs, double distance)
{
    const WeightedDistance sum = SumDistances(first, second, alignment, pairs);
    // No weight gives false here, while AlignedSpread gives 0 for the same case.
    return sum.weights > 0 && sum.distances / sum.weights < distance;
}

double OutcomeSpread(const MatchTemplate& first, const MatchTemplate& second, const MatchOutcome& outcome)
{
    std::array<WeightedPair, kMaxTemplateMinutiae> pairs;
    size_t count = 0;
    for (size_t i = 0; i < static_cast<size_t>(first.count); ++i) {
        const int16_t partner = outcome.firstPartner[i];
        // Partners are stored one-based; only values from 1 to second.count name a minutia of
        // second.
        if (partner > 0 && partner <= second.count) {
            pairs[count++] =
                WeightedPair{static_cast<uint8_t>(i), static_cast<uint8_t>(partner - 1), outcome.similarity[i]};
        }
    }
    const std::span<const WeightedPair> matched(pairs.data(), count);
    return AlignedSpread(first, second, AlignPairs(first, second, matched), matched);
}

void MarkOverlap(const MatchTemplate& first, const MatchTemplate& second, const Alignment& alignment,
                 std::span<int16_t> firstPartner, std::span<int16_t> secondPartner)
{
    const double c = alignment.cosine;
    const double s = alignment.sine;
    for (size_t i = 0; i < static_cast<size_t>(first.count); ++i) {
        if (firstPartner[i] != kUnmatched) {
            continue;
        }
        // This is the inverse mapping: undo the shift, then rotate by minus phi to test a first
        // minutia against second's box. The loop below maps second forward instead. Only
        // kUnmatched entries change.
        const double dr = first.row[i] - alignment.rowShift;
        const double dc = first.column[i] - alignment.columnShift;
        if (Inside(dr * c + dc * s, -dr * s + dc * c, second)) {
            firstPartner[i] = kInOverlap;
        }
    }
    for (size_t j = 0; j < static_cast<size_t>(second.count); ++j) {
        if (secondPartner[j] != kUnmatched) {
            continue;
        }
        const double r = second.row[j];
        const double col = second.column[j];
        if (Inside(r * c - col * s + alignment.rowShift, r * s + col * c + alignment.columnShift, first)) {
            secondPartner[j] = kInOverlap;
        }
    }
}

int32_t CorrectForOverlap(const MatchTemplate& first, const MatchTemplate& second, std::span<const WeightedPair> pairs,
                          int32_t s, std::span<const int16_t> firstPartner, std::span<const int16_t> secondPartner,
                          const MatchParameters& p)
{
    const auto m = static_cast<int32_t>(pairs.size());
    int32_t u = 0;
    // For each pair, u adds the larger of the two sides' free neighbour counts.
    for (const WeightedPair& pair : pairs) {
        u += std::max(FreeNeighbours(first, pair.first, firstPartner),
                      FreeNeighbours(second, pair.second, secondPartner));
    }
    int32_t covered = 0;  // C: matched or in the overlap
    int32_t excused = 0;  // E: in the overlap, but among free neighbours
    // An overlap minutia is excused when at most NeighbourAllowance of its slots are empty or
    // taken by matched or overlap minutiae.
    const int32_t freeEnough = static_cast<int32_t>(kNeighbourSlots) - p.NeighbourAllowance();
    for (size_t i = 0; i < static_cast<size_t>(first.count); ++i) {
        if (firstPartner[i] == kUnmatched) {
            continue;
        }
        ++covered;
        if (firstPartner[i] == kInOverlap && FreeNeighbours(first, i, firstPartner) >= freeEnough) {
            ++excused;
        }
    }
    const int32_t slots = static_cast<int32_t>(kNeighbourSlots) * m;
    // With slots 80, u 20, s 1000 and a factor of 128, the coverage term adds 1000 * 20 / 60 =
    // 333. When slots equals u, including the no-pairs case, the term adds nothing instead of
    // dividing by zero.
    const double coverage = slots == u ? 0.0 : static_cast<double>(s) * u / (slots - u) * p.CoverageFactor() / 128.0;
    // covered minus the m matched minutiae and the excused ones leaves the overlap minutiae, each
    // of which is penalised.
    const double corrected = s + coverage - static_cast<double>(covered - excused - m) * p.OverlapPenalty();
    const auto s2 = static_cast<int32_t>(std::clamp(corrected, 0.0, static_cast<double>(kLargestScore)));
    return CorrectForDensity(s2, first, second, p);
}

int32_t CorrectForDensity(int32_t x, const MatchTemplate& first, const MatchTemplate& second, const MatchParameters& p)
{
    const auto areaPerMinutia = [](const MatchTemplate& t) {
        return static_cast<double>(t.maxRow - t.minRow) * (t.maxColumn - t.minColumn) / t.count;
    };
    const double d = (areaPerMinutia(first) + areaPerMinutia(second)) / 2;
    // Moves x toward x * d / (16 * AreaPerMinutia) by DensityWeight / 128. At a weight of 128, d
    // at 32 times the parameter doubles x, and d at 16 times leaves x as it is.
    const double corrected = x + (x * d / (p.AreaPerMinutia() * 16.0) - x) * p.DensityWeight() / 128.0;
    return static_cast<int32_t>(std::clamp(corrected, 0.0, static_cast<double>(kLargestScore)));
}

int32_t RotationTolerance(int32_t s1, int32_t s2, const std::array<int32_t, 4>& c)
{
    // Uses 64-bit arithmetic because s1 * s2 alone can exceed 32 bits. The result is about c0 +
    // (c1 s1 + c2 s2) / 16384 + c3 s1 s2 / 2^28, so both scores at 0 give c0.
    const int64_t a = s1;
    const int64_t b = s2;
    return static_cast<int32_t>(
        (((a * b * c[3]) >> 21) + ((b * c[2]) >> 7) + ((a * c[1]) >> 7) + (int64_t{c[0]} << 7)) >> 7);
}

}  // namespace kestrix
