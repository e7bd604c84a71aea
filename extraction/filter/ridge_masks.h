// The oriented ridge masks: for each of three sizes (5 x 5, 7 x 7, 9 x 9) and each of the
// eight ridge directions, a positive band along the direction with negative side lobes.
// Convolved with a dark ridge on a light background they give a strongly negative sum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fenrax {

inline constexpr int kMaskSizes = 3;
inline constexpr int kMaskDirections = 8;
inline constexpr int kLargestMaskSide = 9;

struct RidgeMask {
    int side = 0;  // 5, 7 or 9
    // Row-major, row j and column i from -(side-1)/2 at the top left; rows run downwards.
    std::array<int16_t, kLargestMaskSide * kLargestMaskSide> weights{};

    int Weight(int row, int column) const { return weights[static_cast<size_t>(row * side + column)]; }
};

// sizeIndex 0, 1, 2 for 5 x 5, 7 x 7, 9 x 9; direction 0..7 (d x 22.5 degrees from +x
// towards +y).
const RidgeMask& GetRidgeMask(int sizeIndex, int direction);

// The mask size for a block's period byte (tenths of a pixel, read unsigned): short periods
// take the small mask; a block where no period was found (252..255) takes the largest.
inline constexpr int MaskSizeForPeriod(uint8_t periodByte)
{
    return periodByte < 68 ? 0 : periodByte < 95 ? 1 : 2;
}

}  // namespace fenrax
