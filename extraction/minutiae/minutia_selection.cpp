#include "minutiae/minutia_selection.h"

#include <algorithm>
#include <utility>

namespace fenrax {
namespace {

// Shell sort with gaps n/2, n/4, ..., 1: for each gap, entries move down by exchanges
// while the later one should come first.
template <typename ComesFirst>
void ShellSort(std::span<RankedCandidate> entries, ComesFirst&& comesFirst)
{
    const int n = static_cast<int>(entries.size());
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            for (int c = i - gap; c >= 0; c -= gap) {
                RankedCandidate& earlier = entries[static_cast<size_t>(c)];
                RankedCandidate& later = entries[static_cast<size_t>(c + gap)];
                if (!comesFirst(later, earlier)) {
                    break;
                }
                std::swap(earlier, later);
            }
        }
    }
}

}  // namespace

int SelectNearest(CandidateList& candidates, int maxMinutiae, std::span<MinutiaCandidate> selected)
{
    ShellSort(candidates.Used(),
              [](const RankedCandidate& a, const RankedCandidate& b) { return a.squaredDistance < b.squaredDistance; });
    const auto kept = candidates.Used().first(static_cast<size_t>(std::min(candidates.count, maxMinutiae)));
    ShellSort(kept, [](const RankedCandidate& a, const RankedCandidate& b) { return a.minutia.rx > b.minutia.rx; });
    for (size_t i = 0; i < kept.size(); ++i) {
        selected[i] = kept[i].minutia;
    }
    return static_cast<int>(kept.size());
}

}  // namespace fenrax
