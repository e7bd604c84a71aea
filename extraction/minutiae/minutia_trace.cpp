#include "minutiae/minutia_trace.h"

#include "core/skeleton_labels.h"

namespace fenrax {
namespace {

constexpr int kEnoughBeforeEdge = 4;  // more points than this make a trace that meets the edge good

}  // namespace

int TraceMinutiaRidge(const ImageView& image, MinutiaTrace& trace)
{
    const int starts = trace.count;
    int result = 0;
    while (true) {
        const Point current = trace.Last();
        bool offImage = false;
        bool found = false;
        Point next;
        for (const PixelOffset step : kAroundOrder) {
            next = current + step;
            if (!image.Contains(next)) {
                offImage = true;
                break;
            }
            const uint8_t value = image[next];
            if (value != kNotSkeleton && (value & kVisitedMark) == 0) {
                found = true;
                break;
            }
        }
        if (offImage) {
            result = trace.count > kEnoughBeforeEdge ? trace.count : 0;
            break;
        }
        if (!found) {
            result = 0;
            break;
        }
        image[next] |= kVisitedMark;
        trace.points[static_cast<size_t>(trace.count++)] = next;
        if ((image[next] & kLabelBits) != kRidgePixel || trace.count == kMinutiaTracePoints) {
            result = trace.count;
            break;
        }
    }
    for (int k = starts; k < trace.count; ++k) {
        image[trace.points[static_cast<size_t>(k)]] &= kLabelBits;
    }
    return result;
}

}  // namespace fenrax
