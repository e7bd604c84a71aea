// Writing finger minutiae records, byte for byte in the format's layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrix/interchange/minutiae_record.h"

namespace kestrix::interchange {

struct RecordWriting {
    std::vector<uint8_t> bytes;  // empty when refused
    std::string error;           // why, when refused
};

// Refuses a record whose values its fields cannot hold or that a reader would refuse
// (CheckRecordValues). Each view's extended data areas are written as the record holds
// them: the kit's own conversions leave them empty, so their records carry an extended
// data block of length 0.
RecordWriting WriteMinutiaeRecord(const MinutiaeRecord& record);

}  // namespace kestrix::interchange
