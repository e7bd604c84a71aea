// Reading finger minutiae records. They come from other systems and data sets, so every
// length, count and bound is checked against the bytes that are really there, and a
// record that is inconsistent anywhere is refused with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "kestrix/interchange/minutiae_record.h"

namespace kestrix::interchange {

// No record is larger than about 17 MB (255 views of 255 minutiae and a full extended data
// block each); programs refuse files above this before reading them.
inline constexpr size_t kLargestRecordFile = 32u << 20;

struct RecordReading {
    std::optional<MinutiaeRecord> record;  // empty when refused
    std::string error;                     // why, when refused
};

// The bytes must be exactly one record of the format: the record length field equal to
// their size, the views the header counts filling them to the end.
RecordReading ReadMinutiaeRecord(std::span<const uint8_t> bytes, RecordFormat format);

// The format whose record length field agrees with the size of the bytes, for bytes that
// begin like a finger minutiae record; none otherwise. (Both formats begin alike; the ISO
// length has 4 bytes, the ANSI one 2, or 0 and then 4.)
std::optional<RecordFormat> DetectRecordFormat(std::span<const uint8_t> bytes);

// What the values of a record break, for a record about to be written (the reader holds
// what it reads to the same rules): empty when the record is sound.
std::string CheckRecordValues(const MinutiaeRecord& record);

}  // namespace kestrix::interchange
