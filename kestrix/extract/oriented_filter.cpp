#include "extract/oriented_filter.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "extract/stages.h"

namespace kestrix {

void FilterFourPlain(const WorkImage& work, const FilterKernel& kernel, int row, int column, int32_t* out)
{
    for (int k = 0; k < 4; ++k) {
        int32_t sum = 0;
        for (int dr = -kFilterRadius; dr <= kFilterRadius; ++dr) {
            const uint8_t* samples = work.Row(row + dr) + column + k - kFilterRadius;
            const int16_t* taps = &kernel.taps[static_cast<size_t>((dr + kFilterRadius) * kFilterStride)];
            for (int dc = 0; dc < kFilterStride; ++dc) {
                sum += static_cast<int16_t>(samples[dc]) * taps[dc];
            }
        }
        out[k] = sum;
    }
}

#if defined(__x86_64__)

void FilterFourSse2(const WorkImage& work, const FilterKernel& kernel, int row, int column, int32_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i sums[4] = {zero, zero, zero, zero};
    for (int dr = -kFilterRadius; dr <= kFilterRadius; ++dr) {
        const auto* taps =
            reinterpret_cast<const __m128i*>(&kernel.taps[static_cast<size_t>((dr + kFilterRadius) * kFilterStride)]);
        const __m128i tapsLow = _mm_load_si128(taps);
        const __m128i tapsHigh = _mm_load_si128(taps + 1);
        const uint8_t* samples = work.Row(row + dr) + column - kFilterRadius;
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k));
            const __m128i low = _mm_unpacklo_epi8(bytes, zero);
            const __m128i high = _mm_unpackhi_epi8(bytes, zero);
            sums[k] =
                _mm_add_epi32(sums[k], _mm_add_epi32(_mm_madd_epi16(low, tapsLow), _mm_madd_epi16(high, tapsHigh)));
        }
    }
    // The four lanes of each sum added, by pairs.
    const __m128i s01 = _mm_add_epi32(_mm_unpacklo_epi32(sums[0], sums[1]), _mm_unpackhi_epi32(sums[0], sums[1]));
    const __m128i s23 = _mm_add_epi32(_mm_unpacklo_epi32(sums[2], sums[3]), _mm_unpackhi_epi32(sums[2], sums[3]));
    const __m128i total = _mm_add_epi32(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), total);
}

__attribute__((target("avx2"))) void FilterFourAvx2(const WorkImage& work, const FilterKernel& kernel, int row,
                                                    int column, int32_t* out)
{
    __m256i sums[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    for (int dr = -kFilterRadius; dr <= kFilterRadius; ++dr) {
        // One row of 16 taps against 16 samples widened to 16 bits.
        const __m256i taps = _mm256_load_si256(
            reinterpret_cast<const __m256i*>(&kernel.taps[static_cast<size_t>((dr + kFilterRadius) * kFilterStride)]));
        const uint8_t* samples = work.Row(row + dr) + column - kFilterRadius;
        for (int k = 0; k < 4; ++k) {
            const __m256i wide = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k)));
            sums[k] = _mm256_add_epi32(sums[k], _mm256_madd_epi16(wide, taps));
        }
    }
    const __m256i s01 = _mm256_hadd_epi32(sums[0], sums[1]);
    const __m256i s23 = _mm256_hadd_epi32(sums[2], sums[3]);
    const __m256i s0123 = _mm256_hadd_epi32(s01, s23);  // per 128-bit half: 0, 1, 2, 3
    const __m128i total = _mm_add_epi32(_mm256_castsi256_si128(s0123), _mm256_extracti128_si256(s0123, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), total);
}

FilterFourFunction* FastestFilterFour()
{
    static FilterFourFunction* const fastest = __builtin_cpu_supports("avx2") ? FilterFourAvx2 : FilterFourSse2;
    return fastest;
}

#else

void FilterFourSse2(const WorkImage& work, const FilterKernel& kernel, int row, int column, int32_t* out)
{
    FilterFourPlain(work, kernel, row, column, out);
}

void FilterFourAvx2(const WorkImage& work, const FilterKernel& kernel, int row, int column, int32_t* out)
{
    FilterFourPlain(work, kernel, row, column, out);
}

FilterFourFunction* FastestFilterFour()
{
    return FilterFourPlain;
}

#endif

void FilterOriented(const WorkImage& work, const CellMap& foreground, const CellMap& orientation,
                    const PeriodMap& periods, FilteredImage filtered)
{
    std::fill_n(filtered.Data(), FilteredImage::kSize, 0);
    FilterFourFunction* const filterFour = FastestFilterFour();
    // Cells whose neighbourhood (widened to 16 columns) stays inside W; the foreground
    // never comes closer to the edge than that.
    constexpr int kFirstCell = 2;
    constexpr int kLastCellRow = kCellRows - 3;
    constexpr int kLastCellColumn = kCellColumns - 3;
    for (int i = kFirstCell; i <= kLastCellRow; ++i) {
        for (int j = kFirstCell; j <= kLastCellColumn; ++j) {
            if (foreground(i, j) != kForegroundCell) {
                continue;
            }
            const int32_t period = periods(i * kCellSize / kPeriodBlock, j * kCellSize / kPeriodBlock);
            if (period < kMinRidgePeriod || period > kMaxRidgePeriod) {
                continue;
            }
            const FilterKernel& kernel =
                kFilterBank[static_cast<size_t>(orientation(i, j) >> 2)][static_cast<size_t>(period - kMinRidgePeriod)];
            for (int r = i * kCellSize; r < (i + 1) * kCellSize; ++r) {
                filterFour(work, kernel, r, j * kCellSize, filtered.Row(r) + j * kCellSize);
            }
        }
    }
}

}  // namespace kestrix
