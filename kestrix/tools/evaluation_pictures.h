// Pictures of an evaluation: the DET curve (false non-match rate against false match
// rate, both on log scales, the thresholds of the security levels marked) and the
// histograms of genuine and impostor scores (share of each set per 100 points of score,
// on a log scale, the thresholds drawn across).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/image/images.h"
#include "tools/evaluation.h"

namespace kestrix::tools {

using LevelThresholds = std::array<int32_t, 7>;

kit::RgbImage DrawDetCurve(const ScoreSets& scores, const LevelThresholds& thresholds, const std::string& title);
kit::RgbImage DrawScoreHistograms(const ScoreSets& scores, const LevelThresholds& thresholds, const std::string& title);

}  // namespace kestrix::tools
