/*
 * Turns a pixel's eight-neighbour code into a branch-count label through a 256-entry table built
 * once, and rewrites skeleton pixels with it in place. LabelFor reads one entry; LabelSkeleton
 * walks the clipped area row by row and looks up every non-background pixel.
 */
#include "skeleton/labelling.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/neighbour_code.h"
#include "core/skeleton_labels.h"

namespace fenrax {
namespace {

std::array<uint8_t, 256> BuildLabels()
{
    std::array<uint8_t, 256> labels{};
    for (int code = 0; code < 256; ++code) {
        // Changes walking once around: each neighbour against the next, the last against
        // the first.
        const unsigned rotated = ((static_cast<unsigned>(code) >> 1) | (static_cast<unsigned>(code) << 7)) & 0xFF;
        // XOR with the code rotated by one bit marks each place where a neighbour differs from the
        // next, so the count is always even: code 1 rotates to 0x80, the XOR is 0x81, two changes,
        // an ending.
        switch (std::popcount(static_cast<unsigned>(code) ^ rotated)) {
            // Code 0, and code 255 (a pixel surrounded on all sides), have no changes and both
            // become background.
            case 0:
                labels[static_cast<size_t>(code)] = kNotSkeleton;
                break;
            case 2:
                labels[static_cast<size_t>(code)] = kRidgeEnd;
                break;
            case 4:
                labels[static_cast<size_t>(code)] = kRidgePixel;
                break;
            case 6:
                labels[static_cast<size_t>(code)] = kJunction;
                break;
            // Eight changes, four branches.
            default:
                labels[static_cast<size_t>(code)] = kCrossing;
                break;
        }
    }
    return labels;
}

const std::array<uint8_t, 256>& Labels()
{
    // Built on first use; the initialisation of a function-local static is thread-safe.
    static const std::array<uint8_t, 256> labels = BuildLabels();
    return labels;
}

}  // namespace

uint8_t LabelFor(uint8_t neighbourCode)
{
    return Labels()[neighbourCode];
}

void LabelSkeleton(std::span<uint8_t> skeleton, const Geometry& g, const PixelRect& rect)
{
    const PixelRect region = ProcessingRegion(g);
    const PixelRect area = rect.Intersect({region.x0 + 1, region.y0 + 1, region.x1, region.y1});
    if (area.Empty()) {
        return;
    }
    const std::array<uint8_t, 256>& labels = Labels();
    const ImageView image(skeleton, g);
    for (int32_t y = area.y0; y < area.y1; ++y) {
        uint8_t* row = image.Row(y);
        for (int32_t x = area.x0; x < area.x1;) {
            // Most of the image is background: skip it eight pixels at a time.
            uint64_t eight = 0;
            // The eight-byte test runs only when all eight pixels lie inside the area; the rest of
            // the row goes one pixel at a time.
            if (x + 8 <= area.x1) {
                std::memcpy(&eight, row + x, sizeof eight);
                if (eight == 0) {
                    x += 8;
                    continue;
                }
            }
            if (row[x] != kNotSkeleton) {
                row[x] = labels[NeighbourCode(row + x, g.paddedWidth)];
            }
            ++x;
        }
    }
}

}  // namespace fenrax
