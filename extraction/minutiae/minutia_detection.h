// Minutiae detection: the endings and bifurcations of the repaired skeleton that lie in
// reliable ridge area, point along the ridge flow and are not crowded by others.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/geometry.h"
#include "core/minutia.h"

namespace fenrax {

inline constexpr int kMaximumCandidates = 200;

struct RankedCandidate {
    MinutiaCandidate minutia;
    int32_t squaredDistance = 0;  // from the raw image's centre
};

struct CandidateList {
    std::array<RankedCandidate, kMaximumCandidates> entries{};
    int count = 0;

    std::span<RankedCandidate> Used() { return std::span(entries).first(static_cast<size_t>(count)); }
};

// One raster pass over rows and columns 9 .. size-10 of the labelled skeleton. A pixel
// labelled exactly 3 (ending) or 5 (bifurcation) becomes a candidate unless a block within
// 7 pixels has no direction, its direction cannot be traced, it runs across its block's
// ridge direction (three to five steps of 22.5 degrees off), or stored candidates crowd it;
// at most 200 are kept. The skeleton is left as it was.
void DetectMinutiae(std::span<uint8_t> skeleton, const Geometry& geometry, std::span<const uint8_t> directionMap,
                    CandidateList& candidates);

}  // namespace fenrax
