#include <algorithm>

#include "extract/stages.h"

namespace kestrix {
namespace {

constexpr int kMaxMerged = kMaxListMinutiae - 1;  // 99

void Append(const DetectedMinutiae& minutiae, std::span<uint32_t, kMaxListMinutiae> list, int& count)
{
    for (int i = 0; i < minutiae.count && count < kMaxMerged; ++i) {
        if (minutiae.IsDropped(i)) {
            continue;
        }
        const uint32_t word = minutiae.words[static_cast<size_t>(i)];
        const int p = PositionOf(word);
        list[static_cast<size_t>(count++)] =
            PackListEntry(Minutia{PlaneRowOf(p) - kMargin, PlaneColumnOf(p) - kMargin, DirectionOf(word)});
    }
}

}  // namespace

MergedCount MergeMinutiae(const DetectedMinutiae& ridgeEndings, const DetectedMinutiae& bifurcations,
                          std::span<uint32_t, kMaxListMinutiae> list)
{
    std::fill(list.begin(), list.end(), 0u);
    int count = 0;
    Append(ridgeEndings, list, count);
    const int endings = count;
    Append(bifurcations, list, count);
    return MergedCount{endings, count - endings};
}

}  // namespace kestrix
