#include <algorithm>

#include "extract/stages.h"

namespace kestrix {

void FilterMedian(WorkImage work)
{
    // In raster order the right neighbour and the pixel below are still unfiltered when
    // they are read, so the filter works in place.
    for (int r = kWorkFirstRow; r <= kWorkLastRow; ++r) {
        uint8_t* row = work.Row(r);
        const uint8_t* below = work.Row(r + 1);
        for (int c = kWorkFirstColumn; c <= kWorkLastColumn; ++c) {
            const uint8_t a = row[c];
            const uint8_t b = row[c + 1];
            const uint8_t d = below[c];
            row[c] = std::max(std::min(a, b), std::min(std::max(a, b), d));
        }
    }
}

}  // namespace kestrix
