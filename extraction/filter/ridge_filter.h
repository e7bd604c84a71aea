// Oriented ridge filtering and binarisation: each pixel of the enhanced working image is
// convolved with the ridge mask of its block's direction and period, and thresholded into
// ridge (0) or background (200).
#pragma once

#include <cstdint>
#include <span>

#include "core/geometry.h"

namespace fenrax {

inline constexpr uint8_t kBinaryRidge = 0;
inline constexpr uint8_t kBinaryBackground = 200;

// The mask a pixel is filtered with: no mask in a block without direction (the pixel is
// background); otherwise the block's direction, or direction 0 when the block disagrees by
// more than two steps with its left (left half of the block) or right neighbour (right
// half) while both have a direction; the size from the block's period.
struct MaskChoice {
    bool background = true;
    int sizeIndex = 0;
    int direction = 0;
};
MaskChoice ChooseMask(const Geometry& geometry, std::span<const uint8_t> directionMap,
                      std::span<const uint8_t> periodMap, int32_t x, int32_t y);

// Writes binary (paddedWidth x paddedHeight): over the processing region 0 where the mask's
// mean response is below -49, else 200; the 8-pixel frame 0. enhanced is only read.
void FilterAndBinarise(std::span<const uint8_t> enhanced, const Geometry& geometry,
                       std::span<const uint8_t> directionMap, std::span<const uint8_t> periodMap,
                       std::span<uint8_t> binary);

}  // namespace fenrax
