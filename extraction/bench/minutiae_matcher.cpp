#include "bench/minutiae_matcher.h"

#include <algorithm>
#include <cmath>

namespace fenrax::bench {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLargestRotation = 60.0;  // degrees between two impressions of one finger
constexpr double kPairDistance = 12.0;     // pixels, after alignment
constexpr double kPairTurn = 25.0;         // degrees, after alignment

double Turn(double a, double b)
{
    return std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
}

// Minutiae of `a` placed on `b` by one alignment, paired greedily one to one.
int PairedUnder(std::span<const ListedMinutia> a, std::span<const ListedMinutia> b, const ListedMinutia& anchorA,
                const ListedMinutia& anchorB, std::vector<bool>& taken)
{
    const double rotation = anchorB.degrees - anchorA.degrees;
    const double c = std::cos(rotation * kPi / 180.0);
    const double s = std::sin(rotation * kPi / 180.0);
    std::fill(taken.begin(), taken.end(), false);
    int paired = 0;
    for (const ListedMinutia& m : a) {
        const double dx = m.column - anchorA.column;
        const double dy = m.row - anchorA.row;
        const double x = anchorB.column + c * dx - s * dy;
        const double y = anchorB.row + s * dx + c * dy;
        const double direction = m.degrees + rotation;
        int best = -1;
        double bestDistance = kPairDistance;
        for (size_t j = 0; j < b.size(); ++j) {
            const double distance = std::hypot(b[j].column - x, b[j].row - y);
            if (!taken[j] && distance <= bestDistance && Turn(b[j].degrees, direction) <= kPairTurn) {
                best = static_cast<int>(j);
                bestDistance = distance;
            }
        }
        if (best >= 0) {
            taken[static_cast<size_t>(best)] = true;
            ++paired;
        }
    }
    return paired;
}

}  // namespace

double MatchScore(std::span<const ListedMinutia> a, std::span<const ListedMinutia> b)
{
    if (a.empty() || b.empty()) {
        return 0.0;
    }
    std::vector<bool> taken(b.size());
    int best = 0;
    for (const ListedMinutia& anchorA : a) {
        for (const ListedMinutia& anchorB : b) {
            if (anchorA.ending != anchorB.ending || Turn(anchorA.degrees, anchorB.degrees) > kLargestRotation) {
                continue;
            }
            best = std::max(best, PairedUnder(a, b, anchorA, anchorB, taken));
        }
    }
    return static_cast<double>(best) * best / (static_cast<double>(a.size()) * static_cast<double>(b.size()));
}

double EqualErrorRate(std::vector<double> genuine, std::vector<double> impostor)
{
    if (genuine.empty() || impostor.empty()) {
        return 0.0;
    }
    std::vector<double> thresholds = genuine;
    thresholds.insert(thresholds.end(), impostor.begin(), impostor.end());
    thresholds.push_back(2.0);  // above every score
    std::sort(thresholds.begin(), thresholds.end());
    std::sort(genuine.begin(), genuine.end());
    std::sort(impostor.begin(), impostor.end());
    double eer = 1.0;
    double closest = 2.0;
    for (const double t : thresholds) {
        // Accepted: score >= t.
        const double refused =
            static_cast<double>(std::lower_bound(genuine.begin(), genuine.end(), t) - genuine.begin()) /
            static_cast<double>(genuine.size());
        const double accepted =
            static_cast<double>(impostor.end() - std::lower_bound(impostor.begin(), impostor.end(), t)) /
            static_cast<double>(impostor.size());
        if (std::fabs(refused - accepted) < closest) {
            closest = std::fabs(refused - accepted);
            eer = (refused + accepted) / 2;
        }
    }
    return eer;
}

}  // namespace fenrax::bench
