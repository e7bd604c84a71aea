#include <array>

#include "extract/stages.h"

namespace kestrix {

void ApplyMajority(Plane ridges)
{
    // In place, in raster order, as the cleaning before it: the row above and the pixel to
    // the left are read as already decided. Column sums over the three rows carry that.
    std::array<int, kPlaneColumns> columnSums{};
    for (int row = kPlaneFirstRow; row <= kPlaneLastRow; ++row) {
        const uint8_t* above = ridges.Row(row - 1);
        uint8_t* here = ridges.Row(row);
        const uint8_t* below = ridges.Row(row + 1);
        for (int column = kPlaneFirstColumn - 1; column <= kPlaneLastColumn + 1; ++column) {
            columnSums[static_cast<size_t>(column)] = above[column] + here[column] + below[column];
        }
        for (int column = kPlaneFirstColumn; column <= kPlaneLastColumn; ++column) {
            const int set = columnSums[static_cast<size_t>(column - 1)] + columnSums[static_cast<size_t>(column)] +
                            columnSums[static_cast<size_t>(column + 1)];
            const uint8_t decided = set > 4 ? 1 : 0;
            columnSums[static_cast<size_t>(column)] += decided - here[column];
            here[column] = decided;
        }
    }
}

}  // namespace kestrix
