// Records and their fields in words, for people to read (kestrix-convert show).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrix/interchange/minutiae_record.h"

namespace kestrix::interchange {

std::string_view FingerName(uint8_t position);        // "right index finger", "unknown finger"
std::string_view ImpressionName(uint8_t impression);  // "live-scan plain", ... "impression type 5"
std::string_view ExtendedAreaName(uint16_t type);     // "ridge counts", "cores and deltas", ...
std::string_view MinutiaTypeName(MinutiaType type);   // "ridge ending", "bifurcation", "other"

// The header, every view with its minutiae (position, angle in units and degrees, type,
// quality) and its extended data areas; `size` is the record's size in bytes.
std::string DescribeRecord(const MinutiaeRecord& record, size_t size);

}  // namespace kestrix::interchange
