// Bifurcation clean-up: false bifurcations of a block are removed: spurs, endings glued to a
// junction, clusters of junctions, small loops (two branches meeting again), and bridges
// across between neighbouring ridges (a branch at right angles to the other two).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/geometry.h"
#include "core/image_view.h"
#include "core/point_list.h"

namespace fenrax {

inline constexpr int kBranchTracePoints = 12;

// Point 0 is the bifurcation, point 1 the branch's first pixel, the last point where the
// trace stopped: at a bifurcation (reachedJunction), at another label, at the length limit,
// or where the ridge ended.
struct BranchTrace : PointList<kBranchTracePoints> {
    bool reachedJunction = false;
};

// Follows the branch that leaves `bifurcation` through its neighbour `first`, never stepping
// back to the previous point nor to a pixel 4-adjacent to it.
BranchTrace TraceBranch(const ImageView& skeleton, Point bifurcation, Point first);

// Over the window (at most 8 x 8 pixels: one block): spur removal with the long limit, then
// each bifurcation gets a score from how many of its branches run into other bifurcations
// nearby, and the bifurcations are repaired in five rounds, the lowest scores first.
void CleanBifurcations(std::span<uint8_t> skeleton, const Geometry& geometry, const PixelRect& window);

}  // namespace fenrax
