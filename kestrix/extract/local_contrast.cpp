#include <algorithm>
#include <array>

#include "core/lookup_tables.h"
#include "extract/stages.h"

namespace kestrix {
namespace {

// Blocks of 16 x 16 W pixels from row 16 and column 16; each is judged by the 32 x 32
// window that extends it by 8 pixels on every side.
constexpr int kBlock = 16;
constexpr int kBlockRows = 22;     // top rows 16, 32, .., 352
constexpr int kBlockColumns = 18;  // left columns 16, 32, .., 288
constexpr int kWindowMargin = 8;

struct Range {
    uint8_t low = 255;
    uint8_t high = 0;
};

}  // namespace

void StretchLocalContrast(WorkImage work, const CellMap& foreground)
{
    // Every window reads the image as it was before the stage, so the result does not
    // depend on the order of the blocks. A window is 4 x 4 tiles of 8 x 8 pixels.
    constexpr int kTile = kWindowMargin;
    constexpr int kTileRows = kWorkRows / kTile;
    constexpr int kTileColumns = kWorkColumns / kTile;
    std::array<Range, kTileRows * kTileColumns> tiles{};
    for (int r = 0; r < kWorkRows; ++r) {
        const uint8_t* row = work.Row(r);
        Range* tileRow = &tiles[static_cast<size_t>(r / kTile * kTileColumns)];
        for (int t = 0; t < kTileColumns; ++t) {
            const auto [low, high] = std::minmax_element(row + t * kTile, row + (t + 1) * kTile);
            tileRow[t].low = std::min(tileRow[t].low, *low);
            tileRow[t].high = std::max(tileRow[t].high, *high);
        }
    }
    std::array<Range, kBlockRows * kBlockColumns> ranges{};
    for (int bi = 0; bi < kBlockRows; ++bi) {
        for (int bj = 0; bj < kBlockColumns; ++bj) {
            Range& range = ranges[static_cast<size_t>(bi * kBlockColumns + bj)];
            const int top = (kMargin + bi * kBlock - kWindowMargin) / kTile;
            const int left = (kMargin + bj * kBlock - kWindowMargin) / kTile;
            for (int t = top; t < top + 4; ++t) {
                for (int u = left; u < left + 4; ++u) {
                    const Range tile = tiles[static_cast<size_t>(t * kTileColumns + u)];
                    range.low = std::min(range.low, tile.low);
                    range.high = std::max(range.high, tile.high);
                }
            }
        }
    }
    for (int bi = 0; bi < kBlockRows; ++bi) {
        for (int bj = 0; bj < kBlockColumns; ++bj) {
            const Range range = ranges[static_cast<size_t>(bi * kBlockColumns + bj)];
            const int spread = range.high - range.low;
            if (spread < kMinStretchRange || spread > kMaxStretchRange) {
                continue;
            }
            const auto& stretch = kContrastStretch[static_cast<size_t>(spread)];
            const int top = kMargin + bi * kBlock;
            const int left = kMargin + bj * kBlock;
            for (int r = top; r < top + kBlock; ++r) {
                uint8_t* row = work.Row(r);
                for (int c = left; c < left + kBlock; ++c) {
                    row[c] = foreground(r / kCellSize, c / kCellSize) == kForegroundCell
                                 ? stretch[static_cast<size_t>(row[c] - range.low)]
                                 : 0;
                }
            }
        }
    }
}

}  // namespace kestrix
