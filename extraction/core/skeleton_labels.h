// The labels of the one-pixel skeleton. Every label is odd, so a pixel belongs to the
// skeleton exactly when its lowest bit is set; a trace may mark a pixel visited with the top
// bit and always clears the mark before its step ends.
#pragma once

#include <cstdint>

namespace fenrax {

inline constexpr uint8_t kNotSkeleton = 0;
inline constexpr uint8_t kRidgePixel = 1;  // two branches
inline constexpr uint8_t kRidgeEnd = 3;    // one branch
inline constexpr uint8_t kJunction = 5;    // three branches: a bifurcation
inline constexpr uint8_t kCrossing = 9;    // four branches
inline constexpr uint8_t kVisitedMark = 0x80;
inline constexpr uint8_t kLabelBits = 0x7F;

inline constexpr bool IsSkeleton(uint8_t value)
{
    return (value & 1) != 0;
}

// A pixel that loses one of its branches: an ending disappears, a bifurcation becomes a
// plain ridge pixel, a crossing a bifurcation.
inline constexpr uint8_t Downgraded(uint8_t label)
{
    switch (label) {
        case kRidgeEnd:
            return kNotSkeleton;
        case kJunction:
            return kRidgePixel;
        case kCrossing:
            return kJunction;
        default:
            return label;
    }
}

}  // namespace fenrax
