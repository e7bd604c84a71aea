#include "testing/minutia_accuracy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/template_words.h"

namespace kestrix::testing {

std::vector<Minutia> RecordMinutiae(std::span<const uint8_t, kFeatureRecordSize> record)
{
    const auto list = record.subspan<kTemplate9052Size, kTemplate404Size>();
    const uint32_t count = std::min<uint32_t>(Word(list, 0), kTemplate404Words - 1);
    std::vector<Minutia> minutiae;
    for (uint32_t k = 1; k <= count; ++k) {
        minutiae.push_back(UnpackListEntry(Word(list, k)));
    }
    return minutiae;
}

Minutia FromGroundTruth(const fpsynth::Minutia& truth)
{
    const int direction = (360 - static_cast<int>(std::lround(truth.direction)) % 360) % 360;
    return Minutia{static_cast<int32_t>(std::lround(truth.y)), static_cast<int32_t>(std::lround(truth.x)), direction};
}

Accuracy Compare(const std::vector<Minutia>& detected, const std::vector<fpsynth::Minutia>& truth)
{
    struct Pair {
        double distance;
        size_t detection;
        size_t truth;
    };
    std::vector<Pair> pairs;
    for (size_t t = 0; t < truth.size(); ++t) {
        const Minutia expected = FromGroundTruth(truth[t]);
        for (size_t d = 0; d < detected.size(); ++d) {
            const double distance = std::hypot(detected[d].row - truth[t].y, detected[d].column - truth[t].x);
            int turn = std::abs(detected[d].direction - expected.direction) % 360;
            turn = std::min(turn, 360 - turn);
            if (distance <= kPositionTolerance && turn <= kDirectionTolerance) {
                pairs.push_back(Pair{distance, d, t});
            }
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
    std::vector<bool> detectionUsed(detected.size());
    std::vector<bool> truthUsed(truth.size());
    Accuracy accuracy{static_cast<int>(detected.size()), static_cast<int>(truth.size()), 0};
    for (const Pair& pair : pairs) {
        if (!detectionUsed[pair.detection] && !truthUsed[pair.truth]) {
            detectionUsed[pair.detection] = true;
            truthUsed[pair.truth] = true;
            ++accuracy.paired;
        }
    }
    return accuracy;
}

}  // namespace kestrix::testing
