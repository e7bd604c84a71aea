// Minutiae as the template formats pack them. Positions are image rows (0..287) and
// columns (0..351); directions are whole degrees counter-clockwise from the direction of
// growing columns (90 points to smaller rows), 1..359 for a detected minutia. A ridge
// ending points from its end into its ridge, a bifurcation away from its stem.
#pragma once

#include <cstdint>

namespace kestrix {

struct Minutia {
    int32_t row = 0;
    int32_t column = 0;
    int32_t direction = 0;
};

inline constexpr uint32_t kNineBits = 0x1FF;

// A Template404 entry: bits 0..8 row, 9..17 column, 18..26 direction.
constexpr uint32_t PackListEntry(const Minutia& m)
{
    return (static_cast<uint32_t>(m.row) & kNineBits) | (static_cast<uint32_t>(m.column) & kNineBits) << 9 |
           (static_cast<uint32_t>(m.direction) & kNineBits) << 18;
}

constexpr Minutia UnpackListEntry(uint32_t word)
{
    return Minutia{static_cast<int32_t>(word & kNineBits), static_cast<int32_t>((word >> 9) & kNineBits),
                   static_cast<int32_t>((word >> 18) & kNineBits)};
}

// The direction a 9052 record is ordered and indexed by: d = 360 - direction, taken into
// 0..359 (a list entry with direction 0 or above 359 gets a d the index can hold).
constexpr int32_t RecordDirection(int32_t direction)
{
    return ((360 - direction % 360) % 360 + 360) % 360;
}

}  // namespace kestrix
