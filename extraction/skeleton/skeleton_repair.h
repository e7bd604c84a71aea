// Skeleton repair: the labelled skeleton is repaired block by block, the blocks with the
// fewest endings and junctions first, and an 8-pixel frame is cleared.
#pragma once

#include <cstdint>
#include <span>

#include "core/geometry.h"

namespace fenrax {

// Labels the processing region, then repeatedly takes the block not yet done with the
// fewest (1 to 99) pixels labelled above 1: spurs, joins, bifurcations, spurs and joins
// again over its pixels, relabelled 10 pixels around; the counts of the blocks around it
// are taken again. Blocks with 100 or more such pixels are noise and are left alone.
void RepairSkeleton(std::span<uint8_t> skeleton, const Geometry& geometry);

// The outermost 8 rows and columns become 0.
void ClearFrame(std::span<uint8_t> skeleton, const Geometry& geometry);

}  // namespace fenrax
