/*
 * Computes the two parts of a pair's local similarity that read the templates directly: the mean
 * ring difference behind the ring gates, and, for each neighbour slot of one minutia, the
 * best-scoring neighbour of the other. Each has a portable loop and, when SSE2 is available, a
 * vector form meant to give the same results. Without SSE2 the unsuffixed names simply forward to
 * the portable loops. LocalSimilarity calls RingDifference on both rings first, then
 * BestNeighbourScores, and settles neighbours claimed twice itself.
 */
#include "match/local_similarity.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrix {

int32_t RingDifferencePortable(const std::array<uint8_t, kRingBytes>& a, const std::array<uint8_t, kRingBytes>& b)
{
    int32_t sum = 0;
    int32_t samples = 0;
    for (size_t k = 0; k < kRingBytes; ++k) {
        // A zero byte on either side means no sample there, so it counts in neither the sum nor
        // the divisor.
        if (a[k] == 0 || b[k] == 0) {
            continue;
        }
        const int32_t difference = std::abs(a[k] - b[k]);
        // Ring bytes are orientations modulo 180, so a difference above 90 is folded: 10 and 170
        // differ by 160, which counts as 20.
        sum += difference > 90 ? 180 - difference : difference;
        ++samples;
    }
    // Integer mean, truncated: a sum of 25 over 2 samples gives 12.
    return samples == 0 ? 0 : sum / samples;
}

int32_t BestNeighbourScoresPortable(const MatchTemplate& first, size_t a, const MatchTemplate& second, size_t b,
                                    const MatchParameters& p, std::array<int32_t, kNeighbourSlots>& kept,
                                    std::array<int8_t, kNeighbourSlots>& slot)
{
    const int32_t directionTolerance = p.DirectionTolerance();
    const int32_t directionWeight = p.DirectionWeight();
    int32_t sum = 0;
    for (size_t k = 0; k < kNeighbourSlots; ++k) {
        // Every slot is reset first, so a skipped or unmatched slot holds score 0 and slot -1
        // rather than values from an earlier call.
        kept[k] = 0;
        slot[k] = -1;
        const int32_t da = first.distance[a][k];
        if (da == 0) {
            continue;
        }
        for (size_t l = 0; l < kNeighbourSlots; ++l) {
            if (second.distance[b][l] == 0) {
                continue;
            }
            const int32_t score = NeighbourSimilarity(
                da, first.lineAngle[a][k], first.relativeDirection[a][k], second.distance[b][l], second.lineAngle[b][l],
                second.relativeDirection[b][l], directionTolerance, directionWeight);
            // Strictly greater, so a tie keeps the earlier l, and a score of 0 or below is never
            // kept, which leaves slot -1.
            if (score > kept[k]) {
                kept[k] = score;
                slot[k] = static_cast<int8_t>(l);
            }
        }
        sum += kept[k];
    }
    return sum;
}

#if defined(__SSE2__)

namespace {

// |x| of eight 16-bit lanes.
inline __m128i Absolute(__m128i x)
{
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// An angle difference of eight lanes folded into 0..180.
inline __m128i Folded(__m128i a, __m128i b)
{
    const __m128i difference = Absolute(_mm_sub_epi16(a, b));
    // min(d, 360 - d): directions 350 and 10 differ by 340, which folds to 20.
    return _mm_min_epi16(difference, _mm_sub_epi16(_mm_set1_epi16(360), difference));
}

inline __m128i Load(const std::array<int16_t, kNeighbourSlots>& values)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values.data()));
}

}  // namespace

int32_t RingDifference(const std::array<uint8_t, kRingBytes>& a, const std::array<uint8_t, kRingBytes>& b)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data()));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data()));
    const __m128i zero = _mm_setzero_si128();
    // All ones in each byte lane where both samples are nonzero; this is the vector form of the
    // portable skip.
    const __m128i both =
        _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(x, zero), _mm_cmpeq_epi8(y, zero)), _mm_set1_epi8(-1));
    // For unsigned bytes, one of the two saturating subtractions is always zero, so their OR is |x
    // - y|.
    const __m128i difference = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
    // min(d, 180 - d) folds the same way as the portable test on d > 90, as long as both bytes are
    // 0..180.
    const __m128i folded = _mm_min_epu8(difference, _mm_subs_epu8(_mm_set1_epi8(static_cast<char>(180)), difference));
    // SAD against zero adds the eight masked bytes of each half into its 64-bit lane, and the two
    // halves are added below. The largest possible sum is 16 x 90, which fits easily.
    const __m128i sums = _mm_sad_epu8(_mm_and_si128(folded, both), zero);
    const __m128i counts = _mm_sad_epu8(_mm_and_si128(_mm_set1_epi8(1), both), zero);
    const int32_t samples = _mm_cvtsi128_si32(counts) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(counts, counts));
    const int32_t sum = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
    return samples == 0 ? 0 : sum / samples;
}

// Every score fits 16 bits: at most B + 1023 128 / p9 (under 13600), each penalty at most
// W1 or wR p4.
int32_t BestNeighbourScores(const MatchTemplate& first, size_t a, const MatchTemplate& second, size_t b,
                            const MatchParameters& p, std::array<int32_t, kNeighbourSlots>& kept,
                            std::array<int8_t, kNeighbourSlots>& slot)
{
    const __m128i db = Load(second.distance[b]);
    const __m128i ab = Load(second.lineAngle[b]);
    const __m128i rb = Load(second.relativeDirection[b]);
    const __m128i present = _mm_cmpgt_epi16(db, _mm_setzero_si128());
    const __m128i directionTolerance = _mm_set1_epi16(static_cast<int16_t>(p.DirectionTolerance()));
    const __m128i directionWeight = _mm_set1_epi16(static_cast<int16_t>(p.DirectionWeight()));
    int32_t sum = 0;
    for (size_t k = 0; k < kNeighbourSlots; ++k) {
        kept[k] = 0;
        slot[k] = -1;
        const int32_t da = first.distance[a][k];
        if (da == 0) {
            continue;
        }
        // The tolerance tables are indexed by the distance of a's neighbour, so da picks one set
        // of limits for all eight lanes.
        const auto t = static_cast<size_t>(da);
        const __m128i distanceDifference = Absolute(_mm_sub_epi16(db, _mm_set1_epi16(static_cast<int16_t>(da))));
        const __m128i angleDifference = Folded(ab, _mm_set1_epi16(first.lineAngle[a][k]));
        const __m128i directionDifference = Folded(rb, _mm_set1_epi16(first.relativeDirection[a][k]));
        // A lane stays set only when it is present and its distance, line angle and direction
        // differences are each within tolerance. cmpgt followed by andnot clears any lane that
        // exceeds a limit.
        __m128i within = _mm_andnot_si128(
            _mm_cmpgt_epi16(distanceDifference, _mm_set1_epi16(kNeighbourTolerances.distance[t])), present);
        within = _mm_andnot_si128(_mm_cmpgt_epi16(angleDifference, _mm_set1_epi16(kNeighbourTolerances.lineAngle[t])),
                                  within);
        within = _mm_andnot_si128(_mm_cmpgt_epi16(directionDifference, directionTolerance), within);
        // No lane passes, so this slot keeps 0 and -1, the same as the portable loop.
        if (_mm_movemask_epi8(within) == 0) {
            continue;
        }
        __m128i score = _mm_set1_epi16(static_cast<int16_t>(kNeighbourTolerances.top[t]));
        score = _mm_sub_epi16(
            score, _mm_mullo_epi16(distanceDifference,
                                   _mm_set1_epi16(static_cast<int16_t>(kNeighbourTolerances.distanceStep[t]))));
        score = _mm_sub_epi16(
            score, _mm_mullo_epi16(angleDifference,
                                   _mm_set1_epi16(static_cast<int16_t>(kNeighbourTolerances.lineAngleStep[t]))));
        score = _mm_sub_epi16(score, _mm_mullo_epi16(directionDifference, directionWeight));
        // Lanes that failed a gate become 0, so they can never equal a positive top.
        score = _mm_and_si128(score, within);
        // The largest lane, then the first lane that holds it.
        __m128i best = _mm_max_epi16(score, _mm_shuffle_epi32(score, _MM_SHUFFLE(1, 0, 3, 2)));
        best = _mm_max_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
        best = _mm_max_epi16(best, _mm_shufflelo_epi16(best, _MM_SHUFFLE(2, 3, 0, 1)));
        // Swapping the 64-bit halves, then the 32-bit pairs, then neighbouring words leaves the
        // largest of the eight lanes in lane 0. The cast keeps its sign.
        const int32_t top = static_cast<int16_t>(_mm_cvtsi128_si32(best));
        // A best score of 0 or below is dropped, matching the portable loop, which keeps only
        // strictly positive scores.
        if (top <= 0) {
            continue;
        }
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(score, _mm_set1_epi16(static_cast<int16_t>(top))));
        kept[k] = top;
        // The compare mask has two bits per 16-bit lane, so the lowest set bit divided by 2 is the
        // first lane holding top. For example, mask 0b1100 gives slot 1.
        slot[k] = static_cast<int8_t>(__builtin_ctz(static_cast<unsigned>(mask)) / 2);
        sum += top;
    }
    return sum;
}

#else

int32_t RingDifference(const std::array<uint8_t, kRingBytes>& a, const std::array<uint8_t, kRingBytes>& b)
{
    return RingDifferencePortable(a, b);
}

int32_t BestNeighbourScores(const MatchTemplate& first, size_t a, const MatchTemplate& second, size_t b,
                            const MatchParameters& p, std::array<int32_t, kNeighbourSlots>& kept,
                            std::array<int8_t, kNeighbourSlots>& slot)
{
    return BestNeighbourScoresPortable(first, a, second, b, p, kept, slot);
}

#endif

}  // namespace kestrix
