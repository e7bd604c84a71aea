/*
 * Scores extracted minutiae against the synthetic ground truth and runs the extractor end to end
 * for the tests. MatchWithTruth gathers every detected/true pair within kTruthDistance pixels and
 * kTruthAngle degrees. It then accepts pairs greedily, nearest first, so each minutia on either
 * side joins at most one pair. ExtractMinutiae calls InitialiseModule and then ProcessImage into a
 * long-template buffer, and reads the encrypted result back as a list; it throws if any step
 * fails. TruthMatch counts add up, so results from several prints can be pooled.
 */
#include "support/minutiae_truth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "interface/module_state.h"

namespace fenrax::testing {

// The sum is field by field, so the Precision and Recall of a pooled result are ratios over all
// prints together, not averages of per-print ratios.
TruthMatch& TruthMatch::operator+=(const TruthMatch& o)
{
    detected += o.detected;
    truth += o.truth;
    matched += o.matched;
    sameKind += o.sameKind;
    return *this;
}

TruthMatch MatchWithTruth(std::span<const ListedMinutia> detected, std::span<const fpsynth::Minutia> truth)
{
    struct Pair {
        double distance;
        size_t d;
        size_t t;
    };
    std::vector<Pair> pairs;
    for (size_t d = 0; d < detected.size(); ++d) {
        for (size_t t = 0; t < truth.size(); ++t) {
            const double distance = std::hypot(detected[d].column - truth[t].x, detected[d].row - truth[t].y);
            // This folds the direction difference into 0..180 degrees. Adding 540 keeps the fmod
            // argument positive for differences above -540. For example, detected 350 and truth 10
            // give 880, fmod gives 160, minus 180 gives -20, and the absolute value is 20.
            const double turn = std::fabs(std::fmod(detected[d].degrees - truth[t].direction + 540.0, 360.0) - 180.0);
            if (distance <= kTruthDistance && turn <= kTruthAngle) {
                pairs.push_back({distance, d, t});
            }
        }
    }
    // The matching is greedy by distance, not an optimal assignment. std::sort is not stable, so
    // pairs at equal distance are tried in no fixed order.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
    std::vector<bool> detectedUsed(detected.size());
    std::vector<bool> truthUsed(truth.size());
    TruthMatch result;
    result.detected = static_cast<int>(detected.size());
    result.truth = static_cast<int>(truth.size());
    for (const Pair& p : pairs) {
        if (detectedUsed[p.d] || truthUsed[p.t]) {
            continue;
        }
        // Marking both sides keeps either minutia out of any later, farther pair.
        detectedUsed[p.d] = truthUsed[p.t] = true;
        ++result.matched;
        // The bool adds 0 or 1. A pair counts when both are endings or when neither is; any
        // non-ending truth type counts as matching a bifurcation.
        result.sameKind += detected[p.d].ending == (truth[p.t].type == fpsynth::MinutiaType::Ending);
    }
    return result;
}

std::vector<ListedMinutia> ExtractMinutiae(const fpsynth::GreyImage& image)
{
    ModuleState state;
    std::vector<uint8_t> encrypted(kLongTemplateSize);
    // ProcessImage runs only if initialisation succeeded, because of short-circuit evaluation.
    if (InitialiseModule(state, image.width, image.height, kLongTemplateSize) != ModuleResult::Ok ||
        ProcessImage(state, image.pixels.data(), encrypted.data(), 0) != ModuleResult::Ok) {
        throw std::runtime_error("the extractor refused the image");
    }
    // The buffer is read the way a user of the module would read it, through decryption, not from
    // the extractor's internal state.
    const TemplateReading reading = ReadEncryptedTemplate(encrypted);
    if (!reading.contents) {
        throw std::runtime_error("the template does not read back: " + reading.error);
    }
    return ToMinutiaList(*reading.contents);
}

}  // namespace fenrax::testing
