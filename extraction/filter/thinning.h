// Thinning: the binary ridges (0 ridge, 200 background) peeled level by level down to a
// skeleton one pixel wide (1 skeleton, 0 background) over the processing region.
#pragma once

#include <cstdint>
#include <span>

#include "core/geometry.h"

namespace fenrax {

// At level v a pixel below v is still ridge and one above 200 - v is background; a pixel
// peeled at level v becomes 200 - v, one kept becomes v. So the levels must stay below 100,
// where the two meet: a ridge area too thick to be peeled by then keeps its core.
inline constexpr int kLastThinningLevel = 99;

// In place over the processing region; the frame is read (as ridge, 0) and never written.
// Returns the number of levels run.
int ThinRidges(std::span<uint8_t> image, const Geometry& geometry);

}  // namespace fenrax
