// Detected minutiae against the ground truth of a synthetic print: each true minutia is
// matched to at most one detected minutia within 8 pixels and 30 degrees of direction,
// nearest pairs first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fpsynth/fingerprint.h"
#include "template/template_reader.h"

namespace fenrax::testing {

struct TruthMatch {
    int detected = 0;
    int truth = 0;
    int matched = 0;   // pairs within the position and direction bounds
    int sameKind = 0;  // of those, ending with ending and bifurcation with bifurcation

    double Precision() const { return detected == 0 ? 0.0 : static_cast<double>(matched) / detected; }
    double Recall() const { return truth == 0 ? 0.0 : static_cast<double>(matched) / truth; }
    TruthMatch& operator+=(const TruthMatch& o);
};

inline constexpr double kTruthDistance = 8.0;  // pixels
inline constexpr double kTruthAngle = 30.0;    // degrees

TruthMatch MatchWithTruth(std::span<const ListedMinutia> detected, std::span<const fpsynth::Minutia> truth);

// The minutiae FPD_Process stores for this image (long template), read back from the
// encrypted template as its users read it.
std::vector<ListedMinutia> ExtractMinutiae(const fpsynth::GreyImage& image);

}  // namespace fenrax::testing
