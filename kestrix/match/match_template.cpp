/*
 * Decodes a 9052 block into a MatchTemplate and rejects it when any field the matcher follows is
 * out of range or disagrees with the records. Records are read in order, each giving a minutia,
 * its neighbour slots and two rings, while the bounding box is accumulated. The stored direction
 * index and bounding-box words are then rebuilt from the decoded records and compared word for
 * word. On Invalid, out may already be partly written, so callers must go by the returned state.
 */
#include "match/match_template.h"

#include <algorithm>
#include <cstring>

#include "core/template_words.h"

namespace kestrix {
namespace {

constexpr uint32_t kLargestRingByte = 180;

// Sample k is byte k mod 4 of word k / 4, least significant first: the 16 bytes as they lie.
bool DecodeRing(std::span<const uint8_t> block, size_t firstWord, std::array<uint8_t, kRingBytes>& ring)
{
    // The 16 bytes are copied before the range check, so a rejected ring has already been written
    // to out.
    std::memcpy(ring.data(), block.subspan(firstWord * 4, kRingBytes).data(), kRingBytes);
    uint8_t largest = 0;
    for (const uint8_t value : ring) {
        largest = std::max(largest, value);
    }
    return largest <= kLargestRingByte;
}

}  // namespace

TemplateState DecodeTemplate9052(std::span<const uint8_t, kTemplate9052Size> block, MatchTemplate& out)
{
    const uint32_t header = Word(block, 0);
    // A zero header means an empty template, not an invalid one; only count is set.
    if (header == 0) {
        out.count = 0;
        return TemplateState::Empty;
    }
    const uint32_t n = header >> 16;
    // n must be 1..kMaxTemplateMinutiae - 1, and the whole header must equal the one that count
    // gives, so a header with any other bits set is rejected.
    if (n == 0 || n >= static_cast<uint32_t>(kMaxTemplateMinutiae) || header != Template9052Header(n)) {
        return TemplateState::Invalid;
    }
    out.count = static_cast<int32_t>(n);

    // The minima start at 0x1FF, the largest 9-bit row or column, so the first record sets every
    // bound.
    int32_t minRow = 0x1FF, maxRow = 0, minColumn = 0x1FF, maxColumn = 0;
    int32_t previousD = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t recordWord = 1 + kRecordWords * i;
        const uint32_t first = Word(block, recordWord);
        const auto d = static_cast<int32_t>(first & 0x1FF);
        // d must be below kIndexDirections and never below the previous record's d, and the bits
        // from 27 up, above the column field, must be zero.
        if (d >= kIndexDirections || d < previousD || (first >> 27) != 0) {
            return TemplateState::Invalid;
        }
        previousD = d;
        out.d[i] = static_cast<int16_t>(d);
        out.row[i] = static_cast<int16_t>((first >> 9) & 0x1FF);
        out.column[i] = static_cast<int16_t>((first >> 18) & 0x1FF);
        minRow = std::min<int32_t>(minRow, out.row[i]);
        maxRow = std::max<int32_t>(maxRow, out.row[i]);
        minColumn = std::min<int32_t>(minColumn, out.column[i]);
        maxColumn = std::max<int32_t>(maxColumn, out.column[i]);

        for (size_t k = 0; k < kNeighbourSlots; ++k) {
            const uint32_t word = Word(block, recordWord + kRecordNeighbourWord + k);
            // Neighbour indices are packed four to a word: slot k is byte k mod 4 of index word k
            // / 4.
            const uint32_t index = (Word(block, recordWord + kRecordIndexWord + k / 4) >> (8 * (k % 4))) & 0xFF;
            const uint32_t distance = word & 0x3FF;
            const uint32_t line = (word >> 10) & 0x1FF;
            const uint32_t relative = (word >> 19) & 0x1FF;
            // An all-zero word is an empty slot, and its index byte is not checked.
            if (word == 0) {
                out.distance[i][k] = 0;
                out.lineAngle[i][k] = 0;
                out.relativeDirection[i][k] = 0;
                out.neighbour[i][k] = kNoNeighbour;
                continue;
            }
            // The index of a filled slot must be below n, so it names a decoded record.
            if (distance == 0 || line >= 360 || relative >= 360 || (word >> 28) != 0 || index >= n) {
                return TemplateState::Invalid;
            }
            out.distance[i][k] = static_cast<int16_t>(distance);
            out.lineAngle[i][k] = static_cast<int16_t>(line);
            out.relativeDirection[i][k] = static_cast<int16_t>(relative);
            out.neighbour[i][k] = static_cast<uint8_t>(index);
        }
        if (!DecodeRing(block, recordWord + kRecordInnerRingWord, out.innerRing[i]) ||
            !DecodeRing(block, recordWord + kRecordOuterRingWord, out.outerRing[i])) {
            return TemplateState::Invalid;
        }
    }

    // The direction index must be the one the records give: the matcher takes its
    // candidates from it.
    const size_t indexWord = 1 + kRecordWords * n;
    size_t next = 0;  // first record with a d of at least the current direction
    for (int32_t direction = 0; direction < kIndexDirections; ++direction) {
        while (next < n && out.d[next] < direction) {
            ++next;
        }
        out.firstWithDirection[static_cast<size_t>(direction)] = static_cast<uint8_t>(next);
        size_t end = next;
        while (end < n && out.d[end] == direction) {
            ++end;
        }
        // Directions below the smallest d must hold 0, and every other direction holds end << 16 |
        // next. For d = 5, 5, 9: direction 3 holds 0, direction 5 holds 2 << 16 | 0, direction 7
        // holds 2 << 16 | 2, and every direction past 9 holds 3 << 16 | 3.
        const uint32_t expected =
            direction < out.d[0] ? 0u : static_cast<uint32_t>(end) << 16 | static_cast<uint32_t>(next);
        if (Word(block, indexWord + static_cast<size_t>(direction)) != expected) {
            return TemplateState::Invalid;
        }
    }
    // The sentinel n means firstWithDirection[d + 1] always ends the run of direction d, including
    // d = 359.
    out.firstWithDirection[kIndexDirections] = static_cast<uint8_t>(n);

    const uint32_t rows = Word(block, indexWord + kIndexDirections);
    const uint32_t columns = Word(block, indexWord + kIndexDirections + 1);
    // Each bounding-box word is min << 16 | max, and it must equal the box of the decoded records.
    if (rows != (static_cast<uint32_t>(minRow) << 16 | static_cast<uint32_t>(maxRow)) ||
        columns != (static_cast<uint32_t>(minColumn) << 16 | static_cast<uint32_t>(maxColumn))) {
        return TemplateState::Invalid;
    }
    out.minRow = minRow;
    out.maxRow = maxRow;
    out.minColumn = minColumn;
    out.maxColumn = maxColumn;
    return TemplateState::Valid;
}

}  // namespace kestrix
