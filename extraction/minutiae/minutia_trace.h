// Following a ridge from a minutia for a few pixels, marking the pixels visited on the way
// so a trace never walks back or into a branch already taken.
#pragma once

#include <cstdint>

#include "core/image_view.h"
#include "core/point_list.h"

namespace fenrax {

inline constexpr int kMinutiaTracePoints = 7;

using MinutiaTrace = PointList<kMinutiaTracePoints>;

// Extends the trace from its last point: each step takes the first neighbour once around
// (from east) that is skeleton and not visited, and goes on while that is a plain ridge
// pixel and the trace is not full. Returns the number of points, or 0 for failure (the
// ridge ended, or the image's edge came within the first five points). The pixels added are
// unmarked again before it returns; marks on the starting points are the caller's.
int TraceMinutiaRidge(const ImageView& skeleton, MinutiaTrace& trace);

}  // namespace fenrax
