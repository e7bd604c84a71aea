// Following a ridge from its ending, and the direction in which the ridge leaves the ending:
// what spur removal and the joining of broken ridges judge endings by.
#pragma once

#include <cstdint>

#include "core/image_view.h"
#include "core/point_list.h"

namespace fenrax {

inline constexpr int kJoiningTracePoints = 13;

// Points 0 and 1 are both the ending; each later point is the first skeleton neighbour of
// the one before, edge neighbours first, that is not the point before that.
using EndingTrace = PointList<kJoiningTracePoints>;

enum class TraceStop {
    AtLabel,      // reached a pixel that is not a plain ridge pixel; it is the last point
    AtLength,     // the list is full
    AtEdge,       // the next point would leave columns 1..width-2 (or rows 1..height-2)
    NoNeighbour,  // the ridge ended without a labelled pixel: failure
    BackAtStart,  // came round to the ending again: failure when asked for
};

struct TraceOptions {
    int maxPoints = kJoiningTracePoints;  // at most kJoiningTracePoints
    bool failBackAtStart = false;
};

TraceStop TraceEnding(const ImageView& skeleton, Point ending, const TraceOptions& options, EndingTrace& trace);

inline bool Succeeded(TraceStop stop)
{
    return stop != TraceStop::NoNeighbour && stop != TraceStop::BackAtStart;
}

// The angle of `to` seen from `from`, in whole degrees -180..180 from +x towards +y, read
// from the angle table (so straight down is 87, not 90); 0 when the points coincide.
int AngleDegrees(Point from, Point to);

// The direction of a traced ridge, in degrees: the angles from the ending to the middle and
// to the last point of the trace, combined.
int CombinedDirection(const EndingTrace& trace);

}  // namespace fenrax
