// The arctangent every angle of the algorithms is formed with: integer in, integer out,
// by counting tangent thresholds.
#pragma once

#include <cstdint>

#include "core/algorithm_tables.h"

namespace kestrix {

// The angle of (x, y) in 1/512 of a full turn, 0..511, counter-clockwise from +x: 128 for
// x = 0 and y >= 0, 384 for x = 0 and y < 0, 0 for y = 0 and x >= 0, 256 for y = 0 and
// x < 0; otherwise with t = |1000 y / x| and k the number of tangent thresholds t reaches,
// k, 256 - k, 256 + k or 512 - k by quadrant (a full turn, 512 - 0, is given as 0).
int32_t Arctangent(int32_t y, int32_t x, const AngleScale& angles);

}  // namespace kestrix
