#include "testing/record_check.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/minutia.h"
#include "core/template_words.h"

namespace kestrix::testing {
namespace {

std::string At(const char* what, size_t index)
{
    return std::string(what) + " " + std::to_string(index);
}

}  // namespace

std::string CheckTemplate9052(std::span<const uint8_t, kTemplate9052Size> block,
                              std::span<const uint8_t, kTemplate404Size> list)
{
    const uint32_t n = Word(list, 0);
    if (Word(block, 0) != Template9052Header(n)) {
        return "header does not match the count " + std::to_string(n);
    }
    const size_t used = Template9052Words(n) * 4;
    if (!std::all_of(block.begin() + static_cast<std::ptrdiff_t>(used), block.end(),
                     [](uint8_t b) { return b == 0; })) {
        return "bytes after the used size";
    }
    // Records: (d, row, column) of the list in ascending d.
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> expected;
    uint32_t minRow = 0x1FF, maxRow = 0, minColumn = 0x1FF, maxColumn = 0;
    for (uint32_t k = 1; k <= n; ++k) {
        const Minutia m = UnpackListEntry(Word(list, k));
        expected.emplace_back(static_cast<uint32_t>(RecordDirection(m.direction)), m.row, m.column);
        minRow = std::min<uint32_t>(minRow, static_cast<uint32_t>(m.row));
        maxRow = std::max<uint32_t>(maxRow, static_cast<uint32_t>(m.row));
        minColumn = std::min<uint32_t>(minColumn, static_cast<uint32_t>(m.column));
        maxColumn = std::max<uint32_t>(maxColumn, static_cast<uint32_t>(m.column));
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    std::vector<uint32_t> directions;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t first = Word(block, 1 + kRecordWords * i);
        const auto [d, row, column] = expected[i];
        if ((first & 0x1FF) != d || ((first >> 9) & 0x1FF) != row || ((first >> 18) & 0x1FF) != column ||
            (first >> 27) != 0) {
            return At("record", i) + " is not the list's minutia in direction order";
        }
        directions.push_back(d);
        int slots = 0;
        uint32_t lastDistance = 0;
        for (size_t k = 0; k < kNeighbourSlots; ++k) {
            const uint32_t word = Word(block, 1 + kRecordWords * i + kRecordNeighbourWord + k);
            const uint32_t index =
                (Word(block, 1 + kRecordWords * i + kRecordIndexWord + k / 4) >> (8 * (k % 4))) & 0xFF;
            if (word == 0) {
                if (index != 0) {
                    return At("record", i) + ": an index for an empty neighbour slot";
                }
                continue;
            }
            ++slots;
            const uint32_t distance = word & 0x3FF;
            const uint32_t line = (word >> 10) & 0x1FF;
            const uint32_t relative = (word >> 19) & 0x1FF;
            if (static_cast<int>(k) >= slots || index >= n || index == i || distance < 1 || distance > 454 ||
                distance < lastDistance || line > 359 || relative > 359 || (word >> 28) != 0) {
                return At("record", i) + At(": neighbour", k) + " is malformed";
            }
            const auto [od, orow, ocolumn] = expected[index];
            const double dr = static_cast<double>(row) - orow;
            const double dc = static_cast<double>(column) - ocolumn;
            if (static_cast<uint32_t>(std::sqrt(dr * dr + dc * dc)) != distance || (od + 360 - d) % 360 != relative) {
                return At("record", i) + At(": neighbour", k) + " disagrees with its record";
            }
            lastDistance = distance;
        }
    }
    const size_t index = 1 + kRecordWords * n;
    for (uint32_t d = 0; d < static_cast<uint32_t>(kIndexDirections); ++d) {
        const auto start =
            static_cast<uint32_t>(std::lower_bound(directions.begin(), directions.end(), d) - directions.begin());
        const auto end =
            static_cast<uint32_t>(std::upper_bound(directions.begin(), directions.end(), d) - directions.begin());
        const uint32_t want = n > 0 && d < directions.front() ? 0 : end << 16 | start;
        if (Word(block, index + d) != want) {
            return At("direction index entry", d) + " is wrong";
        }
    }
    if (Word(block, index + kIndexDirections) != (minRow << 16 | maxRow) ||
        Word(block, index + kIndexDirections + 1) != (minColumn << 16 | maxColumn)) {
        return "bounding box does not match the minutiae";
    }
    return {};
}

std::string CheckFeatureRecord(std::span<const uint8_t, kFeatureRecordSize> record)
{
    if (std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0; })) {
        return {};
    }
    const auto list = record.subspan<kTemplate9052Size, kTemplate404Size>();
    const uint32_t n = Word(list, 0);
    if (n < static_cast<uint32_t>(kMinTemplateMinutiae) || n > static_cast<uint32_t>(kMaxListMinutiae - 1)) {
        return "404 count " + std::to_string(n) + " outside 9..99";
    }
    for (uint32_t k = 1; k < kTemplate404Words; ++k) {
        const uint32_t word = Word(list, k);
        if (k > n) {
            if (word != 0) {
                return At("404 word", k) + " after the minutiae is not zero";
            }
            continue;
        }
        const Minutia m = UnpackListEntry(word);
        // Filled copies may stand up to two pixels beyond a detected minutia.
        if ((word >> 27) != 0 || m.row > 289 || m.column > 353 || m.direction < 1 || m.direction > 359) {
            return At("404 minutia", k) + " is out of range";
        }
    }
    return CheckTemplate9052(record.subspan<0, kTemplate9052Size>(), list);
}

}  // namespace kestrix::testing
