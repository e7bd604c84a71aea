#include "core/arctangent.h"

#include <algorithm>
#include <cstdlib>

#include "core/lookup_tables.h"

namespace kestrix {

int32_t Arctangent(int32_t y, int32_t x, const AngleScale& angles)
{
    if (x == 0) {
        return y >= 0 ? angles.quarterTurn : angles.halfTurn + angles.quarterTurn;
    }
    if (y == 0) {
        return x >= 0 ? 0 : angles.halfTurn;
    }
    // 64 bits: a tangent beyond the last threshold counts every one of them.
    const int64_t tangent = std::llabs(static_cast<int64_t>(angles.scale) * y / x);
    // The thresholds rise, so the count of those reached is where the first one above
    // the tangent stands.
    const auto reached =
        static_cast<int32_t>(std::upper_bound(kTangentThreshold.begin(), kTangentThreshold.end(), tangent,
                                              [](int64_t t, int32_t threshold) { return t < threshold; }) -
                             kTangentThreshold.begin());
    if (y > 0) {
        return x > 0 ? reached : angles.halfTurn - reached;
    }
    // Just below a full turn with no threshold reached is a full turn, which is 0.
    return x < 0 ? angles.halfTurn + reached : reached == 0 ? 0 : angles.fullTurn - reached;
}

}  // namespace kestrix
