#include "core/lookup_tables.h"
#include "extract/stages.h"

namespace kestrix {

void DropNearBorder(const ForegroundPlane& foregroundPixels, DetectedMinutiae& minutiae)
{
    for (int i = 0; i < minutiae.count; ++i) {
        if (minutiae.IsDropped(i)) {
            continue;
        }
        const uint32_t word = minutiae.words[static_cast<size_t>(i)];
        const int row = PlaneRowOf(PositionOf(word));
        const int column = PlaneColumnOf(PositionOf(word));
        const BorderRectangle& rectangle = kBorderRectangles[static_cast<size_t>(DirectionOf(word) % 180 / 4)];
        for (int k = 0; k < rectangle.count; ++k) {
            const Offset o = rectangle.points[static_cast<size_t>(k)];
            const int r = row + o.row;
            const int c = column + o.column;
            // Outside the plane counts as background too.
            if (r < 0 || c < 0 || r >= kForegroundPlaneRows || c >= kPlaneColumns || foregroundPixels(r, c) == 0) {
                minutiae.Drop(i);
                break;
            }
        }
    }
}

}  // namespace kestrix
