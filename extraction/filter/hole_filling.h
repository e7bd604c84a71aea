// Hole filling: small light specks inside a ridge of the binary image become ridge.
#pragma once

#include <cstdint>
#include <span>

#include "core/geometry.h"

namespace fenrax {

// In place, in row order, over every 4 x 4 square whose top-left corner lies in columns
// 8..paddedWidth-8 and rows 8..paddedHeight-8: when more than 9 of the 12 pixels of its
// border are ridge (0) and the background ones, if any, form one run, the four centre
// pixels become ridge.
void FillRidgeHoles(std::span<uint8_t> binary, const Geometry& geometry);

}  // namespace fenrax
