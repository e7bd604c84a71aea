// Labelling: each skeleton pixel gets the number of ridge branches that meet at it, from
// the number of times its neighbours change between skeleton and background once around.
#pragma once

#include <cstdint>
#include <span>

#include "core/geometry.h"
#include "core/image_view.h"

namespace fenrax {

// In place over the rectangle, clipped to the processing region and kept one pixel inside
// it (columns 9..paddedWidth-9, rows 9..paddedHeight-9): an isolated pixel becomes 0, an
// ending 3, a ridge pixel 1, a bifurcation 5, a crossing 9. Background stays 0.
void LabelSkeleton(std::span<uint8_t> skeleton, const Geometry& geometry, const PixelRect& rect);

// The label of a skeleton pixel with these neighbours (bits as in neighbour_code.h).
uint8_t LabelFor(uint8_t neighbourCode);

}  // namespace fenrax
