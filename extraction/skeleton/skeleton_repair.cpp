/*
 * Repairs the labelled skeleton block by block, taking next the unfinished block with the fewest
 * endings and junctions, and clears the image frame. RepairSkeleton keeps a count per block, a
 * done flag and a min-heap of (count, order) entries; each repaired block is relabelled around its
 * window and its neighbours are recounted, which pushes fresh entries and leaves the old ones
 * stale.
 */
#include "skeleton/skeleton_repair.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <queue>
#include <vector>

#include "core/image_view.h"
#include "core/skeleton_labels.h"
#include "skeleton/bifurcation_cleanup.h"
#include "skeleton/labelling.h"
#include "skeleton/ridge_joining.h"
#include "skeleton/spur_removal.h"

namespace fenrax {
namespace {

constexpr int kMostLabelled = 99;  // blocks with more are not repaired
constexpr int kRelabelReach = 10;

// Blocks at the edge of the processing region are clipped; a block wholly outside it gives an
// empty window, which counts 0 and is never queued.
PixelRect BlockWindow(const Geometry& g, int32_t bx, int32_t by)
{
    const PixelRect block{bx * kBlockSide, by * kBlockSide, (bx + 1) * kBlockSide, (by + 1) * kBlockSide};
    return block.Intersect(ProcessingRegion(g));
}

// Pixels labelled above 1: endings, bifurcations, crossings.
int CountLabelled(const ImageView& image, const PixelRect& window)
{
    int count = 0;
    for (int32_t y = window.y0; y < window.y1; ++y) {
        const uint8_t* row = image.Row(y);
        int32_t x = window.x0;
        if (window.x1 - x == kBlockSide) {
            // A whole block row at once: fold each byte's bits 1..7 onto its bit 0.
            uint64_t t = 0;
            std::memcpy(&t, row + x, sizeof t);
            // Bits carried in from the next byte by the shifts never reach bit 0, so bit 0 ends up
            // as the OR of the byte's own bits 1..7: label 3 masks to 2 and counts, label 1 masks
            // to 0 and does not.
            t &= 0xFEFEFEFEFEFEFEFEull;
            t |= t >> 4;
            t |= t >> 2;
            t |= t >> 1;
            count += std::popcount(t & 0x0101010101010101ull);
            continue;
        }
        for (; x < window.x1; ++x) {
            count += row[x] > kRidgePixel;
        }
    }
    return count;
}

// The next block to repair is the one with the smallest count, the first in column order
// among equals. A heap of (count, column-order index) finds it; entries whose count has
// changed since, or whose block is done, are stale and skipped.
struct BlockEntry {
    int count;
    int32_t order;  // bx * blocksHigh + by
    friend bool operator>(const BlockEntry& a, const BlockEntry& b)
    {
        // std::greater over this makes the heap a min-heap: fewest labelled first, then lowest
        // order; with blocksHigh 10, block (2,3) has order 23.
        return a.count != b.count ? a.count > b.count : a.order > b.order;
    }
};

}  // namespace

void RepairSkeleton(std::span<uint8_t> skeleton, const Geometry& g)
{
    const PixelRect region = ProcessingRegion(g);
    if (region.Empty()) {
        return;
    }
    const ImageView image(skeleton, g);
    LabelSkeleton(skeleton, g, region);

    const size_t blocks = g.Blocks();
    std::vector<int> counts(blocks, 0);
    std::vector<bool> done(blocks, false);
    std::vector<BlockEntry> storage;
    storage.reserve(blocks);
    std::priority_queue<BlockEntry, std::vector<BlockEntry>, std::greater<>> queue(std::greater<>{},
                                                                                   std::move(storage));
    const auto recount = [&](int32_t bx, int32_t by) {
        const size_t b = g.BlockIndex(bx, by);
        counts[b] = CountLabelled(image, BlockWindow(g, bx, by));
        // Each recount pushes a new entry instead of updating the old one; blocks that are done,
        // empty or above kMostLabelled are not pushed.
        if (!done[b] && counts[b] >= 1 && counts[b] <= kMostLabelled) {
            queue.push({counts[b], bx * g.blocksHigh + by});
        }
    };
    for (int32_t bx = 0; bx < g.blocksWide; ++bx) {
        for (int32_t by = 0; by < g.blocksHigh; ++by) {
            recount(bx, by);
        }
    }
    while (!queue.empty()) {
        const BlockEntry next = queue.top();
        queue.pop();
        const int32_t bx = next.order / g.blocksHigh;
        const int32_t by = next.order % g.blocksHigh;
        const size_t b = g.BlockIndex(bx, by);
        // An entry is stale when its count no longer matches; two entries with the same current
        // count can both exist, and the done flag turns the second into a no-op.
        if (done[b] || counts[b] != next.count) {
            continue;
        }
        const PixelRect window = BlockWindow(g, bx, by);
        RemoveSpurs(skeleton, g, window, kShortSpurLimit);
        JoinBrokenRidges(skeleton, g, window);
        CleanBifurcations(skeleton, g, window);
        RemoveSpurs(skeleton, g, window, kShortSpurLimit);
        JoinBrokenRidges(skeleton, g, window);
        // JoinBrokenRidges can draw a line up to kCandidateReach pixels from an ending inside the
        // window, so relabelling reaches that far out.
        LabelSkeleton(skeleton, g,
                      {window.x0 - kRelabelReach, window.y0 - kRelabelReach, window.x1 + kRelabelReach,
                       window.y1 + kRelabelReach});
        done[b] = true;
        // The 3 x 3 blocks around, clamped to the grid, are recounted; this block gets its new
        // count too but, being done, is not queued.
        for (int32_t ny = std::max(by - 1, 0); ny <= std::min(by + 1, g.blocksHigh - 1); ++ny) {
            for (int32_t nx = std::max(bx - 1, 0); nx <= std::min(bx + 1, g.blocksWide - 1); ++nx) {
                recount(nx, ny);
            }
        }
    }
}

void ClearFrame(std::span<uint8_t> skeleton, const Geometry& g)
{
    const ImageView image(skeleton, g);
    for (int32_t y = 0; y < g.paddedHeight; ++y) {
        uint8_t* row = image.Row(y);
        if (y < kFrameWidth || y >= g.paddedHeight - kFrameWidth) {
            std::fill(row, row + g.paddedWidth, kNotSkeleton);
            continue;
        }
        // min and max keep both fills inside a row narrower than the frame: with paddedWidth 5 and
        // kFrameWidth 8, the whole row is cleared.
        std::fill(row, row + std::min(kFrameWidth, g.paddedWidth), kNotSkeleton);
        std::fill(row + std::max(0, g.paddedWidth - kFrameWidth), row + g.paddedWidth, kNotSkeleton);
    }
}

}  // namespace fenrax
