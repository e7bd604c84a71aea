/*
 * Follows a skeleton ridge from an ending one pixel at a time and turns the result into a
 * direction. TraceEnding fills an EndingTrace and reports why it stopped; CombinedDirection then
 * reads that trace, taking AngleDegrees from the ending to its middle and last points, so the
 * trace must be filled first.
 */
#include "skeleton/ending_trace.h"

#include <cstdlib>

#include "core/angle_table.h"
#include "core/skeleton_labels.h"

namespace fenrax {

TraceStop TraceEnding(const ImageView& skeleton, Point ending, const TraceOptions& options, EndingTrace& trace)
{
    // The ending is stored twice so that the very first step already has a current point and a
    // previous point; that previous point is the ending itself.
    trace.points[0] = ending;
    trace.points[1] = ending;
    trace.count = 2;
    while (true) {
        if (trace.count >= options.maxPoints) {
            return TraceStop::AtLength;
        }
        const Point current = trace.points[static_cast<size_t>(trace.count - 1)];
        const Point previous = trace.points[static_cast<size_t>(trace.count - 2)];
        bool found = false;
        Point next;
        for (const PixelOffset step : kFourFirstOrder) {
            next = current + step;
            if (next != previous && (skeleton[next] & kLabelBits) != kNotSkeleton) {
                found = true;
                break;
            }
        }
        if (!found) {
            return TraceStop::NoNeighbour;
        }
        // This is checked before the point is stored, so a trace never holds a pixel in the
        // outermost row or column.
        if (next.x < 1 || next.x > skeleton.Width() - 2 || next.y < 1 || next.y > skeleton.Height() - 2) {
            return TraceStop::AtEdge;
        }
        if (options.failBackAtStart && next == ending) {
            return TraceStop::BackAtStart;
        }
        trace.points[static_cast<size_t>(trace.count++)] = next;
        // The labelled pixel is stored before returning, so Last() is the junction or ending that
        // was reached.
        if ((skeleton[next] & kLabelBits) != kRidgePixel) {
            return TraceStop::AtLabel;
        }
    }
}

int AngleDegrees(Point from, Point to)
{
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if (dx == 0 && dy == 0) {
        return 0;
    }
    // The table gives the angle of the absolute offsets; a negative dx mirrors it to kHalfTurn -
    // a, and a negative dy flips its sign.
    int a = AngleTableValue(std::abs(dx), std::abs(dy));
    if (dx < 0) {
        a = kHalfTurn - a;
    }
    if (dy < 0) {
        a = -a;
    }
    // 2.8125 degrees a unit, truncated towards zero.
    return a * 45 / 16;
}

int CombinedDirection(const EndingTrace& trace)
{
    const int n = trace.count;
    const Point ending = trace.points[0];
    const int v = AngleDegrees(ending, trace.points[static_cast<size_t>((n - 1) / 2)]);
    const int w = AngleDegrees(ending, trace.points[static_cast<size_t>(n - 1)]);
    // A zero angle, from a point that coincides with the ending, counts as missing and the other
    // angle is returned; a two-point trace yields 0.
    if (v == 0) {
        return w;
    }
    if (w == 0) {
        return v;
    }
    const int half = std::abs(std::abs(v) - std::abs(w)) / 2;
    const bool opposite = (v < 0) != (w < 0);
    return opposite || v >= 0 ? v - half : v + half;
}

}  // namespace fenrax
