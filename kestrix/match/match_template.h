// A 9052 template as the matcher reads it: decoded once from its bytes into fixed arrays,
// after every field the matcher will follow has been checked. Templates come back from
// the application's storage, so a stored block may be damaged or forged: a header, a
// neighbour index, a direction index or a bounding box that disagrees with the records
// makes the template invalid, and nothing of it is used.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/template_layout.h"

namespace kestrix {

inline constexpr int kRingBytes = 16;
inline constexpr uint8_t kNoNeighbour = 0xFF;

// Up to 99 minutiae; the last row is never used by a valid template but keeps the arrays
// the size of the format.
struct MatchTemplate {
    int32_t count = 0;
    std::array<int16_t, kMaxTemplateMinutiae> d{};  // 360 - direction, ascending
    std::array<int16_t, kMaxTemplateMinutiae> row{};
    std::array<int16_t, kMaxTemplateMinutiae> column{};
    // Neighbour slot k of record i; an empty slot has distance 0.
    std::array<std::array<int16_t, kNeighbourSlots>, kMaxTemplateMinutiae> distance{};
    std::array<std::array<int16_t, kNeighbourSlots>, kMaxTemplateMinutiae> lineAngle{};
    std::array<std::array<int16_t, kNeighbourSlots>, kMaxTemplateMinutiae> relativeDirection{};
    std::array<std::array<uint8_t, kNeighbourSlots>, kMaxTemplateMinutiae> neighbour{};
    std::array<std::array<uint8_t, kRingBytes>, kMaxTemplateMinutiae> innerRing{};
    std::array<std::array<uint8_t, kRingBytes>, kMaxTemplateMinutiae> outerRing{};
    // firstWithDirection[d]: index of the first record whose d is at least d (count for 360).
    std::array<uint8_t, kIndexDirections + 1> firstWithDirection{};
    int32_t minRow = 0;
    int32_t maxRow = 0;
    int32_t minColumn = 0;
    int32_t maxColumn = 0;
};

enum class TemplateState {
    Valid,
    Empty,    // header word 0: a list too short to build, it matches nothing
    Invalid,  // a count of 100 or more, or fields that disagree with each other
};

// Reads and checks a 9052 block. A valid template has a count of 1..99, the size that
// count gives, records in ascending d (0..359), neighbour words whose fields are in range
// with an index naming one of the records, ring bytes of 0..180, the direction index the
// records give, and the bounding box of the records' rows and columns.
TemplateState DecodeTemplate9052(std::span<const uint8_t, kTemplate9052Size> block, MatchTemplate& out);

}  // namespace kestrix
