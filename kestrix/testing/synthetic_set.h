// The synthetic fingerprints the matcher is judged on: impressions of fpsynth's data-set
// fingers, finger f (from 1) and impression i (from 1) of a data set with a seed. Two
// kinds of impression:
//
//   Captured  what the reader's capture lets through: the finger pressed with about the
//             usual pressure (half fpsynth's usual spread) over its whole contact area, with
//             typical skin, noise, pose and distortion. The reader returns an image only
//             once the finger covers the sensor and the exposure settles, so very light or
//             half-lifted touches do not reach the matcher.
//   Typical   fpsynth's typical impressions as they are, light touches and partial
//             contact included.
#pragma once

#include <cstdint>
#include <vector>

#include "fpsynth/impression.h"
#include "fpsynth/master.h"

namespace kestrix::testing {

enum class ImpressionKind { Captured, Typical };

fpsynth::ImpressionOptions SyntheticImpressionOptions(ImpressionKind kind, uint64_t impressionSeed);

// The master of finger f of the data set with this seed (natural class frequencies).
fpsynth::MasterFingerprint SyntheticMaster(uint64_t datasetSeed, int finger);

// The 352 x 288 image of impression i of that finger.
std::vector<uint8_t> SyntheticImage(const fpsynth::MasterFingerprint& master, uint64_t datasetSeed, int finger,
                                    int impression, ImpressionKind kind);

}  // namespace kestrix::testing
