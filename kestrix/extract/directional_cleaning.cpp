#include <algorithm>
#include <array>

#include "core/lookup_tables.h"
#include "extract/stages.h"

namespace kestrix {

void CleanAlongDirections(Plane ridges, const DirectionMap& directions)
{
    // In place, in raster order: pixels before the current one are already cleaned when
    // the ray reads them.
    for (int row = kPlaneFirstRow; row <= kPlaneLastRow; ++row) {
        uint8_t* line = ridges.Row(row);
        for (int block = kPlaneFirstColumn / kDirectionBlock; block <= kPlaneLastColumn / kDirectionBlock; ++block) {
            const int32_t direction = directions(row / kDirectionBlock, block);
            if (direction == 0) {
                continue;
            }
            const auto& ray = kSmoothingRays[static_cast<size_t>(direction / 5)];
            std::array<int, kRayLength> offsets{};
            for (size_t k = 0; k < kRayLength; ++k) {
                offsets[k] = ray[k].row * kPlaneColumns + ray[k].column;
            }
            const int first = std::max(block * kDirectionBlock, kPlaneFirstColumn);
            const int last = std::min(block * kDirectionBlock + kDirectionBlock - 1, kPlaneLastColumn);
            for (int column = first; column <= last; ++column) {
                uint8_t* at = line + column;
                int set = *at;
                for (const int offset : offsets) {
                    set += at[offset] + at[-offset];
                }
                *at = set > 3 ? 1 : 0;
            }
        }
    }
}

}  // namespace kestrix
