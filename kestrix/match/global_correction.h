// What the matcher does with a cluster once it has one: the alignment of its pairs, the
// minutiae left unmatched where the other print was taken, the score corrected for them
// and for how densely the prints are populated, and the tolerance between the rotations
// of two clusters.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "match/match_parameters.h"
#include "match/match_template.h"
#include "match/matcher.h"

namespace kestrix {

// One matched pair and its local similarity, the weight of the pair in the alignment.
struct WeightedPair {
    uint8_t first;
    uint8_t second;
    int32_t similarity;
};

// The rotation of the pairs in degrees (-180..180): the angle whose sine and cosine are
// the weighted sums of those of the pairs' direction differences.
double PairRotation(const MatchTemplate& first, const MatchTemplate& second, std::span<const WeightedPair> pairs);

// Rotation and translation that carry the second template onto the first (least squares
// over the pairs, each weighted by its similarity, for the weighted mean rotation).
Alignment AlignPairs(const MatchTemplate& first, const MatchTemplate& second, std::span<const WeightedPair> pairs);

// How far the pairs, carried by the alignment, land from their partners: the mean
// distance in pixels, weighted by their similarities (0 without pairs).
double AlignedSpread(const MatchTemplate& first, const MatchTemplate& second, const Alignment& alignment,
                     std::span<const WeightedPair> pairs);

// Whether the pairs, carried by the alignment, land on average within `distance` pixels of
// their partners (weighted by their similarities).
bool LiesAsAligned(const MatchTemplate& first, const MatchTemplate& second, const Alignment& alignment,
                   std::span<const WeightedPair> pairs, double distance);

// The spread of an outcome's matched pairs under their own alignment: about 2 pixels when
// they are one placement of one finger, more when growth chained pairs that agree only
// neighbour by neighbour. For judging results; the score does not use it.
double OutcomeSpread(const MatchTemplate& first, const MatchTemplate& second, const MatchOutcome& outcome);

// Marks kInOverlap on every unmatched minutia of either template that, carried into the
// other's frame, falls inside the other's bounding box (bounds included).
void MarkOverlap(const MatchTemplate& first, const MatchTemplate& second, const Alignment& alignment,
                 std::span<int16_t> firstPartner, std::span<int16_t> secondPartner);

// The score s of m pairs after the overlap correction and the density correction: a
// bonus for pairs whose neighbours lie outside the overlap, a penalty per unmatched
// minutia of the first template inside it (except those that lie mostly among free
// neighbours), then the density correction; at least 0.
int32_t CorrectForOverlap(const MatchTemplate& first, const MatchTemplate& second, std::span<const WeightedPair> pairs,
                          int32_t s, std::span<const int16_t> firstPartner, std::span<const int16_t> secondPartner,
                          const MatchParameters& p);

// x + (x D / (p30 16) - x) p31 / 128 with D the mean area per minutia of the two
// templates' bounding boxes, truncated, at least 0.
int32_t CorrectForDensity(int32_t x, const MatchTemplate& first, const MatchTemplate& second, const MatchParameters& p);

// The rotation two clusters of scores s1 and s2 may differ by, in degrees, with the
// coefficients c0..c3 of one of the two checks.
int32_t RotationTolerance(int32_t s1, int32_t s2, const std::array<int32_t, 4>& c);

}  // namespace kestrix
