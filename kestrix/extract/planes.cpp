#include <algorithm>

#include "extract/stages.h"

namespace kestrix {

void BuildPlanes(const WorkImage& binary, const CellMap& foreground, const CellMap& orientation, Plane ridges,
                 ForegroundPlane foregroundPixels, DirectionMap directions)
{
    std::fill_n(ridges.Data(), Plane::kSize, uint8_t{0});
    std::fill_n(foregroundPixels.Data(), ForegroundPlane::kSize, uint8_t{0});
    // P(row, column) is W(column, row).
    for (int row = 0; row < kPlaneRows; ++row) {
        uint8_t* ridgeRow = ridges.Row(row);
        uint8_t* foregroundRow = foregroundPixels.Row(row);
        for (int column = 0; column < kPlaneColumns; ++column) {
            ridgeRow[column] = binary(column, row) == 255 ? 1 : 0;
            foregroundRow[column] = foreground(column / kCellSize, row / kCellSize) == kForegroundCell ? 1 : 0;
        }
    }
    // A block takes the orientation of the cell at its top-left corner; the ridge-normal
    // angle of W is the ridge's own direction in P, counter-clockwise from +column.
    for (int bi = 0; bi < kDirectionRows; ++bi) {
        for (int bj = 0; bj < kDirectionColumns; ++bj) {
            const int cellRow = bj * kDirectionBlock / kCellSize;
            const int cellColumn = bi * kDirectionBlock / kCellSize;
            directions(bi, bj) = foreground(cellRow, cellColumn) == kForegroundCell
                                     ? 179 * orientation(cellRow, cellColumn) / 255 + 1
                                     : 0;
        }
    }
}

}  // namespace kestrix
