/*
 * Cuts short spurs off the skeleton: each ending in the window is traced at most six steps, and
 * one whose trace stops at a labelled pixel soon enough is erased together with its ridge pixels.
 */
#include "skeleton/spur_removal.h"

#include "core/skeleton_labels.h"
#include "skeleton/ending_trace.h"

namespace fenrax {
namespace {

constexpr int kSpurTraceSteps = 6;

}  // namespace

void RemoveSpurs(std::span<uint8_t> skeleton, const Geometry& g, const PixelRect& window, int limit)
{
    const ImageView image(skeleton, g);
    // Two copies of the ending plus six steps: at most 8 points.
    const TraceOptions options{2 + kSpurTraceSteps, false};
    EndingTrace trace;
    for (int32_t x = window.x0; x < window.x1; ++x) {
        for (int32_t y = window.y0; y < window.y1; ++y) {
            const Point ending{x, y};
            if (image[ending] != kRidgeEnd) {
                continue;
            }
            if (TraceEnding(image, ending, options, trace) != TraceStop::AtLabel) {
                continue;
            }
            // Points 0 and 1 are the ending, the last point the labelled pixel reached.
            const int ridgePixels = trace.count - 3;
            // With count 5 there are 2 ridge pixels: the spur is kept under kShortSpurLimit (2 >=
            // 2) and cut under kLongSpurLimit (2 < 4).
            if (ridgePixels >= limit - 2) {
                continue;
            }
            uint8_t& reached = image[trace.Last()];
            reached = Downgraded(reached);
            // Erasing runs from index 1, the ending's second copy, up to the point before the
            // labelled pixel, which stays.
            for (int k = 1; k < trace.count - 1; ++k) {
                image[trace.points[static_cast<size_t>(k)]] = kNotSkeleton;
            }
        }
    }
}

}  // namespace fenrax
