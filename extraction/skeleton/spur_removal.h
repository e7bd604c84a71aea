// Spur removal: an ending whose ridge reaches a junction or another ending after only a few
// ridge pixels is a spur (or a speck) of the thinning, not a ridge: it is cut off.
#pragma once

#include <cstdint>
#include <span>

#include "core/geometry.h"
#include "core/image_view.h"

namespace fenrax {

// Limit 4 cuts an ending that touches a junction or has one ridge pixel before it; limit
// 6 cuts spurs of up to three ridge pixels.
inline constexpr int kShortSpurLimit = 4;
inline constexpr int kLongSpurLimit = 6;

// Over the window, columns outer and rows inner: for each ending whose trace reaches a
// labelled pixel after fewer than limit - 2 ridge pixels, the ending and those pixels
// become 0 and the pixel reached loses a branch. Two endings joined by such a piece
// remove each other.
void RemoveSpurs(std::span<uint8_t> skeleton, const Geometry& geometry, const PixelRect& window, int limit);

}  // namespace fenrax
