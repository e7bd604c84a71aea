#include "filter/ridge_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/image_view.h"
#include "filter/ridge_masks.h"

namespace fenrax {
namespace {

constexpr int kNoDirection = 8;
constexpr int kDirectionTolerance = 2;  // steps of 22.5 degrees between neighbouring blocks
constexpr int kBackgroundMask = -1;
// Each half block looks at one neighbour, so the mask is the same for groups of 4 pixels
// of a row, starting at the region's first column (a multiple of 8).
constexpr int32_t kGroup = 4;

int MaskId(const MaskChoice& c)
{
    return c.background ? kBackgroundMask : c.sizeIndex * kMaskDirections + c.direction;
}

// A mask's non-zero weights, two at a time, with their linear offsets in the working image:
// zero rows and corners cost nothing, and a pair is one multiply-add of 16-bit values.
struct TapPair {
    int32_t offsetA = 0;
    int32_t offsetB = 0;
    int32_t weightA = 0;
    int32_t weightB = 0;  // 0 in the last pair of an odd count
};
struct MaskTaps {
    std::vector<TapPair> pairs;
    int32_t ridgeLimit = 0;  // a sum at or below this is a ridge: s / n^2 < -49
};

std::vector<MaskTaps> BuildTaps(int32_t width)
{
    std::vector<MaskTaps> all(kMaskSizes * kMaskDirections);
    for (int s = 0; s < kMaskSizes; ++s) {
        for (int d = 0; d < kMaskDirections; ++d) {
            const RidgeMask& mask = GetRidgeMask(s, d);
            const int half = (mask.side - 1) / 2;
            MaskTaps& m = all[static_cast<size_t>(s * kMaskDirections + d)];
            bool open = false;
            for (int j = 0; j < mask.side; ++j) {
                for (int i = 0; i < mask.side; ++i) {
                    const int weight = mask.Weight(j, i);
                    if (weight == 0) {
                        continue;
                    }
                    const int32_t offset = LinearOffset({i - half, j - half}, width);
                    if (open) {
                        m.pairs.back().offsetB = offset;
                        m.pairs.back().weightB = weight;
                    } else {
                        m.pairs.push_back({offset, offset, weight, 0});
                    }
                    open = !open;
                }
            }
            // Division truncates towards zero, so s / n^2 < -49 exactly when s <= -50 n^2.
            m.ridgeLimit = -50 * mask.side * mask.side;
        }
    }
    return all;
}

uint8_t Threshold(int32_t sum, const MaskTaps& mask)
{
    return sum <= mask.ridgeLimit ? kBinaryRidge : kBinaryBackground;
}

// Pixels [x, x + n) of one row, any n.
void FilterPixels(const uint8_t* source, uint8_t* out, int32_t x, int32_t n, const MaskTaps& mask)
{
    for (int32_t k = x; k < x + n; ++k) {
        int32_t sum = 0;
        for (const TapPair& p : mask.pairs) {
            sum += source[k + p.offsetA] * p.weightA + source[k + p.offsetB] * p.weightB;
        }
        out[k] = Threshold(sum, mask);
    }
}

#if defined(__SSE2__)

__m128i PairWeights(const TapPair& p)
{
    return _mm_set1_epi32(
        static_cast<int32_t>((static_cast<uint32_t>(p.weightB) << 16) | (static_cast<uint32_t>(p.weightA) & 0xFFFF)));
}

void StoreThresholded(uint8_t* out, const int32_t* sums, int n, const MaskTaps& mask)
{
    for (int k = 0; k < n; ++k) {
        out[k] = Threshold(sums[k], mask);
    }
}

// Four pixels: the two taps' pixels interleaved as 16-bit values, multiplied by the two
// weights and added in pairs.
void FilterFour(const uint8_t* at, uint8_t* out, const MaskTaps& mask)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero;
    for (const TapPair& p : mask.pairs) {
        int32_t a = 0;
        int32_t b = 0;
        std::memcpy(&a, at + p.offsetA, 4);
        std::memcpy(&b, at + p.offsetB, 4);
        const __m128i ab = _mm_unpacklo_epi8(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(ab, zero), PairWeights(p)));
    }
    alignas(16) int32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), sum);
    StoreThresholded(out, sums, 4, mask);
}

void FilterEight(const uint8_t* at, uint8_t* out, const MaskTaps& mask)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i low = zero;
    __m128i high = zero;
    for (const TapPair& p : mask.pairs) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + p.offsetA));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + p.offsetB));
        const __m128i ab = _mm_unpacklo_epi8(a, b);
        const __m128i weights = PairWeights(p);
        low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi8(ab, zero), weights));
        high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi8(ab, zero), weights));
    }
    alignas(16) int32_t sums[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(sums + 4), high);
    StoreThresholded(out, sums, 8, mask);
}

#else

void FilterFour(const uint8_t* at, uint8_t* out, const MaskTaps& mask)
{
    FilterPixels(at, out, 0, 4, mask);
}

void FilterEight(const uint8_t* at, uint8_t* out, const MaskTaps& mask)
{
    FilterPixels(at, out, 0, 8, mask);
}

#endif

}  // namespace

MaskChoice ChooseMask(const Geometry& g, std::span<const uint8_t> directionMap, std::span<const uint8_t> periodMap,
                      int32_t x, int32_t y)
{
    const int32_t bx = x / kBlockSide;
    const int32_t by = y / kBlockSide;
    const int direction = directionMap[g.BlockIndex(bx, by)];
    if (direction >= kNoDirection) {
        return {};
    }
    MaskChoice choice{false, MaskSizeForPeriod(periodMap[g.BlockIndex(bx, by)]), direction};
    // Outside the grid counts as no direction (the outer ring has none anyway).
    const int left = bx >= 1 ? directionMap[g.BlockIndex(bx - 1, by)] : kNoDirection;
    const int right = bx + 1 < g.blocksWide ? directionMap[g.BlockIndex(bx + 1, by)] : kNoDirection;
    if (left < kNoDirection && right < kNoDirection) {
        const int neighbour = x % kBlockSide < kBlockSide / 2 ? left : right;
        if (std::abs(direction - neighbour) > kDirectionTolerance) {
            choice.direction = 0;
        }
    }
    return choice;
}

void FilterAndBinarise(std::span<const uint8_t> enhanced, const Geometry& g, std::span<const uint8_t> directionMap,
                       std::span<const uint8_t> periodMap, std::span<uint8_t> binary)
{
    std::fill(binary.begin(), binary.end(), kBinaryRidge);
    const PixelRect region = ProcessingRegion(g);
    if (region.Empty()) {
        return;
    }
    const std::vector<MaskTaps> masks = BuildTaps(g.paddedWidth);
    const int32_t groups = (region.x1 - region.x0 + kGroup - 1) / kGroup;
    std::vector<int> groupMask(static_cast<size_t>(groups));
    int32_t masksRow = -1;
    for (int32_t y = region.y0; y < region.y1; ++y) {
        if (y / kBlockSide != masksRow) {
            masksRow = y / kBlockSide;
            for (int32_t k = 0; k < groups; ++k) {
                groupMask[static_cast<size_t>(k)] =
                    MaskId(ChooseMask(g, directionMap, periodMap, region.x0 + k * kGroup, y));
            }
        }
        const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(g.paddedWidth);
        const uint8_t* source = enhanced.data() + rowStart;
        uint8_t* out = binary.data() + rowStart;
        for (int32_t k = 0; k < groups; ++k) {
            const int mask = groupMask[static_cast<size_t>(k)];
            const int32_t x = region.x0 + k * kGroup;
            const int32_t n = std::min(kGroup, region.x1 - x);
            if (mask == kBackgroundMask) {
                std::fill(out + x, out + x + n, kBinaryBackground);
                continue;
            }
            const MaskTaps& taps = masks[static_cast<size_t>(mask)];
            if (n < kGroup) {
                FilterPixels(source, out, x, n, taps);
            } else if (k + 1 < groups && groupMask[static_cast<size_t>(k + 1)] == mask && region.x1 - x >= 2 * kGroup) {
                FilterEight(source + x, out + x, taps);
                ++k;
            } else {
                FilterFour(source + x, out + x, taps);
            }
        }
    }
}

}  // namespace fenrax
