#include "minutiae/minutia_detection.h"

#include <cstdlib>
#include <optional>

#include "core/image_view.h"
#include "core/skeleton_labels.h"
#include "minutiae/minutia_direction.h"

namespace fenrax {
namespace {

constexpr int kScanBorder = 9;
constexpr int kReliableReach = 7;  // every block this close must have a ridge direction
constexpr uint8_t kNoDirection = 8;

// Blocks past the grid's last whole block are not represented: they count as without
// direction (the outer ring next to them has none either).
bool AllBlocksHaveDirection(const Geometry& g, std::span<const uint8_t> directionMap, Point p)
{
    const int32_t bx0 = (p.x - kReliableReach) / kBlockSide;
    const int32_t bx1 = (p.x + kReliableReach) / kBlockSide;
    const int32_t by0 = (p.y - kReliableReach) / kBlockSide;
    const int32_t by1 = (p.y + kReliableReach) / kBlockSide;
    if (bx1 >= g.blocksWide || by1 >= g.blocksHigh) {
        return false;
    }
    for (int32_t by = by0; by <= by1; ++by) {
        for (int32_t bx = bx0; bx <= bx1; ++bx) {
            if (directionMap[g.BlockIndex(bx, by)] == kNoDirection) {
                return false;
            }
        }
    }
    return true;
}

// A minutia's direction folded to half a turn, in the blocks' steps of 22.5 degrees,
// against the block's ridge direction: three to five steps off is across the ridges.
bool RunsAcrossRidges(int t, int blockDirection)
{
    const int folded = t < 64 ? t : (t == 64 || t == 128) ? 0 : t - 64;
    const int e = std::abs(folded / 8 - blockDirection);
    return e >= 3 && e <= 5;
}

bool Crowded(const CandidateList& list, int32_t rx, int32_t ry)
{
    int close = 0;     // within 10 pixels both ways
    int touching = 0;  // within 8 across and 5 along the rows
    int sameRows = 0;  // within 20 rows, for those within 20 columns
    for (int i = 0; i < list.count; ++i) {
        const MinutiaCandidate& c = list.entries[static_cast<size_t>(i)].minutia;
        const int32_t dx = std::abs(rx - c.rx);
        if (dx >= 20) {
            continue;
        }
        const int32_t dy = std::abs(ry - c.ry);
        close += dx < 10 && dy < 10;
        touching += dx < 8 && dy < 5;
        sameRows += dy < 20;
    }
    return touching > 0 || close > 1 || sameRows > 2;
}

}  // namespace

void DetectMinutiae(std::span<uint8_t> skeleton, const Geometry& g, std::span<const uint8_t> directionMap,
                    CandidateList& candidates)
{
    candidates.count = 0;
    const ImageView image(skeleton, g);
    for (int32_t y = kScanBorder; y <= g.paddedHeight - 10; ++y) {
        for (int32_t x = kScanBorder; x <= g.paddedWidth - 10; ++x) {
            const uint8_t label = image[{x, y}];
            if (label != kRidgeEnd && label != kJunction) {
                continue;
            }
            const Point at{x, y};
            if (!AllBlocksHaveDirection(g, directionMap, at) || candidates.count >= kMaximumCandidates) {
                continue;
            }
            const std::optional<int> t =
                label == kRidgeEnd ? EndingDirection(image, at) : BifurcationDirection(image, at);
            if (!t || *t < 0 || *t > 127) {
                continue;
            }
            const int32_t rx = x - g.marginX - g.rawWidth / 2;
            const int32_t ry = y - g.marginY - g.rawHeight / 2;
            if (RunsAcrossRidges(*t, directionMap[g.BlockIndex(x / kBlockSide, y / kBlockSide)]) ||
                Crowded(candidates, rx, ry)) {
                continue;
            }
            const uint8_t type = label == kRidgeEnd ? kRidgeEnding : kBifurcation;
            candidates.entries[static_cast<size_t>(candidates.count++)] = {{*t, type, rx, ry}, rx * rx + ry * ry};
        }
    }
}

}  // namespace fenrax
