#include <algorithm>

#include "extract/stages.h"

namespace kestrix {

void BuildValleyPlane(const Plane& ridges, const ForegroundPlane& foregroundPixels, Plane valleys)
{
    std::fill_n(valleys.Data(), Plane::kSize, uint8_t{0});
    for (int row = kPlaneFirstRow; row <= kPlaneLastRow; ++row) {
        for (int column = kPlaneFirstColumn; column <= kPlaneLastColumn; ++column) {
            valleys(row, column) = foregroundPixels(row, column) != 0 && ridges(row, column) == 0 ? 1 : 0;
        }
    }
}

}  // namespace kestrix
