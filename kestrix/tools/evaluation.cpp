#include "tools/evaluation.h"

#include <algorithm>
#include <cmath>

namespace kestrix::tools {
namespace {

// Share of the sorted values below the threshold.
double ShareBelow(const std::vector<int32_t>& sorted, int32_t threshold)
{
    if (sorted.empty()) {
        return 0.0;
    }
    const auto below = std::lower_bound(sorted.begin(), sorted.end(), threshold) - sorted.begin();
    return static_cast<double>(below) / static_cast<double>(sorted.size());
}

}  // namespace

ScoreSets::ScoreSets(std::vector<int32_t> genuine, std::vector<int32_t> impostor)
    : genuine_(std::move(genuine)), impostor_(std::move(impostor))
{
    std::sort(genuine_.begin(), genuine_.end());
    std::sort(impostor_.begin(), impostor_.end());
}

ErrorRates ScoreSets::At(int32_t threshold) const
{
    return ErrorRates{ShareBelow(genuine_, threshold),
                      impostor_.empty() ? 0.0 : 1.0 - ShareBelow(impostor_, threshold)};
}

std::vector<DetPoint> ScoreSets::Curve() const
{
    std::vector<int32_t> thresholds;
    thresholds.reserve(genuine_.size() + impostor_.size() + 1);
    thresholds.insert(thresholds.end(), genuine_.begin(), genuine_.end());
    thresholds.insert(thresholds.end(), impostor_.begin(), impostor_.end());
    std::sort(thresholds.begin(), thresholds.end());
    thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
    thresholds.push_back(thresholds.empty() ? 1 : thresholds.back() + 1);
    std::vector<DetPoint> curve;
    curve.reserve(thresholds.size());
    for (const int32_t t : thresholds) {
        curve.push_back(DetPoint{t, At(t)});
    }
    return curve;
}

DetPoint ScoreSets::EqualErrorRate() const
{
    DetPoint best;
    double closest = 2.0;
    for (const DetPoint& point : Curve()) {
        const double gap = std::fabs(point.rates.falseNonMatch - point.rates.falseMatch);
        if (gap < closest) {
            closest = gap;
            best = point;
        }
    }
    const double mean = (best.rates.falseNonMatch + best.rates.falseMatch) / 2;
    best.rates = ErrorRates{mean, mean};
    return best;
}

DetPoint ScoreSets::AtFalseMatchRate(double falseMatch) const
{
    // The false match rate falls as the threshold rises, the false non-match rate grows:
    // the first threshold that meets the rate is the best one.
    for (const DetPoint& point : Curve()) {
        if (point.rates.falseMatch <= falseMatch) {
            return point;
        }
    }
    return DetPoint{};
}

}  // namespace kestrix::tools
