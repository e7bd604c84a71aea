#include "minutiae/minutia_direction.h"

#include <array>
#include <cstdlib>

#include "core/angle_table.h"
#include "core/skeleton_labels.h"
#include "minutiae/minutia_trace.h"

namespace fenrax {
namespace {

constexpr int kBranches = 3;

// Sets the visit mark on pixels for as long as it lives.
class VisitMarks {
public:
    explicit VisitMarks(const ImageView& image) : image_(image) {}
    ~VisitMarks()
    {
        for (int k = 0; k < count_; ++k) {
            image_[points_[static_cast<size_t>(k)]] &= kLabelBits;
        }
    }
    VisitMarks(const VisitMarks&) = delete;
    VisitMarks& operator=(const VisitMarks&) = delete;

    void Mark(Point p)
    {
        image_[p] |= kVisitedMark;
        points_[static_cast<size_t>(count_++)] = p;
    }

private:
    const ImageView& image_;
    std::array<Point, 1 + kBranches> points_{};
    int count_ = 0;
};

}  // namespace

int CircularDirectionDifference(int a, int b)
{
    const int d = std::abs(a - b);
    return d <= 64 ? d : 128 - d;
}

std::optional<int> EndingDirection(const ImageView& image, Point ending)
{
    VisitMarks marks(image);
    marks.Mark(ending);
    MinutiaTrace trace;
    trace.points[0] = ending;
    trace.count = 1;
    if (TraceMinutiaRidge(image, trace) == 0) {
        return std::nullopt;
    }
    const Point last = trace.Last();
    return ReversedDirection(VectorDirection(ending.x - last.x, ending.y - last.y));
}

std::optional<int> BifurcationDirection(const ImageView& image, Point bifurcation)
{
    VisitMarks marks(image);
    marks.Mark(bifurcation);
    std::array<Point, kBranches> starts;
    int found = 0;
    for (const PixelOffset step : kAroundOrder) {
        const Point p = bifurcation + step;
        if (found < kBranches && image.Contains(p) && (image[p] & kLabelBits) != kNotSkeleton) {
            starts[static_cast<size_t>(found++)] = p;
        }
    }
    if (found < kBranches) {
        return std::nullopt;
    }
    for (const Point start : starts) {
        marks.Mark(start);
    }
    std::array<int, kBranches> theta{};
    for (int k = 0; k < kBranches; ++k) {
        MinutiaTrace trace;
        trace.points[0] = bifurcation;
        trace.points[1] = starts[static_cast<size_t>(k)];
        trace.count = 2;
        if (TraceMinutiaRidge(image, trace) == 0) {
            return std::nullopt;
        }
        const Point last = trace.Last();
        theta[static_cast<size_t>(k)] = VectorDirection(last.x - bifurcation.x, last.y - bifurcation.y);
    }
    // The two branches closest in direction are the fork; the third is the ridge entering it.
    const int d12 = CircularDirectionDifference(theta[0], theta[1]);
    const int d23 = CircularDirectionDifference(theta[1], theta[2]);
    const int d13 = CircularDirectionDifference(theta[0], theta[2]);
    if (d12 <= d23 && d12 <= d13) {
        return ReversedDirection(theta[2]);
    }
    if (d23 <= d13) {
        return ReversedDirection(theta[0]);
    }
    return ReversedDirection(theta[1]);
}

}  // namespace fenrax
