#include <algorithm>

#include "extract/stages.h"

namespace kestrix {
namespace {

constexpr int kHalfRows = kWorkRows / 2;        // 192
constexpr int kHalfColumns = kWorkColumns / 2;  // 160
// Energies are taken over the half image's share of the picture.
constexpr int kFirstEnergyRow = kWorkFirstRow / 2;                          // 8
constexpr int kLastEnergyRow = kWorkLastRow / 2;                            // 183
constexpr int kFirstEnergyColumn = kWorkFirstColumn / 2;                    // 8
constexpr int kLastEnergyColumn = kWorkLastColumn / 2;                      // 151
constexpr int kEnergyRows = kLastEnergyRow - kFirstEnergyRow + 1;           // 176
constexpr int kEnergyColumns = kLastEnergyColumn - kFirstEnergyColumn + 1;  // 144
constexpr int kEnergyCount = kEnergyRows * kEnergyColumns;                  // 25344
constexpr int kWindowRadius = 4;                                            // 9 x 9 energies

// The threshold a cell's window of energies must exceed, from the mean energy m.
int64_t EnergyThreshold(int64_t mean)
{
    if (mean < 673) {
        return 49210;
    }
    if (mean > 3314) {
        return 26470;
    }
    return 55004 + ((mean * -35268) >> 12);
}

}  // namespace

void MaskForeground(const WorkImage& work, CellMap foreground, FilteredImage scratch)
{
    // The scratch holds the half image, then the summed-area table of the energies (in
    // 32-bit unsigned arithmetic: the total stays below 2^32, and differences are exact).
    uint8_t* half = reinterpret_cast<uint8_t*>(scratch.Data());
    uint32_t* sums = reinterpret_cast<uint32_t*>(scratch.Data()) + (kHalfRows * kHalfColumns) / 4;
    constexpr int kSumColumns = kEnergyColumns + 1;
    auto H = [half](int i, int j) -> int { return half[i * kHalfColumns + j]; };

    for (int i = 0; i < kHalfRows; ++i) {
        for (int j = 0; j < kHalfColumns; ++j) {
            const int sum =
                work(2 * i, 2 * j) + work(2 * i, 2 * j + 1) + work(2 * i + 1, 2 * j) + work(2 * i + 1, 2 * j + 1);
            half[i * kHalfColumns + j] = static_cast<uint8_t>(sum / 4);
        }
    }

    int64_t total = 0;
    std::fill_n(sums, kSumColumns, 0u);
    for (int i = 0; i < kEnergyRows; ++i) {
        const int hi = kFirstEnergyRow + i;
        uint32_t rowSum = 0;
        sums[(i + 1) * kSumColumns] = 0;
        for (int j = 0; j < kEnergyColumns; ++j) {
            const int hj = kFirstEnergyColumn + j;
            const int across = H(hi, hj) - H(hi, hj + 1);
            const int down = H(hi, hj) - H(hi + 1, hj);
            const auto energy = static_cast<uint32_t>(across * across + down * down);
            total += energy;
            rowSum += energy;
            sums[(i + 1) * kSumColumns + j + 1] = sums[i * kSumColumns + j + 1] + rowSum;
        }
    }
    const int64_t threshold = EnergyThreshold(total / kEnergyCount);

    std::fill_n(foreground.Data(), CellMap::kSize, kBackgroundCell);
    for (int i2 = kFirstEnergyRow; i2 <= kLastEnergyRow - 1; i2 += 2) {
        const int top = std::max(i2 - kWindowRadius, kFirstEnergyRow) - kFirstEnergyRow;
        const int bottom = std::min(i2 + kWindowRadius, kLastEnergyRow) - kFirstEnergyRow + 1;
        for (int j2 = kFirstEnergyColumn; j2 <= kLastEnergyColumn - 1; j2 += 2) {
            const int left = std::max(j2 - kWindowRadius, kFirstEnergyColumn) - kFirstEnergyColumn;
            const int right = std::min(j2 + kWindowRadius, kLastEnergyColumn) - kFirstEnergyColumn + 1;
            const uint32_t window = sums[bottom * kSumColumns + right] - sums[top * kSumColumns + right] -
                                    sums[bottom * kSumColumns + left] + sums[top * kSumColumns + left];
            if (static_cast<int64_t>(window) > threshold) {
                foreground(i2 / 2, j2 / 2) = kForegroundCell;
            }
        }
    }
}

}  // namespace kestrix
