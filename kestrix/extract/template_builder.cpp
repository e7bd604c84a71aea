#include "extract/template_builder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/bytes/byte_order.h"
#include "core/arctangent.h"
#include "core/image_geometry.h"
#include "core/lookup_tables.h"
#include "core/minutia.h"
#include "core/template_words.h"

namespace kestrix {
namespace {

constexpr int kFarthestNeighbour = 454;  // beyond the largest distance in the image

struct Record {
    int32_t d;  // 360 - direction
    int32_t row;
    int32_t column;
};

int32_t Distance(const Record& a, const Record& b)
{
    const double dr = a.row - b.row;
    const double dc = a.column - b.column;
    return static_cast<int32_t>(std::sqrt(dr * dr + dc * dc));
}

// Brings a value into 0..modulus-1.
int32_t Wrap(int32_t value, int32_t modulus)
{
    return (value % modulus + modulus) % modulus;
}

// The eight nearest records of record i: from distance 1 up (coincident records are never
// neighbours), within one distance the later record first, none beyond 454 pixels. Kept
// in order as the records are met, so that a record farther than the eighth kept one is
// passed over on its squared distance alone.
int NearestNeighbours(std::span<const Record> records, size_t i, std::array<int, kNeighbourSlots>& nearest,
                      std::array<int32_t, kNeighbourSlots>& distances)
{
    int taken = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        const int32_t dr = records[i].row - records[k].row;
        const int32_t dc = records[i].column - records[k].column;
        const int32_t squared = dr * dr + dc * dc;
        if (taken == static_cast<int>(kNeighbourSlots)) {
            const int32_t beyond = distances[kNeighbourSlots - 1] + 1;
            if (squared >= beyond * beyond) {
                continue;
            }
        }
        const int32_t distance = Distance(records[i], records[k]);
        if (distance < 1 || distance > kFarthestNeighbour) {
            continue;
        }
        // Records come in ascending index, so a record at the distance of one kept goes
        // before it.
        int at = taken;
        while (at > 0 && distances[static_cast<size_t>(at - 1)] >= distance) {
            --at;
        }
        if (at >= static_cast<int>(kNeighbourSlots)) {
            continue;
        }
        const int last = std::min(taken, static_cast<int>(kNeighbourSlots) - 1);
        for (int m = last; m > at; --m) {
            nearest[static_cast<size_t>(m)] = nearest[static_cast<size_t>(m - 1)];
            distances[static_cast<size_t>(m)] = distances[static_cast<size_t>(m - 1)];
        }
        nearest[static_cast<size_t>(at)] = static_cast<int>(k);
        distances[static_cast<size_t>(at)] = distance;
        taken = std::min(taken + 1, static_cast<int>(kNeighbourSlots));
    }
    return taken;
}

// The ridge direction at a ring sample relative to the minutia's, 1..180; 0 outside the
// image or in background.
uint8_t RingByte(const DirectionMap& directions, const Record& record, int rowOffset, int columnOffset)
{
    const int row = record.row + rowOffset;
    const int column = record.column + columnOffset;
    if (row <= 0 || row >= kImageHeight || column <= 0 || column >= kImageWidth) {
        return 0;
    }
    const int32_t v = DirectionAt(directions, row + kMargin, column + kMargin);
    if (v == 0) {
        return 0;
    }
    int32_t own = 360 - record.d;
    if (own > 180) {
        own -= 180;
    }
    return static_cast<uint8_t>(Wrap(v - (own + 1), 180) + 1);
}

void PutRing(std::span<uint8_t> out, size_t firstWord, const std::array<uint8_t, kRingSamples>& ring)
{
    for (size_t k = 0; k < kRingSamples; k += 4) {
        SetWord(out, firstWord + k / 4, kit::LoadLe<uint32_t>(ring, k));
    }
}

}  // namespace

void BuildTemplate9052(std::span<const uint8_t, kTemplate404Size> list, const DirectionMap* directions,
                       const AngleScale& angles, std::span<uint8_t, kTemplate9052Size> out)
{
    std::fill(out.begin(), out.end(), uint8_t{0});
    const uint32_t n = Word(list, 0);
    if (n < kMinTemplateMinutiae || n > kMaxTemplateMinutiae) {
        return;
    }

    // 1. Records in ascending d, list order kept within one d.
    std::array<Record, kMaxTemplateMinutiae> records{};
    for (uint32_t k = 0; k < n; ++k) {
        const Minutia m = UnpackListEntry(Word(list, 1 + k));
        records[k] = Record{RecordDirection(m.direction), m.row, m.column};
    }
    std::stable_sort(records.begin(), records.begin() + n, [](const Record& a, const Record& b) { return a.d < b.d; });
    const std::span<const Record> sorted(records.data(), n);

    // 2. Header, records' first words, bounding box.
    SetWord(out, 0, Template9052Header(n));
    int32_t minRow = sorted[0].row;
    int32_t maxRow = sorted[0].row;
    int32_t minColumn = sorted[0].column;
    int32_t maxColumn = sorted[0].column;
    for (size_t i = 0; i < n; ++i) {
        const Record& r = sorted[i];
        SetWord(out, 1 + kRecordWords * i,
                static_cast<uint32_t>(r.d) | static_cast<uint32_t>(r.row) << 9 | static_cast<uint32_t>(r.column) << 18);
        minRow = std::min(minRow, r.row);
        maxRow = std::max(maxRow, r.row);
        minColumn = std::min(minColumn, r.column);
        maxColumn = std::max(maxColumn, r.column);
    }
    const size_t indexWord = 1 + kRecordWords * n;
    SetWord(out, indexWord + kIndexDirections, static_cast<uint32_t>(minRow) << 16 | static_cast<uint32_t>(maxRow));
    SetWord(out, indexWord + kIndexDirections + 1,
            static_cast<uint32_t>(minColumn) << 16 | static_cast<uint32_t>(maxColumn));

    for (size_t i = 0; i < n; ++i) {
        const Record& self = sorted[i];
        const size_t recordWord = 1 + kRecordWords * i;

        // 3. Neighbours: distance, line angle and relative direction, and their indices.
        std::array<int, kNeighbourSlots> nearest{};
        std::array<int32_t, kNeighbourSlots> distances{};
        const int neighbours = NearestNeighbours(sorted, i, nearest, distances);
        std::array<uint8_t, kNeighbourSlots> indices{};
        for (int k = 0; k < neighbours; ++k) {
            const Record& other = sorted[static_cast<size_t>(nearest[static_cast<size_t>(k)])];
            const int32_t distance = distances[static_cast<size_t>(k)];
            const int32_t line =
                Wrap(Arctangent(self.row - other.row, self.column - other.column, angles) * 180 / 255 - self.d, 360);
            const int32_t relative = Wrap(other.d - self.d, 360);
            SetWord(out, recordWord + kRecordNeighbourWord + static_cast<size_t>(k),
                    static_cast<uint32_t>(distance) | static_cast<uint32_t>(line) << 10 |
                        static_cast<uint32_t>(relative) << 19);
            indices[static_cast<size_t>(k)] = static_cast<uint8_t>(nearest[static_cast<size_t>(k)]);
        }
        for (size_t w = 0; w < 2; ++w) {
            SetWord(out, recordWord + kRecordIndexWord + w, kit::LoadLe<uint32_t>(indices, 4 * w));
        }

        // 4. The rings, when there is a direction map to read them from.
        if (directions != nullptr) {
            const auto d = static_cast<size_t>(self.d);
            std::array<uint8_t, kRingSamples> inner{};
            std::array<uint8_t, kRingSamples> outer{};
            for (size_t k = 0; k < kRingSamples; ++k) {
                inner[k] = RingByte(*directions, self, kRingOffsets.innerRow[d][k], kRingOffsets.innerColumn[d][k]);
                outer[k] = RingByte(*directions, self, kRingOffsets.outerRow[d][k], kRingOffsets.outerColumn[d][k]);
            }
            PutRing(out, recordWord + kRecordInnerRingWord, inner);
            PutRing(out, recordWord + kRecordOuterRingWord, outer);
        }
    }

    // 5. Direction index: the records of direction d are start..end-1; a direction without
    // records points at the first record above it (start = end), and below the smallest
    // direction present both halves are 0.
    for (int32_t d = sorted[0].d; d < kIndexDirections; ++d) {
        const auto first = std::lower_bound(sorted.begin(), sorted.end(), d,
                                            [](const Record& r, int32_t value) { return r.d < value; });
        const auto last = std::upper_bound(sorted.begin(), sorted.end(), d,
                                           [](int32_t value, const Record& r) { return value < r.d; });
        const auto start = static_cast<uint32_t>(first - sorted.begin());
        const auto end = static_cast<uint32_t>(last - sorted.begin());
        SetWord(out, indexWord + static_cast<size_t>(d), end << 16 | start);
    }
}

}  // namespace kestrix
