#include <algorithm>
#include <span>

#include "core/arctangent.h"
#include "core/lookup_tables.h"
#include "extract/stages.h"

namespace kestrix {
namespace {

constexpr int kFirstCell = 4;
constexpr int kLastCellRow = 91;
constexpr int kLastCellColumn = 75;
constexpr int kRadius = 2;  // 5 x 5 cells

}  // namespace

void SmoothOrientation(CellMap orientation, const CellMap& foreground, const AngleScale& angles, FilteredImage scratch)
{
    // Summed-area tables of the doubled-angle cosines and sines of the foreground cells and
    // of their number, from the map as it was; each 5 x 5 sum is then four lookups. They
    // live in the scratch, which has room for all three.
    constexpr int kColumns = kCellColumns + 1;
    constexpr size_t kTableSize = (kCellRows + 1) * kColumns;
    static_assert(3 * kTableSize <= FilteredImage::kSize);
    const std::span<int32_t> cosines(scratch.Data(), kTableSize);
    const std::span<int32_t> sines(scratch.Data() + kTableSize, kTableSize);
    const std::span<int32_t> counts(scratch.Data() + 2 * kTableSize, kTableSize);
    std::fill_n(scratch.Data(), 3 * kTableSize, 0);
    for (int i = 0; i < kCellRows; ++i) {
        int32_t rowCosine = 0;
        int32_t rowSine = 0;
        int32_t rowCount = 0;
        for (int j = 0; j < kCellColumns; ++j) {
            if (foreground(i, j) == kForegroundCell) {
                const auto theta = static_cast<size_t>(orientation(i, j));
                rowCosine += kDoubledCosine[theta];
                rowSine += kDoubledSine[theta];
                ++rowCount;
            }
            const size_t at = static_cast<size_t>((i + 1) * kColumns + j + 1);
            cosines[at] = cosines[at - kColumns] + rowCosine;
            sines[at] = sines[at - kColumns] + rowSine;
            counts[at] = counts[at - kColumns] + rowCount;
        }
    }
    auto window = [](std::span<const int32_t> sums, int i, int j) {
        const int top = (i - kRadius) * kColumns;
        const int bottom = (i + kRadius + 1) * kColumns;
        const int left = j - kRadius;
        const int right = j + kRadius + 1;
        return sums[static_cast<size_t>(bottom + right)] - sums[static_cast<size_t>(top + right)] -
               sums[static_cast<size_t>(bottom + left)] + sums[static_cast<size_t>(top + left)];
    };
    for (int i = kFirstCell; i <= kLastCellRow; ++i) {
        for (int j = kFirstCell; j <= kLastCellColumn; ++j) {
            // Doubled angles, so that orientations either side of 0 and 180 degrees agree;
            // both sums start at 1.
            if (window(counts, i, j) > 0) {
                orientation(i, j) =
                    static_cast<uint8_t>(Arctangent(1 + window(sines, i, j), 1 + window(cosines, i, j), angles) >> 1);
            }
        }
    }
}

}  // namespace kestrix
