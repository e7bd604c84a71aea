// Joining broken ridges: two endings close to each other whose ridges run towards each
// other, that pick each other among the endings around, and with a clear path between
// them, are joined by a straight line.
#pragma once

#include <cstdint>
#include <span>

#include "core/geometry.h"
#include "core/image_view.h"

namespace fenrax {

// Over the window, rows outer and columns inner, each ending looks for a partner among the
// 20 nearest endings within 10 pixels either way; a join relabels the 20 x 20 square
// around the ending. Then the staircase clean-up runs over the window.
void JoinBrokenRidges(std::span<uint8_t> skeleton, const Geometry& geometry, const PixelRect& window);

}  // namespace fenrax
