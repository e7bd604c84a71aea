// Whether a feature record is well formed: all zero, or a 404 template of 9..99 minutiae
// and the 9052 template of the same minutiae, with header, records, neighbours, direction
// index and bounding box consistent with each other.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/template_layout.h"

namespace kestrix::testing {

// Empty when well formed, otherwise what is wrong.
std::string CheckFeatureRecord(std::span<const uint8_t, kFeatureRecordSize> record);

// The same for a 9052 template alone, given the 404 template it was built from.
std::string CheckTemplate9052(std::span<const uint8_t, kTemplate9052Size> block,
                              std::span<const uint8_t, kTemplate404Size> list);

}  // namespace kestrix::testing
