// The digital straight line between two pixels (Bresenham), both ends included.
#pragma once

#include <cstdlib>

#include "core/pixel_offset.h"

namespace fenrax {

// Calls visit(point) for each pixel of the line from a to b in order; stops early, and
// returns false, when visit returns false.
template <typename Visit>
bool ForEachLinePixel(Point a, Point b, Visit&& visit)
{
    const int32_t dx = std::abs(b.x - a.x);
    const int32_t dy = -std::abs(b.y - a.y);
    const int32_t sx = a.x < b.x ? 1 : -1;
    const int32_t sy = a.y < b.y ? 1 : -1;
    int32_t error = dx + dy;
    Point p = a;
    while (true) {
        if (!visit(p)) {
            return false;
        }
        if (p == b) {
            return true;
        }
        const int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.y += sy;
        }
    }
}

}  // namespace fenrax
