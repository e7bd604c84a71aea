// A minutia as the detection finds it and the template stores it.
#pragma once

#include <cstdint>

namespace fenrax {

inline constexpr uint8_t kRidgeEnding = 1;
inline constexpr uint8_t kBifurcation = 0;

// Direction in units of 360/128 degrees from +x towards +y (rows grow downwards), pointing
// from an ending into its ridge and from a bifurcation away from the ridge that enters it;
// position in pixels from the raw image's centre.
struct MinutiaCandidate {
    int32_t direction = 0;  // 0..127
    uint8_t type = kRidgeEnding;
    int32_t rx = 0;
    int32_t ry = 0;

    friend bool operator==(const MinutiaCandidate&, const MinutiaCandidate&) = default;
};

}  // namespace fenrax
