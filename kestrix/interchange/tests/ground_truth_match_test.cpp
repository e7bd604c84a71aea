// Records made elsewhere meet the kit's matcher: the generator's true minutiae of a
// synthetic print, written as another extractor would write them (types as they are,
// positions to the nearest pixel, directions to the nearest angle unit), read back as the
// reader library's templates, are compared with the template extracted from the print's
// image at the default security level.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "api/security_levels.h"
#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "extract/extractor.h"
#include "fpsynth/dataset.h"
#include "fpsynth/impression.h"
#include "kestrix/interchange/kit_conversion.h"
#include "kestrix/interchange/record_reader.h"
#include "kestrix/interchange/record_writer.h"
#include "match/comparisons.h"
#include "match/matcher.h"
#include "testing/synthetic_set.h"

namespace kestrix::interchange {
namespace {

constexpr uint64_t kDatasetSeed = 11;
constexpr int kPrints = 5;

struct Print {
    std::array<uint8_t, kFeatureRecordSize> extracted{};
    std::vector<fpsynth::Minutia> truth;
};

// Impression 1 of each finger, as the reader's capture lets prints through.
std::vector<Print> MakePrints()
{
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);
    std::vector<Print> prints(kPrints);
    for (int finger = 1; finger <= kPrints; ++finger) {
        const auto master = testing::SyntheticMaster(kDatasetSeed, finger);
        const uint64_t seed = fpsynth::ImpressionSeed(fpsynth::FingerSeed(kDatasetSeed, finger), 1);
        const fpsynth::Impression impression = fpsynth::RenderImpression(
            master, testing::SyntheticImpressionOptions(testing::ImpressionKind::Captured, seed));
        Print& print = prints[static_cast<size_t>(finger - 1)];
        print.truth = impression.minutiae;
        EXPECT_EQ(ExtractFeatures(std::span<const uint8_t, kImageSize>(impression.image.pixels.data(), kImageSize),
                                  tables, print.extracted),
                  1)
            << "finger " << finger;
    }
    return prints;
}

// The true minutiae as a record: the generator's directions turn clockwise on screen, the
// records' counter-clockwise, and both point a ridge ending into its ridge and a
// bifurcation away from its stem.
MinutiaeRecord TruthRecord(const std::vector<fpsynth::Minutia>& truth, RecordFormat format)
{
    MinutiaeRecord record;
    record.format = format;
    record.imageWidth = kImageWidth;
    record.imageHeight = kImageHeight;
    record.xResolution = kReaderPixelsPerCentimetre;
    record.yResolution = kReaderPixelsPerCentimetre;
    FingerView view;
    const int units = AngleUnitsPerTurn(format);
    for (const fpsynth::Minutia& m : truth) {
        const double counterClockwise = std::fmod(360.0 - m.direction, 360.0);
        const long angle = std::lround(counterClockwise * units / 360.0) % units;
        view.minutiae.push_back(
            RecordMinutia{m.type == fpsynth::MinutiaType::Ending ? MinutiaType::RidgeEnding : MinutiaType::Bifurcation,
                          static_cast<uint16_t>(std::lround(m.x)), static_cast<uint16_t>(std::lround(m.y)),
                          static_cast<uint8_t>(angle), 60});
    }
    record.views.push_back(std::move(view));
    return record;
}

// The print's truth written as a record of the format, read back and built into a 9052
// template as any imported record is.
std::array<uint8_t, kTemplate9052Size> ImportedTruth(const Print& print, RecordFormat format)
{
    std::array<uint8_t, kTemplate9052Size> imported{};
    const RecordWriting written = WriteMinutiaeRecord(TruthRecord(print.truth, format));
    EXPECT_EQ(written.error, "");
    const RecordReading read = ReadMinutiaeRecord(written.bytes, format);
    EXPECT_TRUE(read.record) << read.error;
    if (!read.record) {
        return imported;
    }
    const KitListConversion list = ListFromRecord(*read.record, 0);
    EXPECT_TRUE(list.list) << list.error;
    EXPECT_EQ(list.outsideImage + list.overLimit, 0);
    if (!list.list) {
        return imported;
    }
    const KitTemplateBuilding built = BuildKitTemplate(*list.list, KitTemplateKind::Template9052);
    EXPECT_EQ(built.error, "");
    if (built.bytes.size() == imported.size()) {
        std::copy(built.bytes.begin(), built.bytes.end(), imported.begin());
    }
    return imported;
}

std::span<const uint8_t, kTemplate9052Size> Extracted9052(const Print& print)
{
    return std::span<const uint8_t, kTemplate9052Size>(print.extracted.data(), kTemplate9052Size);
}

// The truth of each print, through the written bytes of a record of each format, read
// back as the reader library's 9052 template, scores as a genuine match against the
// template extracted from the print. (Its 404 list compared with the extracted template
// gives the same score: both sides are then matched without ring gates.) Extraction
// misses some true minutiae and finds some that are not there, but on these captures the
// scores lie far above the threshold, so every print must pass. Nor is the matcher merely
// lenient with imported templates: against the other prints' extracted templates the
// same imports stay below the threshold. (One test, so the prints are made once.)
TEST(GroundTruthMatch, ImportedTruthMatchesItsOwnPrintAtTheDefaultLevelAndNoOther)
{
    const int32_t threshold = kThresholds9052[kDefaultSecurityLevel - 1];
    const std::vector<Print> prints = MakePrints();
    for (const RecordFormat format : {RecordFormat::Iso, RecordFormat::Ansi}) {
        SCOPED_TRACE(FormatName(format));
        for (size_t k = 0; k < prints.size(); ++k) {
            const std::array<uint8_t, kTemplate9052Size> imported = ImportedTruth(prints[k], format);
            for (size_t other = 0; other < prints.size(); ++other) {
                const int32_t score = Score9052vs9052(imported, Extracted9052(prints[other]), ThreadMatchScratch());
                if (other == k) {
                    EXPECT_GE(score, threshold) << "truth of print " << k + 1 << " against its own template";
                } else {
                    EXPECT_LT(score, threshold) << "truth of print " << k + 1 << " against print " << other + 1;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrix::interchange
