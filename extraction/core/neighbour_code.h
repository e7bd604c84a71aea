// A pixel's eight neighbours as one byte: bit k is the lowest bit of the k-th neighbour
// once around the pixel (east, north-east, north, north-west, west, south-west, south,
// south-east). Rules about the shape of the skeleton around a pixel become tables of 256.
#pragma once

#include <cstdint>

namespace fenrax {

enum NeighbourBit : uint8_t {
    kBitEast = 1 << 0,
    kBitNorthEast = 1 << 1,
    kBitNorth = 1 << 2,
    kBitNorthWest = 1 << 3,
    kBitWest = 1 << 4,
    kBitSouthWest = 1 << 5,
    kBitSouth = 1 << 6,
    kBitSouthEast = 1 << 7,
};

// pixel points into a row-major image of this width; all eight neighbours must exist.
inline uint8_t NeighbourCode(const uint8_t* pixel, int32_t width)
{
    const uint8_t* above = pixel - width;
    const uint8_t* below = pixel + width;
    return static_cast<uint8_t>((pixel[1] & 1) | (above[1] & 1) << 1 | (above[0] & 1) << 2 | (above[-1] & 1) << 3 |
                                (pixel[-1] & 1) << 4 | (below[-1] & 1) << 5 | (below[0] & 1) << 6 |
                                (below[1] & 1) << 7);
}

}  // namespace fenrax
