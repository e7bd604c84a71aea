#include "skeleton/ridge_joining.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "core/skeleton_labels.h"
#include "filter/staircase_cleanup.h"
#include "skeleton/digital_line.h"
#include "skeleton/ending_trace.h"
#include "skeleton/labelling.h"

namespace fenrax {
namespace {

constexpr int kCandidateReach = 10;     // pixels either way around an ending
constexpr int kMaximumCandidates = 20;  // nearest endings considered
constexpr int kFacingTolerance = 45;    // degrees off exactly opposite ridge directions
constexpr int kMutualReach = 20;
constexpr int kMutualCandidates = 20;
constexpr int kMutualTolerance = 60;
constexpr int32_t kMutualFarthest = 800;  // squared distance

struct Candidate {
    Point at;
    int32_t squaredDistance = 0;
};

// The endings of labelled skeleton within `reach` pixels of `centre` either way, inside the
// processing region, in row order; `accept` sees each and says whether to go on.
template <typename Accept>
void ForEachEndingAround(const ImageView& image, const PixelRect& region, Point centre, int reach, Accept&& accept)
{
    const int32_t y0 = std::max(centre.y - reach, region.y0);
    const int32_t y1 = std::min(centre.y + reach, region.y1 - 1);
    const int32_t x0 = std::max(centre.x - reach, region.x0);
    const int32_t x1 = std::min(centre.x + reach, region.x1 - 1);
    for (int32_t y = y0; y <= y1; ++y) {
        const uint8_t* row = image.Row(y);
        for (int32_t x = x0; x <= x1; ++x) {
            if (row[x] == kRidgeEnd && !accept(Point{x, y})) {
                return;
            }
        }
    }
}

bool TraceForJoining(const ImageView& image, Point ending, int& direction)
{
    EndingTrace trace;
    if (!Succeeded(TraceEnding(image, ending, TraceOptions{kJoiningTracePoints, true}, trace))) {
        return false;
    }
    direction = CombinedDirection(trace);
    return true;
}

// Ridge directions that point at each other: their difference is near half a turn.
bool Facing(int c1, int c2, int tolerance)
{
    return std::abs(180 - std::abs(c1 - c2)) < tolerance;
}

// Nothing of the skeleton lies on the line between the endings, nor (away from the two
// endings' own ridges) beside it.
bool PathIsClear(const ImageView& image, Point e1, Point e2)
{
    if (e1.x == e2.x || e1.y == e2.y) {
        const PixelOffset step{e1.x == e2.x ? 0 : (e2.x > e1.x ? 1 : -1), e1.y == e2.y ? 0 : (e2.y > e1.y ? 1 : -1)};
        for (Point p = e1 + step; p != e2; p = p + step) {
            if (image[p] != kNotSkeleton) {
                return false;
            }
        }
        return true;
    }
    return ForEachLinePixel(e1, e2, [&](Point p) {
        if (p == e1 || p == e2) {
            return true;
        }
        if (image[p] != kNotSkeleton) {
            return false;
        }
        if (AreEightNeighbours(p, e1) || AreEightNeighbours(p, e2)) {
            return true;
        }
        for (const PixelOffset step : kAroundOrder) {
            if (image[p + step] != kNotSkeleton) {
                return false;
            }
        }
        return true;
    });
}

// E2 would pick E1 too: E2's ridge points back along the line from E1, and among the
// endings around E2 whose ridges face E2's and lie where their ridges come from, the last
// one found nearer than all before it is E1.
bool PicksEachOther(const ImageView& image, const PixelRect& region, Point e1, Point e2, int c2)
{
    if (std::abs(AngleDegrees(e1, e2) - c2) > kMutualTolerance) {
        return false;
    }
    int32_t best = kMutualFarthest;
    Point chosen{-1, -1};
    int seen = 0;
    ForEachEndingAround(image, region, e2, kMutualReach, [&](Point y) {
        if (y == e2) {
            return true;
        }
        int cy = 0;
        if (TraceForJoining(image, y, cy)) {
            const int g = AngleDegrees(e2, y);
            const int32_t distance = SquaredDistance(y, e2);
            if (Facing(cy, c2, kMutualTolerance) && std::abs(std::abs(g) - std::abs(cy)) < kMutualTolerance &&
                distance < best) {
                best = distance;
                chosen = y;
            }
        }
        return ++seen < kMutualCandidates;
    });
    return chosen == e1;
}

}  // namespace

void JoinBrokenRidges(std::span<uint8_t> skeleton, const Geometry& g, const PixelRect& window)
{
    const ImageView image(skeleton, g);
    const PixelRect region = ProcessingRegion(g);
    std::array<Candidate, kMaximumCandidates> candidates;
    for (int32_t y = window.y0; y < window.y1; ++y) {
        for (int32_t x = window.x0; x < window.x1; ++x) {
            const Point e1{x, y};
            if (image[e1] != kRidgeEnd) {
                continue;
            }
            int count = 0;
            ForEachEndingAround(image, region, e1, kCandidateReach, [&](Point e2) {
                if (e2 != e1) {
                    candidates[static_cast<size_t>(count++)] = {e2, SquaredDistance(e1, e2)};
                }
                return count < kMaximumCandidates;
            });
            // Nearest first: each position takes any later entry that is strictly nearer.
            for (int i = 0; i < count; ++i) {
                for (int j = i + 1; j < count; ++j) {
                    if (candidates[static_cast<size_t>(j)].squaredDistance <
                        candidates[static_cast<size_t>(i)].squaredDistance) {
                        std::swap(candidates[static_cast<size_t>(i)], candidates[static_cast<size_t>(j)]);
                    }
                }
            }
            int c1 = 0;
            if (count == 0 || !TraceForJoining(image, e1, c1)) {
                continue;
            }
            for (int i = 0; i < count; ++i) {
                const Point e2 = candidates[static_cast<size_t>(i)].at;
                int c2 = 0;
                if (!TraceForJoining(image, e2, c2) || !Facing(c1, c2, kFacingTolerance) ||
                    !PathIsClear(image, e1, e2) || !PicksEachOther(image, region, e1, e2, c2)) {
                    continue;
                }
                ForEachLinePixel(e1, e2, [&](Point p) {
                    image[p] = kRidgePixel;
                    return true;
                });
                LabelSkeleton(skeleton, g,
                              {x - kCandidateReach, y - kCandidateReach, x + kCandidateReach, y + kCandidateReach});
                break;
            }
        }
    }
    CleanStaircases(skeleton, g, window);
}

}  // namespace fenrax
