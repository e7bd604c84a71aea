/*
 * Removes staircase steps from a skeleton in place. A 256-entry table, built once from StepFor,
 * maps each pixel's eight-neighbour code to one action: keep, delete, or move one step north,
 * east, south or west. CleanStaircases walks the rectangle in row order, looks up the code of each
 * skeleton pixel and applies its action at once, so pixels visited later see the changes already
 * made.
 */
#include "filter/staircase_cleanup.h"

#include <array>
#include <cstring>

#include "core/neighbour_code.h"
#include "core/skeleton_labels.h"

namespace fenrax {
namespace {

enum class Step : uint8_t { Keep, Delete, MoveNorth, MoveEast, MoveSouth, MoveWest };

Step StepFor(uint8_t code)
{
    const auto set = [code](uint8_t bit) { return (code & bit) != 0; };
    const bool e = set(kBitEast), ne = set(kBitNorthEast), n = set(kBitNorth), nw = set(kBitNorthWest);
    const bool w = set(kBitWest), sw = set(kBitSouthWest), s = set(kBitSouth), se = set(kBitSouthEast);
    // Each term asks for two perpendicular 4-neighbours. In the first four the opposite side is
    // empty; in the last two south and east (or west and north) are set and the opposite pair is
    // not both set. Such a pixel is deleted.
    const bool corner = (w && !ne && !e && !se && (n || s)) || (e && !nw && !w && !sw && (n || s)) ||
                        (s && !nw && !n && !ne && (w || e)) || (n && !sw && !s && !se && (w || e)) ||
                        (s && e && !(w && n) && (n || w)) || (w && n && !(s && e) && (s || e));
    if (corner) {
        return Step::Delete;
    }
    // Only a code made of exactly the two diagonal neighbours on one side moves the pixel. For NE
    // and NW alone, the pixel moves north, where it lies 4-adjacent to both and links them.
    switch (code) {
        case kBitNorthEast | kBitNorthWest:
            return Step::MoveNorth;
        case kBitNorthEast | kBitSouthEast:
            return Step::MoveEast;
        case kBitSouthEast | kBitSouthWest:
            return Step::MoveSouth;
        case kBitNorthWest | kBitSouthWest:
            return Step::MoveWest;
        default:
            return Step::Keep;
    }
}

std::array<Step, 256> BuildSteps()
{
    std::array<Step, 256> steps{};
    for (int code = 0; code < 256; ++code) {
        steps[static_cast<size_t>(code)] = StepFor(static_cast<uint8_t>(code));
    }
    return steps;
}

}  // namespace

void CleanStaircases(std::span<uint8_t> skeleton, const Geometry& g, const PixelRect& rect)
{
    // Built on the first call only, since the table depends on the code alone and not on the
    // image.
    static const std::array<Step, 256> steps = BuildSteps();
    const ImageView image(skeleton, g);
    const int32_t w = g.paddedWidth;
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
        uint8_t* row = image.Row(y);
        for (int32_t x = rect.x0; x < rect.x1; ++x) {
            // Most of the image is background: skip it eight pixels at a time.
            uint64_t eight = 1;
            // With fewer than eight pixels left before rect.x1, eight keeps its value 1 and no
            // skip is taken, so the read never runs past the rectangle's right edge.
            if (x + 8 <= rect.x1) {
                std::memcpy(&eight, row + x, sizeof eight);
            }
            if (eight == 0) {
                // Together with the loop's own increment, this moves x on by eight.
                x += 7;
                continue;
            }
            uint8_t* p = row + x;
            if (*p == kNotSkeleton) {
                continue;
            }
            uint8_t* target = nullptr;
            // NeighbourCode reads the eight pixels around p, which is why the rectangle must keep
            // one pixel off the image's edges.
            switch (steps[NeighbourCode(p, w)]) {
                case Step::Keep:
                    continue;
                case Step::Delete:
                    break;
                case Step::MoveNorth:
                    target = p - w;
                    break;
                case Step::MoveEast:
                    target = p + 1;
                    break;
                case Step::MoveSouth:
                    target = p + w;
                    break;
                case Step::MoveWest:
                    target = p - 1;
                    break;
            }
            *p = kNotSkeleton;
            if (target != nullptr) {
                *target = kRidgePixel;
            }
        }
    }
}

}  // namespace fenrax
