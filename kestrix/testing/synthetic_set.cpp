#include "testing/synthetic_set.h"

#include "fpsynth/dataset.h"

namespace kestrix::testing {

fpsynth::ImpressionOptions SyntheticImpressionOptions(ImpressionKind kind, uint64_t impressionSeed)
{
    fpsynth::ImpressionOptions options;
    options.seed = impressionSeed;
    if (kind == ImpressionKind::Captured) {
        options.pressureSpread = 0.5;
        options.partialContact = false;
    }
    return options;
}

fpsynth::MasterFingerprint SyntheticMaster(uint64_t datasetSeed, int finger)
{
    fpsynth::DatasetOptions options;
    options.seed = datasetSeed;
    return fpsynth::DatasetMaster(options, finger);
}

std::vector<uint8_t> SyntheticImage(const fpsynth::MasterFingerprint& master, uint64_t datasetSeed, int finger,
                                    int impression, ImpressionKind kind)
{
    const uint64_t seed = fpsynth::ImpressionSeed(fpsynth::FingerSeed(datasetSeed, finger), impression);
    return fpsynth::RenderImpression(master, SyntheticImpressionOptions(kind, seed)).image.pixels;
}

}  // namespace kestrix::testing
