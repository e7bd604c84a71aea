// A short path of pixels followed along the skeleton: the traces of the skeleton and
// minutiae stages, each with its own length limit.
#pragma once

#include <array>
#include <cstddef>

#include "core/pixel_offset.h"

namespace fenrax {

template <int Capacity>
struct PointList {
    std::array<Point, Capacity> points{};
    int count = 0;

    Point Last() const { return points[static_cast<size_t>(count - 1)]; }
};

}  // namespace fenrax
