// The inner work of the oriented filtering: four horizontally adjacent output pixels at a
// time, each the 15 x 15 correlation of 16-bit samples with 16-bit taps in 32-bit sums.
#pragma once

#include <cstdint>

#include "core/lookup_tables.h"
#include "extract/frames.h"

namespace kestrix {

// filtered(row, column + k) for k = 0..3. The 15 x 15 neighbourhoods, widened to 16
// columns, must lie inside W.
using FilterFourFunction = void(const WorkImage& work, const FilterKernel& kernel, int row, int column, int32_t* out);

// The same sums in plain C++, in 128-bit vectors (x86-64 has them always) and in 256-bit
// vectors (where the processor has AVX2); each gives exactly the plain sums.
FilterFourFunction FilterFourPlain;
FilterFourFunction FilterFourSse2;
FilterFourFunction FilterFourAvx2;

// The fastest of them this processor runs.
FilterFourFunction* FastestFilterFour();

}  // namespace kestrix
