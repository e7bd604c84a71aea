// Step 21 of extraction: the minutia list becomes the feature record.
#pragma once

#include <cstdint>
#include <span>

#include "core/algorithm_tables.h"
#include "core/template_layout.h"
#include "extract/frames.h"

namespace kestrix {

inline constexpr int kMinExtractedMinutiae = 5;

// Clears the record, then with n (5..99) list entries writes the 404 template (a list of
// 5..8 is filled up to 9 with copies of its first entries moved down and right by one
// pixel) and the 9052 template built from it; returns 1. Fewer than 5 minutiae leave the
// record all zero and return 0.
int WriteFeatureRecord(std::span<const uint32_t> entries, const DirectionMap* directions, const AngleScale& angles,
                       std::span<uint8_t, kFeatureRecordSize> record);

}  // namespace kestrix
