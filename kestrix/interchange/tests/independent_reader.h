// A reader of the two record layouts written from their tables, sharing nothing with the
// library: fields at their offsets, big-endian. The tests hold what the library writes
// against it. Beside it, the library's own round trip through bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "kestrix/interchange/minutiae_record.h"

namespace kestrix::interchange::testing {

using Bytes = std::vector<uint8_t>;

struct Decoded {
    uint64_t length = 0;
    uint32_t product = 0;  // ANSI: owner and type
    int compliance = 0, equipment = 0, width = 0, height = 0, xResolution = 0, yResolution = 0;
    struct Minutia {
        int type, x, y, angle, quality;
    };
    struct View {
        int position, viewNumber, impression, quality;
        std::vector<Minutia> minutiae;
        std::vector<std::pair<int, Bytes>> areas;
    };
    std::vector<View> views;
    size_t end = 0;  // where the last view ended
};

int Be16(const Bytes& b, size_t at);
uint32_t Be32(const Bytes& b, size_t at);

// Records what it finds wrong with the fixed bytes as test failures.
Decoded DecodeIndependently(const Bytes& b, bool ansi);

// The record written and read back by the library; failures are test failures.
MinutiaeRecord ThroughBytes(const MinutiaeRecord& record);

}  // namespace kestrix::interchange::testing
