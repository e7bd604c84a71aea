#include "skeleton/bifurcation_cleanup.h"

#include <algorithm>
#include <cstdlib>

#include "core/skeleton_labels.h"
#include "skeleton/ending_trace.h"
#include "skeleton/labelling.h"
#include "skeleton/spur_removal.h"

namespace fenrax {
namespace {

constexpr int kBranches = 3;
constexpr int kScoreRounds = 5;
constexpr int kWindowPixels = kBlockSide * kBlockSide;
constexpr int32_t kNearEnds = 100;     // squared distance between the far ends of two branches
constexpr int kAnglePoint = 5;         // a branch's direction: towards its fifth point
constexpr int kShortBranchPoints = 9;  // a branch into a bifurcation shorter than this may go
constexpr int kClusterReach = 5;       // relabelled around a removed junction cluster

// The first three skeleton neighbours once around the pixel.
int FirstThreeNeighbours(const ImageView& image, Point at, std::array<Point, kBranches>& starts)
{
    int found = 0;
    for (const PixelOffset step : kAroundOrder) {
        if (found < kBranches && image[at + step] != kNotSkeleton) {
            starts[static_cast<size_t>(found++)] = at + step;
        }
    }
    return found;
}

// 2i - p - 1 for i branches that run into another bifurcation and p pairs of those whose
// far ends are within 10 pixels of each other; 0 when no branch does.
int Score(const ImageView& image, Point bifurcation)
{
    std::array<Point, kBranches> starts;
    const int n = FirstThreeNeighbours(image, bifurcation, starts);
    std::array<Point, kBranches> ends;
    int reaching = 0;
    for (int k = 0; k < n; ++k) {
        const BranchTrace trace = TraceBranch(image, bifurcation, starts[static_cast<size_t>(k)]);
        if (trace.reachedJunction && trace.Last() != bifurcation) {
            ends[static_cast<size_t>(reaching++)] = trace.Last();
        }
    }
    if (reaching == 0) {
        return 0;
    }
    int nearPairs = 0;
    for (int a = 0; a < reaching; ++a) {
        for (int b = a + 1; b < reaching; ++b) {
            nearPairs += SquaredDistance(ends[static_cast<size_t>(a)], ends[static_cast<size_t>(b)]) < kNearEnds;
        }
    }
    return 2 * reaching - nearPairs - 1;
}

// A branch given up: its own pixels are cleared, the bifurcation it left becomes a plain
// ridge pixel and the pixel it ran into loses a branch. Only the first `upTo` points go (the
// far end is never cleared: it belongs to the ridge it stopped at).
void RemoveBranch(const ImageView& image, const BranchTrace& branch, int upTo)
{
    const int last = branch.count - 1;
    for (int k = 1; k <= std::min(upTo, last - 1); ++k) {
        image[branch.points[static_cast<size_t>(k)]] = kNotSkeleton;
    }
    image[branch.points[0]] = kRidgePixel;
    uint8_t& end = image[branch.Last()];
    end = Downgraded(end);
}

int CircularDifference(int a, int b)
{
    const int d = std::abs(a - b) % 360;
    return d <= 180 ? d : 360 - d;
}

bool Across(int difference)
{
    return difference >= 45 && difference <= 135;
}

// Two branches that end at the same point close a loop: the longer goes (the later one of
// two equally long).
bool ApplyLoopRule(const ImageView& image, const std::array<BranchTrace, kBranches>& branches)
{
    for (int a = 0; a < kBranches; ++a) {
        for (int b = a + 1; b < kBranches; ++b) {
            const BranchTrace& first = branches[static_cast<size_t>(a)];
            const BranchTrace& second = branches[static_cast<size_t>(b)];
            if (first.Last() != second.Last()) {
                continue;
            }
            const BranchTrace& longer = first.count > second.count ? first : second;
            RemoveBranch(image, longer, longer.count);
            image[longer.Last()] = kRidgePixel;
            return true;
        }
    }
    return false;
}

// A branch at right angles to both others is a bridge between two ridges: it goes. Failing
// that, a short branch into another bifurcation that leaves the ridge nearly straight goes.
void ApplyAngleRule(const ImageView& image, const std::array<BranchTrace, kBranches>& branches)
{
    std::array<int, kBranches> alpha{};
    for (int k = 0; k < kBranches; ++k) {
        const BranchTrace& b = branches[static_cast<size_t>(k)];
        alpha[static_cast<size_t>(k)] =
            AngleDegrees(b.points[0], b.points[static_cast<size_t>(std::min(b.count - 1, kAnglePoint))]);
    }
    const int g = CircularDifference(alpha[0], alpha[1]);
    const int l = CircularDifference(alpha[1], alpha[2]);
    const int m = CircularDifference(alpha[2], alpha[0]);
    // The two differences that involve each branch.
    const std::array<std::pair<int, int>, kBranches> involving = {{{m, g}, {g, l}, {l, m}}};
    int chosen = -1;
    for (const int k : {1, 2, 0}) {
        const auto [a, b] = involving[static_cast<size_t>(k)];
        if (Across(a) && Across(b)) {
            chosen = k;
        }
    }
    if (chosen >= 0) {
        RemoveBranch(image, branches[static_cast<size_t>(chosen)], kAnglePoint);
        return;
    }
    int intoJunction = -1;
    int count = 0;
    for (int k = 0; k < kBranches; ++k) {
        if (branches[static_cast<size_t>(k)].reachedJunction) {
            intoJunction = k;
            ++count;
        }
    }
    if (count != 1) {
        return;
    }
    const BranchTrace& branch = branches[static_cast<size_t>(intoJunction)];
    const auto [a, b] = involving[static_cast<size_t>(intoJunction)];
    if (branch.count < kShortBranchPoints && a + b > 150 && a + b < 210) {
        RemoveBranch(image, branch, branch.count);
        image[branch.Last()] = kRidgePixel;
    }
}

void RepairBifurcation(std::span<uint8_t> skeleton, const Geometry& g, const ImageView& image, Point at)
{
    std::array<Point, 8> branchPixels;
    int branches = 0;
    bool junctionBranch = false;
    bool endingMet = false;
    for (const PixelOffset step : kAroundOrder) {
        uint8_t& neighbour = image[at + step];
        switch (neighbour) {
            case kRidgePixel:
                branchPixels[static_cast<size_t>(branches++)] = at + step;
                break;
            case kRidgeEnd:
                // An ending glued to the junction: both were one ridge.
                neighbour = kNotSkeleton;
                image[at] = kRidgePixel;
                endingMet = true;
                break;
            case kJunction:
            case kCrossing:
                branchPixels[static_cast<size_t>(branches++)] = at + step;
                junctionBranch = true;
                break;
            default:
                break;
        }
    }
    if (branches < kBranches) {
        image[at] = kRidgePixel;
        return;
    }
    if (endingMet) {
        return;
    }
    if (junctionBranch) {
        // A cluster of junctions: cut it out and let the labels show what is left.
        image[at] = kNotSkeleton;
        for (int k = 0; k < branches; ++k) {
            image[branchPixels[static_cast<size_t>(k)]] = kNotSkeleton;
        }
        LabelSkeleton(skeleton, g,
                      {at.x - kClusterReach, at.y - kClusterReach, at.x + kClusterReach, at.y + kClusterReach});
        return;
    }
    std::array<BranchTrace, kBranches> traces;
    for (int k = 0; k < kBranches; ++k) {
        traces[static_cast<size_t>(k)] = TraceBranch(image, at, branchPixels[static_cast<size_t>(k)]);
    }
    if (!ApplyLoopRule(image, traces)) {
        ApplyAngleRule(image, traces);
    }
}

}  // namespace

BranchTrace TraceBranch(const ImageView& image, Point bifurcation, Point first)
{
    BranchTrace trace;
    trace.points[0] = bifurcation;
    trace.points[1] = first;
    trace.count = 2;
    while (true) {
        const Point current = trace.Last();
        const uint8_t label = image[current] & kLabelBits;
        if (label == kJunction) {
            trace.reachedJunction = true;
            return trace;
        }
        if (label != kRidgePixel || trace.count >= kBranchTracePoints) {
            return trace;
        }
        const Point previous = trace.points[static_cast<size_t>(trace.count - 2)];
        bool found = false;
        Point next;
        for (const PixelOffset step : kFourFirstOrder) {
            next = current + step;
            if (next != previous && !AreFourNeighbours(next, previous) && image[next] != kNotSkeleton) {
                found = true;
                break;
            }
        }
        if (!found || next.x < 1 || next.x > image.Width() - 2 || next.y < 1 || next.y > image.Height() - 2) {
            return trace;
        }
        trace.points[static_cast<size_t>(trace.count++)] = next;
    }
}

void CleanBifurcations(std::span<uint8_t> skeleton, const Geometry& g, const PixelRect& block)
{
    const PixelRect window{block.x0, block.y0, std::min(block.x1, block.x0 + kBlockSide),
                           std::min(block.y1, block.y0 + kBlockSide)};
    RemoveSpurs(skeleton, g, window, kLongSpurLimit);
    const ImageView image(skeleton, g);
    const int32_t width = window.x1 - window.x0;
    std::array<uint8_t, kWindowPixels> scores{};
    const auto score = [&](Point p) -> uint8_t& {
        return scores[static_cast<size_t>((p.y - window.y0) * width + (p.x - window.x0))];
    };
    for (int32_t y = window.y0; y < window.y1; ++y) {
        for (int32_t x = window.x0; x < window.x1; ++x) {
            if (image[{x, y}] == kJunction) {
                score({x, y}) = static_cast<uint8_t>(Score(image, {x, y}));
            }
        }
    }
    for (int round = 1; round <= kScoreRounds; ++round) {
        for (int32_t y = window.y0; y < window.y1; ++y) {
            for (int32_t x = window.x0; x < window.x1; ++x) {
                if (image[{x, y}] == kJunction && score({x, y}) == round) {
                    RepairBifurcation(skeleton, g, image, {x, y});
                }
            }
        }
    }
}

}  // namespace fenrax
