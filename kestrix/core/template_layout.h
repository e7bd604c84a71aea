// The template formats the application stores and passes back, all little-endian 32-bit
// words:
//
//   Template404    101 words: word 0 the minutia count n (0..99), words 1..n one packed
//                  minutia each (ListEntry), the rest zero.
//   Template9052   at most 2263 words: word 0 the header (used size in bytes 76n + 1452 in
//                  bits 0..15, count n in bits 16..31, n = 9..100), n records of 19 words in
//                  ascending record direction, the direction index of 360 words, then the
//                  row and column bounding box; the rest of the 9052 bytes zero.
//   FeatureRecord  9456 bytes: a Template9052 block followed by a Template404 block of the
//                  same minutiae.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrix {

inline constexpr size_t kTemplate9052Size = 9052;
inline constexpr size_t kTemplate404Size = 404;
inline constexpr size_t kFeatureRecordSize = kTemplate9052Size + kTemplate404Size;  // 9456

inline constexpr size_t kTemplate404Words = kTemplate404Size / 4;  // 101
inline constexpr int kMaxListMinutiae = 100;
inline constexpr int kMinTemplateMinutiae = 9;
inline constexpr int kMaxTemplateMinutiae = 100;

inline constexpr size_t kRecordWords = 19;
inline constexpr size_t kNeighbourSlots = 8;
inline constexpr size_t kRecordNeighbourWord = 1;   // words 1..8
inline constexpr size_t kRecordIndexWord = 9;       // words 9..10, one byte per neighbour
inline constexpr size_t kRecordInnerRingWord = 11;  // words 11..14
inline constexpr size_t kRecordOuterRingWord = 15;  // words 15..18
inline constexpr int kIndexDirections = 360;

// Words of a template of n minutiae: header, records, direction index, two box words.
constexpr size_t Template9052Words(size_t n)
{
    return 1 + kRecordWords * n + kIndexDirections + 2;
}
static_assert(Template9052Words(kMaxTemplateMinutiae) * 4 == kTemplate9052Size);

constexpr uint32_t Template9052Header(uint32_t n)
{
    return (n << 16) | static_cast<uint32_t>(Template9052Words(n) * 4);
}

}  // namespace kestrix
