// ExtractFt through the library's entry points, on blank, random and synthetic images
// and on a capture of the virtual reader; and the accuracy of the minutiae against the
// generator's ground truth.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "api/library_state.h"
#include "capture/capture.h"
#include "core/template_words.h"
#include "extract/extractor.h"
#include "fpsynth/dataset.h"
#include "fpsynth/impression.h"
#include "fpsynth/master.h"
#include "kestrix/kestrix.h"
#include "simulator/virtual_reader.h"
#include "testing/minutia_accuracy.h"
#include "testing/record_check.h"
#include "testing/scripted_device.h"

namespace kestrix {
namespace {

using Record = std::array<uint8_t, kFeatureRecordSize>;

class ExtractFeatures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLibrary(device);
        AlgoInit();
    }
    void TearDown() override { ResetLibrary(idle); }

    static fpsynth::Impression Impression(int finger, bool clean)
    {
        fpsynth::MasterOptions m;
        m.seed = fpsynth::FingerSeed(77, finger);
        m.patternClass = fpsynth::kPatternClasses[static_cast<size_t>(finger) % fpsynth::kPatternClasses.size()];
        const auto master = fpsynth::MasterFingerprint::Generate(m);
        fpsynth::ImpressionOptions options;
        options.seed = 500 + static_cast<uint64_t>(finger);
        return fpsynth::RenderImpression(master,
                                         clean ? fpsynth::CleanImpressionOptions(352, 288, options.seed) : options);
    }

    testing::ScriptedDevice device;
    testing::ScriptedDevice idle;
};

// Straight ridges of period 9 on an oval finger, their phase jumping by half a period
// across a line through the middle: a few ridge endings and bifurcations where the halves
// meet, and no generator needed.
std::vector<uint8_t> ShiftedRidges()
{
    std::vector<uint8_t> image(kImageSize);
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            const double phase = -0.6 * (x - 176.0) + 0.8 * (y - 144.0) > 0 ? 3.14159 : 0.0;
            const double inside = std::hypot(x - 176.0, (y - 144.0) * 1.2) < 130 ? 1.0 : 0.0;
            image[static_cast<size_t>(y) * kImageWidth + static_cast<size_t>(x)] =
                static_cast<uint8_t>(128 + inside * 100 * std::cos(2 * 3.14159 * (0.8 * x + 0.6 * y) / 9 + phase));
        }
    }
    return image;
}

bool AllZero(const Record& record)
{
    return std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0; });
}

TEST_F(ExtractFeatures, ABlankImageGivesZeroAndAZeroRecord)
{
    for (const uint8_t level : {0, 128, 255}) {
        const std::vector<uint8_t> image(kImageSize, level);
        Record record;
        record.fill(0xAB);
        EXPECT_EQ(ExtractFt(image.data(), record.data()), 0) << int{level};
        EXPECT_TRUE(AllZero(record)) << int{level};
    }
}

TEST_F(ExtractFeatures, NullPointersGiveZeroAndTouchNothing)
{
    const std::vector<uint8_t> image(kImageSize, 90);
    Record record;
    record.fill(0xAB);
    EXPECT_EQ(ExtractFt(nullptr, record.data()), 0);
    EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0xAB; }));
    EXPECT_EQ(ExtractFt(image.data(), nullptr), 0);
}

TEST_F(ExtractFeatures, RandomImagesGiveZeroOrAWellFormedRecord)
{
    std::mt19937 random(11);
    std::vector<uint8_t> image(kImageSize);
    for (int round = 0; round < 4; ++round) {
        // Noise, and noise over stripes, at different strengths.
        for (size_t i = 0; i < kImageSize; ++i) {
            const int stripe = round % 2 == 0 ? 0 : ((i % kImageWidth) / 4 % 2) * 120;
            image[i] =
                static_cast<uint8_t>(std::min<int>(255, stripe + static_cast<int>(random() % (60 + 60 * round))));
        }
        Record record{};
        const int result = ExtractFt(image.data(), record.data());
        EXPECT_EQ(testing::CheckFeatureRecord(record), "") << "round " << round;
        EXPECT_EQ(result == 0, AllZero(record)) << "round " << round;
    }
}

TEST_F(ExtractFeatures, WithoutAlgoInitTheTablesAreBuiltForTheExtraction)
{
    const std::vector<uint8_t> image = ShiftedRidges();
    Record before{};
    ResetLibrary(device);  // tables not built
    ASSERT_FALSE(Library().tables.built);
    const int first = ExtractFt(image.data(), before.data());
    EXPECT_TRUE(Library().tables.built);
    Record after{};
    AlgoInit();
    EXPECT_EQ(ExtractFt(image.data(), after.data()), first);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(before, after);
}

// Counts what the merge took.
struct MergeCount final : StageObserver {
    void StageDone(Stage, ExtractionBuffers&) override {}
    void MinutiaeMerged(int endings, int bifurcations) override { found = endings + bifurcations; }
    int found = -1;
};

TEST_F(ExtractFeatures, FiveToEightMinutiaeAreMadeUpToNineWithShiftedCopies)
{
    const std::vector<uint8_t> image = ShiftedRidges();
    MergeCount merged;
    Record record{};
    ASSERT_EQ(kestrix::ExtractFeatures(std::span<const uint8_t, kImageSize>(image.data(), kImageSize), Library().tables,
                                       record, &merged),
              1);
    ASSERT_GE(merged.found, 5) << "the fixture gives a few minutiae";
    ASSERT_LE(merged.found, 8) << "the fixture gives a few minutiae";
    const auto list = std::span<const uint8_t>(record).subspan(kTemplate9052Size);
    ASSERT_EQ(Word(list, 0), 9u);
    for (uint32_t k = static_cast<uint32_t>(merged.found) + 1; k <= 9; ++k) {
        const Minutia original = UnpackListEntry(Word(list, k - static_cast<uint32_t>(merged.found)));
        const Minutia copy = UnpackListEntry(Word(list, k));
        EXPECT_EQ(copy.row, original.row + 1);
        EXPECT_EQ(copy.column, original.column + 1);
        EXPECT_EQ(copy.direction, original.direction);
    }
    EXPECT_EQ(testing::CheckFeatureRecord(record), "");
}

TEST_F(ExtractFeatures, CleanImpressionsAgreeWithTheGroundTruth)
{
    // Clean impressions of every pattern class: ridges exactly the master's.
    testing::Accuracy accuracy;
    for (int finger = 1; finger <= 5; ++finger) {
        const fpsynth::Impression impression = Impression(finger, true);
        Record record{};
        ASSERT_EQ(ExtractFt(impression.image.pixels.data(), record.data()), 1) << finger;
        ASSERT_EQ(testing::CheckFeatureRecord(record), "") << finger;
        accuracy += testing::Compare(testing::RecordMinutiae(record), impression.minutiae);
    }
    EXPECT_GE(accuracy.Precision(), 0.70) << accuracy.paired << " of " << accuracy.detected << " detected";
    EXPECT_GE(accuracy.Recall(), 0.70) << accuracy.paired << " of " << accuracy.truth << " true";
}

TEST_F(ExtractFeatures, TypicalImpressionsGiveWellFormedRecords)
{
    for (int finger = 1; finger <= 2; ++finger) {
        const fpsynth::Impression impression = Impression(finger, false);
        Record record{};
        const int result = ExtractFt(impression.image.pixels.data(), record.data());
        EXPECT_EQ(testing::CheckFeatureRecord(record), "") << finger;
        EXPECT_EQ(result, 1) << finger;
        // The same image, the same record.
        Record again{};
        ExtractFt(impression.image.pixels.data(), again.data());
        EXPECT_EQ(again, record);
    }
}

TEST_F(ExtractFeatures, ACaptureOfTheVirtualReaderHasMinutiae)
{
    VirtualReader reader(VirtualReaderOptions{0, {1, 2, 3, 4}, 9, 0, fpsynth::TouchScript{3, -1, 3}});
    ExposureState exposure;
    ReaderConnection connection(reader, exposure);
    ASSERT_TRUE(connection.Open());
    std::vector<uint8_t> image(kImageSize);
    int result = kNotYetGood;
    for (int frame = 0; frame < 25 && result != kGoodImage && result != kAcceptable; ++frame) {
        result = CaptureImage(connection, exposure, std::span<uint8_t, kImageSize>(image.data(), kImageSize));
    }
    ASSERT_TRUE(result == kGoodImage || result == kAcceptable);
    Record record{};
    ASSERT_EQ(ExtractFt(image.data(), record.data()), 1);
    EXPECT_EQ(testing::CheckFeatureRecord(record), "");
    EXPECT_GE(Word(std::span<const uint8_t>(record).subspan(kTemplate9052Size), 0), 20u);
}

}  // namespace
}  // namespace kestrix
