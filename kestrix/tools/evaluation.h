// Accuracy figures from the scores of genuine pairs (two impressions of one finger) and
// impostor pairs (impressions of two fingers): the error rates at a threshold, the
// equal error rate, and the false non-match rate where the false match rate first falls
// to 1 % and to 0.1 %.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kestrix::tools {

struct ErrorRates {
    double falseNonMatch = 0;  // share of genuine scores below the threshold
    double falseMatch = 0;     // share of impostor scores at or above it
};

// One point of the trade-off: the rates when scores from `threshold` up count as matches.
struct DetPoint {
    int32_t threshold = 0;
    ErrorRates rates;
};

class ScoreSets {
public:
    ScoreSets(std::vector<int32_t> genuine, std::vector<int32_t> impostor);

    const std::vector<int32_t>& Genuine() const { return genuine_; }
    const std::vector<int32_t>& Impostor() const { return impostor_; }

    ErrorRates At(int32_t threshold) const;
    // Every threshold where a rate changes (each distinct score, and one above the highest).
    std::vector<DetPoint> Curve() const;
    // Where the two rates meet: their mean at the threshold where they are closest.
    DetPoint EqualErrorRate() const;
    // The lowest false non-match rate among thresholds whose false match rate is at most
    // `falseMatch`.
    DetPoint AtFalseMatchRate(double falseMatch) const;

private:
    std::vector<int32_t> genuine_;   // ascending
    std::vector<int32_t> impostor_;  // ascending
};

}  // namespace kestrix::tools
