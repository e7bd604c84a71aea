// Staircase clean-up: a skeleton pixel that only makes a 4-connected corner (a step of a
// staircase, or the corner of a junction) is removed, and a pixel bridging two diagonal
// neighbours on one side moves between them, so the skeleton is 8-connected and thin.
#pragma once

#include <cstdint>
#include <span>

#include "core/geometry.h"
#include "core/image_view.h"

namespace fenrax {

// In place, in row order, over the rectangle; skeleton pixels are those with the lowest bit
// set, a moved pixel becomes a plain ridge pixel (1). The rectangle must keep one pixel off
// the image's edges.
void CleanStaircases(std::span<uint8_t> skeleton, const Geometry& geometry, const PixelRect& rect);

}  // namespace fenrax
