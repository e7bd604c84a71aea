#include "filter/hole_filling.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/image_view.h"
#include "filter/ridge_filter.h"

namespace fenrax {
namespace {

constexpr int kRing = 12;
constexpr int kMostBackground = kRing - 10;  // more than 9 ridge pixels on the ring

// The border of a 4 x 4 square clockwise from its top-left corner.
constexpr std::array<PixelOffset, kRing> kRingOffsets = {
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}}};

using RingOffsets = std::array<int32_t, kRing>;

// The rule on the pixels as they are now: at most two background pixels on the ring, in
// one run, and background in the centre (filling an all-ridge centre changes nothing).
void FillSquare(uint8_t* corner, const RingOffsets& ring, int32_t width)
{
    uint8_t* centre = corner + width + 1;
    if ((centre[0] | centre[1] | centre[width] | centre[width + 1]) == kBinaryRidge) {
        return;
    }
    int light = 0;
    int changes = 0;
    bool previous = corner[ring[kRing - 1]] != kBinaryRidge;
    for (int k = 0; k < kRing; ++k) {
        const bool current = corner[ring[static_cast<size_t>(k)]] != kBinaryRidge;
        light += current;
        changes += current != previous;
        previous = current;
    }
    if (light <= kMostBackground && (changes == 0 || changes == 2)) {
        centre[0] = centre[1] = kBinaryRidge;
        centre[width] = centre[width + 1] = kBinaryRidge;
    }
}

#if defined(__SSE2__)

constexpr int32_t kLanes = 16;

// Of the 16 squares with top-left corners (x .. x+15, y): those that may fill, as bits.
// The test is necessary, not sufficient: background in the centre, and at most two
// background pixels on the ring apart from its left column, which squares filled earlier
// in the row may still turn to ridge. Fills only ever turn background to ridge.
int MayFill(const uint8_t* corner, int32_t width)
{
    const __m128i zero = _mm_setzero_si128();
    const auto light = [&](const uint8_t* p) {
        // 0xFF where the pixel is background.
        return _mm_xor_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero),
                             _mm_set1_epi8(-1));
    };
    const uint8_t* row1 = corner + width;
    const uint8_t* row2 = row1 + width;
    const uint8_t* row3 = row2 + width;
    const __m128i centre =
        _mm_or_si128(_mm_or_si128(light(row1 + 1), light(row1 + 2)), _mm_or_si128(light(row2 + 1), light(row2 + 2)));
    __m128i count = zero;  // -1 per background pixel
    for (int i = 0; i < 4; ++i) {
        count = _mm_add_epi8(count, _mm_add_epi8(light(corner + i), light(row3 + i)));
    }
    count = _mm_add_epi8(count, _mm_add_epi8(light(row1 + 3), light(row2 + 3)));
    const __m128i few = _mm_cmpgt_epi8(count, _mm_set1_epi8(-kMostBackground - 1));
    return _mm_movemask_epi8(_mm_and_si128(centre, few));
}

#endif

}  // namespace

void FillRidgeHoles(std::span<uint8_t> binary, const Geometry& g)
{
    const ImageView image(binary, g);
    RingOffsets ring{};
    for (int k = 0; k < kRing; ++k) {
        ring[static_cast<size_t>(k)] = LinearOffset(kRingOffsets[static_cast<size_t>(k)], g.paddedWidth);
    }
    const int32_t lastX = g.paddedWidth - kFrameWidth;
    const int32_t lastY = g.paddedHeight - kFrameWidth;
    for (int32_t y = kFrameWidth; y <= lastY; ++y) {
        uint8_t* row = image.Row(y);
        int32_t x = kFrameWidth;
#if defined(__SSE2__)
        // The squares read up to 3 pixels right of their corner: 16 at a time while the
        // last of them is a square of the row.
        for (; x + kLanes - 1 <= lastX; x += kLanes) {
            for (int may = MayFill(row + x, g.paddedWidth); may != 0; may &= may - 1) {
                FillSquare(row + x + __builtin_ctz(static_cast<unsigned>(may)), ring, g.paddedWidth);
            }
        }
#endif
        for (; x <= lastX; ++x) {
            FillSquare(row + x, ring, g.paddedWidth);
        }
    }
}

}  // namespace fenrax
