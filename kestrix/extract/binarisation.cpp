#include <algorithm>
#include <array>

#include "core/lookup_tables.h"
#include "extract/stages.h"

namespace kestrix {

void Binarise(const FilteredImage& filtered, const CellMap& foreground, const CellMap& orientation,
              const AlgorithmTables& tables, WorkImage binary)
{
    std::fill_n(binary.Data(), WorkImage::kSize, uint8_t{0});
    for (int i = kWorkFirstRow / kCellSize; i <= kWorkLastRow / kCellSize; ++i) {
        for (int j = kWorkFirstColumn / kCellSize; j <= kWorkLastColumn / kCellSize; ++j) {
            if (foreground(i, j) != kForegroundCell) {
                continue;
            }
            const uint8_t theta = orientation(i, j);
            const auto& line = kBinarisationLines[static_cast<size_t>(theta * 3 / 64)];
            const SideStep side = tables.sideSteps[theta];
            // The cell's line and side points as offsets into the filtered image.
            std::array<int, kLinePoints> along{};
            std::array<int, 2 * kLinePoints> beside{};
            const int sideOffset = side.row * kWorkColumns + side.column;
            for (size_t k = 0; k < kLinePoints; ++k) {
                along[k] = line[k].row * kWorkColumns + line[k].column;
                beside[2 * k] = along[k] - sideOffset;
                beside[2 * k + 1] = along[k] + sideOffset;
            }
            for (int r = i * kCellSize; r < (i + 1) * kCellSize; ++r) {
                // A ridge is darker along its line than beside it on either side; the four
                // pixels of a cell row share their offsets.
                const int32_t* at = filtered.Row(r) + j * kCellSize;
                std::array<int32_t, kCellSize> centre{};
                std::array<int32_t, kCellSize> sides{};
                for (const int offset : along) {
                    for (int k = 0; k < kCellSize; ++k) {
                        centre[static_cast<size_t>(k)] += at[offset + k];
                    }
                }
                for (const int offset : beside) {
                    for (int k = 0; k < kCellSize; ++k) {
                        sides[static_cast<size_t>(k)] += at[offset + k];
                    }
                }
                uint8_t* out = binary.Row(r) + j * kCellSize;
                for (int k = 0; k < kCellSize; ++k) {
                    out[k] = 2 * centre[static_cast<size_t>(k)] < sides[static_cast<size_t>(k)] ? 255 : 0;
                }
            }
        }
    }
}

}  // namespace kestrix
