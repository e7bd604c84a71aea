// Enrollment: the rules of its decisions as tables of figures, the image quality on
// images made worse in known ways, and both procedures on synthetic captures.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/algorithm_tables.h"
#include "core/minutia.h"
#include "core/template_words.h"
#include "enroll/enrollment.h"
#include "enroll/enrollment_merge.h"
#include "enroll/image_quality.h"
#include "extract/extractor.h"
#include "extract/template_builder.h"
#include "fpsynth/impression.h"
#include "fpsynth/master.h"
#include "kestrix/kestrix.h"
#include "match/comparisons.h"
#include "match/match_scratch.h"
#include "testing/minutia_lists.h"
#include "testing/record_check.h"
#include "testing/synthetic_set.h"

namespace kestrix {
namespace {

using testing::ListOf;

using Image = std::vector<uint8_t>;
using Record = std::array<uint8_t, kFeatureRecordSize>;

const AlgorithmTables& Tables()
{
    static const AlgorithmTables tables = [] {
        AlgorithmTables built;
        BuildAlgorithmTables(built);
        return built;
    }();
    return tables;
}

// Captured impression i (0..3) of finger f (0..1), each drawn when a test first needs it
// (a test runs in a process of its own).
const Image& Capture(int finger, int impression)
{
    static std::array<std::unique_ptr<fpsynth::MasterFingerprint>, 2> masters;
    static std::array<std::array<Image, 4>, 2> images;
    const auto f = static_cast<size_t>(finger);
    const auto i = static_cast<size_t>(impression);
    if (images[f][i].empty()) {
        if (!masters[f]) {
            masters[f] = std::make_unique<fpsynth::MasterFingerprint>(testing::SyntheticMaster(11, finger + 1));
        }
        images[f][i] =
            testing::SyntheticImage(*masters[f], 11, finger + 1, impression + 1, testing::ImpressionKind::Captured);
    }
    return images[f][i];
}

ImageBytes AsImage(const Image& image)
{
    return ImageBytes(image.data(), kImageSize);
}

// --- Decisions ---------------------------------------------------------------------------

TEST(SingleEnrollmentRules, QualityAdjustmentAndClasses)
{
    struct Case {
        std::array<int32_t, kCaptures> qualities;
        std::array<int32_t, kCaptures> minutiae;
        std::array<int32_t, kCaptures> adjusted;
        QualityClass quality;
    };
    const Case cases[] = {
        {{80, 80, 80}, {30, 30, 30}, {80, 80, 80}, QualityClass::Good},
        {{76, 76, 77}, {30, 25, 21}, {76, 76, 77}, QualityClass::Good},
        {{60, 60, 60}, {30, 30, 30}, {60, 60, 60}, QualityClass::Fair},
        {{50, 50, 50}, {30, 30, 30}, {50, 50, 50}, QualityClass::Poor},
        {{10, 24, 25}, {30, 30, 30}, {35, 49, 25}, QualityClass::Poor},
        // No capture with more than 20 minutiae: 76 and above lose 50, 51..75 lose 25.
        {{90, 76, 75}, {20, 20, 9}, {40, 26, 50}, QualityClass::Poor},
        {{51, 50, 0}, {20, 10, 0}, {26, 50, 25}, QualityClass::Poor},
        // One capture with 21 keeps them.
        {{90, 76, 75}, {20, 21, 9}, {90, 76, 75}, QualityClass::Good},
    };
    for (const Case& c : cases) {
        const auto adjusted = AdjustQualities(c.qualities, c.minutiae);
        EXPECT_EQ(adjusted, c.adjusted) << c.qualities[0] << " " << c.qualities[1] << " " << c.qualities[2];
        EXPECT_EQ(ClassOfQualities(adjusted), c.quality);
    }
}

TEST(SingleEnrollmentRules, ScoresAgainstTheLeastScoreOfTheClass)
{
    struct Case {
        int32_t meanQuality;
        PairFigures scores;
        int32_t decision;
    };
    const Case cases[] = {
        {80, {3300, 3250, 3210}, 1},                                 // good: least 3200
        {60, {3300, 3250, 3210}, 1},                                 // fair: least 2800
        {50, {3300, 3250, 3210}, -1}, {50, {2500, 2450, 2401}, -1},  // poor: least 2400, but never merged
        {80, {3300, 3250, 3199}, 0},  {60, {2799, 6000, 6000}, 0},  {50, {2399, 6000, 6000}, 0},
        {76, {3200, 3200, 3200}, 1},  {75, {2800, 2800, 2800}, 1},
    };
    for (const Case& c : cases) {
        const QualityClass quality = ClassOfQualities({c.meanQuality, c.meanQuality, c.meanQuality});
        EXPECT_EQ(DecideSingleEnrollment(quality, c.scores), c.decision) << c.meanQuality << " " << c.scores[2];
    }
}

TEST(SingleEnrollmentRules, BaseCaptureByMerit)
{
    struct Case {
        std::array<int32_t, kCaptures> coverage;
        std::array<int32_t, kCaptures> qualities;
        PairFigures matched;  // 1-2, 1-3, 2-3
        int32_t base;
    };
    const std::array<int32_t, kCaptures> minutiae = {40, 40, 40};
    const Case cases[] = {
        {{50, 50, 50}, {80, 80, 80}, {20, 20, 20}, 0},  // all equal: the lower index
        {{50, 50, 50}, {80, 80, 80}, {10, 20, 30}, 2},  // 3 has 1-3 and 2-3
        {{50, 60, 50}, {80, 80, 80}, {20, 20, 20}, 1},  // more coverage
        {{50, 50, 50}, {70, 80, 80}, {20, 10, 20}, 1},  // 1: 120 x 25, 2: 130 x 33, 3: 130 x 25
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseBaseCapture(c.coverage, c.qualities, c.matched, minutiae), c.base);
    }
}

ScoreTable Symmetric(const std::vector<std::array<int32_t, 3>>& pairs)
{
    ScoreTable table{};
    for (const auto& [i, j, score] : pairs) {
        table[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)] = score;
        table[static_cast<size_t>(j - 1)][static_cast<size_t>(i - 1)] = score;
    }
    return table;
}

TEST(MultiEnrollmentRules, ChoiceOfTheBestTwo)
{
    struct Case {
        const char* what;
        ScoreTable scores;
        int32_t result;
    };
    ScoreTable allAgree{};
    for (size_t i = 0; i < kCandidates; ++i) {
        for (size_t j = 0; j < kCandidates; ++j) {
            allAgree[i][j] = i == j ? 0 : 2000 + static_cast<int32_t>(100 * (i + j) + (i == 3 || j == 3 ? 900 : 0));
        }
    }
    // Everyone agrees with 4 and 1; 4 has the larger sum.
    const ScoreTable oneComplete = Symmetric({{4, 1, 5000},
                                              {4, 2, 2100},
                                              {4, 3, 2100},
                                              {4, 5, 2100},
                                              {4, 6, 2100},
                                              {1, 2, 2500},
                                              {1, 3, 2500},
                                              {1, 5, 2500},
                                              {1, 6, 1999}});
    const Case cases[] = {
        {"all agree: the two largest sums", allAgree, 46},
        {"one complete record, then the most agreement", oneComplete, 41},
        {"ties go to the lower index",
         Symmetric({{1, 2, 3000},
                    {1, 3, 3000},
                    {1, 4, 3000},
                    {1, 5, 3000},
                    {1, 6, 3000},
                    {2, 3, 3000},
                    {2, 4, 3000},
                    {2, 5, 3000},
                    {2, 6, 3000}}),
         12},
        {"nobody agrees", ScoreTable{}, 0},
        {"no complete record, but the best and another cover every column",
         Symmetric({{2, 1, 2500}, {2, 3, 2500}, {2, 5, 2500}, {5, 6, 2600}, {5, 4, 2100}}), 25},
        {"no complete record and nothing covers the rest", Symmetric({{2, 1, 2500}, {2, 3, 2500}, {5, 6, 2600}}), 0},
        {"scores just below agreement", Symmetric({{1, 2, 1999}, {1, 3, 1999}, {2, 3, 1999}}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseBestTwo(c.scores), c.result) << c.what;
    }
}

// --- The merge ---------------------------------------------------------------------------

TEST(EnrollmentMerge, CarriedMinutiaeJoinWhereTheyAddSomething)
{
    auto list = ListOf({{100, 100, 90}, {200, 300, 45}});
    // Turned by 0, moved 5 rows down: (95, 100) lands on (100, 100): taken; (150, 150) is new;
    // (283, 10) lands below the image; (105, 289) within 10 of (200, 300)? No: 95 rows away.
    const auto other = ListOf({{95, 100, 90}, {150, 150, 10}, {283, 10, 30}, {190, 292, 45}, {100, 111, 200}});
    AddAlignedMinutiae(other, CaptureAlignment{0, 5.0, 0.0}, list);
    std::vector<Minutia> merged;
    for (uint32_t k = 1; k <= Word(list, 0); ++k) {
        const Minutia m = UnpackListEntry(Word(list, k));
        merged.push_back(m);
    }
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[2].row, 155);
    EXPECT_EQ(merged[2].column, 150);
    // (190, 292) moves to (195, 292): 5 rows and 8 columns from (200, 300), so it is taken.
    // (100, 111) moves to (105, 111): 11 columns from (100, 100), so it joins.
    EXPECT_EQ(merged[3].row, 105);
    EXPECT_EQ(merged[3].column, 111);

    // A turn carries directions and positions: 90 degrees counter-clockwise on screen.
    auto turned = ListOf({{10, 10, 1}});
    AddAlignedMinutiae(ListOf({{50, 60, 300}, {40, 40, 270}}), CaptureAlignment{90, 200.0, 0.0}, turned);
    ASSERT_EQ(Word(turned, 0), 3u);
    const Minutia first = UnpackListEntry(Word(turned, 2));
    EXPECT_EQ(first.row, 200 - 60);  // r' = r cos - c sin + 200
    EXPECT_EQ(first.column, 50);     // c' = r sin + c cos
    EXPECT_EQ(first.direction, 30);
    // A whole turn is written 360, which the template builder takes as 0.
    EXPECT_EQ(UnpackListEntry(Word(turned, 3)).direction, 360);
}

TEST(EnrollmentMerge, TheListStopsAt99)
{
    std::vector<Minutia> many;
    for (int k = 0; k < 95; ++k) {
        many.push_back(Minutia{(k / 10) * 25, (k % 10) * 25, 10});
    }
    auto list = ListOf(many);
    std::vector<Minutia> more;
    for (int k = 0; k < 10; ++k) {
        more.push_back(Minutia{270, 30 * k + 5, 10});
    }
    AddAlignedMinutiae(ListOf(more), CaptureAlignment{}, list);
    EXPECT_EQ(Word(list, 0), 99u);
}

TEST(EnrollmentMerge, AlignmentFromThePairs)
{
    // A template and the same minutiae turned by 20 degrees and moved.
    std::vector<Minutia> base;
    std::vector<Minutia> other;
    const double angle = 20.0 * 3.14159265358979 / 180.0;
    for (int k = 0; k < 20; ++k) {
        const Minutia m{90 + (k * 37) % 110, 110 + (k * 53) % 120, 1 + (k * 71) % 359};
        base.push_back(m);
        // Other = base turned by -20 degrees (so base = other turned by +20) about the origin, then moved.
        const double r = m.row * std::cos(-angle) - m.column * std::sin(-angle);
        const double c = m.row * std::sin(-angle) + m.column * std::cos(-angle);
        other.push_back(Minutia{static_cast<int32_t>(std::lround(r)) + 30, static_cast<int32_t>(std::lround(c)) + 10,
                                (m.direction + 340) % 360});
    }
    std::array<uint8_t, kTemplate9052Size> baseBlock, otherBlock;
    BuildTemplate9052(ListOf(base), nullptr, Tables().angles, baseBlock);
    BuildTemplate9052(ListOf(other), nullptr, Tables().angles, otherBlock);
    auto baseTemplate = std::make_unique<MatchTemplate>();
    auto otherTemplate = std::make_unique<MatchTemplate>();
    ASSERT_EQ(DecodeTemplate9052(baseBlock, *baseTemplate), TemplateState::Valid);
    ASSERT_EQ(DecodeTemplate9052(otherBlock, *otherTemplate), TemplateState::Valid);
    const MatchOutcome& outcome =
        MatchTemplates(*baseTemplate, *otherTemplate, kEnrollParameters, RingGates::Off, ThreadMatchScratch());
    ASSERT_GE(outcome.matched, 15);
    CaptureAlignment alignment;
    ASSERT_TRUE(AlignCapture(*baseTemplate, *otherTemplate, outcome.firstPartner, alignment));
    EXPECT_NEAR(alignment.rotation, 20, 1);
    // Carried back, every minutia of the other lands on its own.
    auto merged = ListOf(base);
    AddAlignedMinutiae(ListOf(other), alignment, merged);
    EXPECT_EQ(Word(merged, 0), 20u);

    std::array<int16_t, kMaxTemplateMinutiae> none{};
    EXPECT_FALSE(AlignCapture(*baseTemplate, *otherTemplate, none, alignment));
}

// --- Image quality -----------------------------------------------------------------------

TEST(ImageQuality, FiguresFollowWhatWasDoneToTheImage)
{
    const Image& good = Capture(0, 0);
    Image dark = good;
    Image faint = good;
    Image partial = good;
    Image smudged = good;
    for (auto& v : dark) {
        v = static_cast<uint8_t>(v / 4);
    }
    for (auto& v : faint) {
        v = static_cast<uint8_t>(230 + (v - 230) * 15 / 100);
    }
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            const size_t at = static_cast<size_t>(y) * kImageWidth + static_cast<size_t>(x);
            if (x > 150) {
                partial[at] = 255;
            }
            int sum = 0;
            int count = 0;
            for (int dy = -4; dy <= 4; ++dy) {
                for (int dx = -4; dx <= 4; ++dx) {
                    if (y + dy >= 0 && y + dy < kImageHeight && x + dx >= 0 && x + dx < kImageWidth) {
                        sum += good[static_cast<size_t>(y + dy) * kImageWidth + static_cast<size_t>(x + dx)];
                        ++count;
                    }
                }
            }
            smudged[at] = static_cast<uint8_t>(sum / count);
        }
    }
    const ImageQuality q = AssessImageQuality(good, kImageWidth, kImageHeight);
    EXPECT_GE(q.quality, 70);
    EXPECT_GE(q.usableArea, 50);
    EXPECT_GE(q.clarity, 230);
    struct Case {
        const char* what;
        const Image& image;
        int32_t most;
    };
    for (const Case& c : {Case{"dark", dark, 45}, Case{"faint", faint, 30}, Case{"partial", partial, 65},
                          Case{"smudged", smudged, 35}}) {
        const ImageQuality worse = AssessImageQuality(c.image, kImageWidth, kImageHeight);
        EXPECT_LE(worse.quality, c.most) << c.what;
    }
    EXPECT_LT(AssessImageQuality(partial, kImageWidth, kImageHeight).usableArea, q.usableArea / 2 + 5);
    EXPECT_LT(AssessImageQuality(smudged, kImageWidth, kImageHeight).clarity, q.clarity / 2);

    // The block map: background blocks are 0, finger blocks 1..100.
    const auto blocks = AssessImageQuality(partial, kImageWidth, kImageHeight).blocks;
    EXPECT_EQ(blocks[kQualityColumns - 1], 0);
    EXPECT_TRUE(std::all_of(blocks.begin(), blocks.end(), [](uint8_t b) { return b <= 100; }));
    EXPECT_EQ(std::count_if(q.blocks.begin(), q.blocks.end(), [](uint8_t b) { return b > 0; }) * 100 /
                  static_cast<int>(kQualityBlocks),
              q.usableArea);
}

TEST(ImageQuality, OnlyTheReadersImageSizeAndBlankImages)
{
    const Image blank(kImageSize, 128);
    const ImageQuality none = AssessImageQuality(blank, kImageWidth, kImageHeight);
    EXPECT_EQ(none.quality, 0);
    EXPECT_EQ(none.usableArea, 0);
    EXPECT_TRUE(std::all_of(none.blocks.begin(), none.blocks.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(AssessImageQuality(blank, 288, 352).quality, -1);
    EXPECT_EQ(AssessImageQuality(Image(100), 10, 10).quality, -1);
    // The combination: A from the clarity, B from the usable area.
    struct Case {
        int32_t area;
        int32_t clarity;
        int32_t quality;
    };
    for (const Case c : {Case{100, 300, 100}, Case{20, 40, 0}, Case{95, 300, 97}, Case{96, 300, 100},
                         Case{60, 170, static_cast<int32_t>(0.7 * 50 + 0.3 * 50)}}) {
        EXPECT_EQ(CombineQuality(c.area, c.clarity), c.quality) << c.area << " " << c.clarity;
    }
}

// --- The procedures on captures ----------------------------------------------------------

TEST(SingleEnrollment, ThreeCapturesOfOneFingerMerge)
{
    const std::array<Image, 4> captures = {Capture(0, 0), Capture(0, 1), Capture(0, 2), Capture(0, 3)};
    std::array<Record, kCaptures> records;
    Record enrolled;
    enrolled.fill(0xEE);
    for (Record& r : records) {
        r.fill(0xEE);
    }
    const int32_t result = EnrollSingleTemplate({AsImage(captures[0]), AsImage(captures[1]), AsImage(captures[2])},
                                                Tables(), {records[0], records[1], records[2]}, enrolled);
    ASSERT_GE(result, 1);
    ASSERT_LE(result, 3);
    for (const Record& r : records) {
        EXPECT_EQ(testing::CheckFeatureRecord(r), "");
        EXPECT_GT(Word(r, 0) >> 16, 9u);
    }
    EXPECT_EQ(testing::CheckFeatureRecord(enrolled), "");
    const Record& base = records[static_cast<size_t>(result - 1)];
    // The enrolled record holds the base's minutiae and more, the base's rings on the base's own.
    EXPECT_GT(Word(enrolled, 0) >> 16, Word(base, 0) >> 16);
    for (uint32_t k = 1; k <= Word(base, kTemplate9052Size / 4); ++k) {
        EXPECT_EQ(Word(enrolled, kTemplate9052Size / 4 + k), Word(base, kTemplate9052Size / 4 + k));
    }
    // A fourth capture of the finger matches the enrolled record.
    Record fourth{};
    ExtractFeatures(AsImage(captures[3]), Tables(), fourth);
    EXPECT_GE(Score9052vs9052(std::span<const uint8_t, kTemplate9052Size>(enrolled.data(), kTemplate9052Size),
                              std::span<const uint8_t, kTemplate9052Size>(fourth.data(), kTemplate9052Size),
                              ThreadMatchScratch()),
              2805);
}

TEST(SingleEnrollment, CapturesOfDifferentFingersDoNotMergeButAreWritten)
{
    std::array<Record, kCaptures> records;
    Record enrolled;
    enrolled.fill(0xEE);
    const int32_t result =
        EnrollSingleTemplate({AsImage(Capture(0, 0)), AsImage(Capture(1, 0)), AsImage(Capture(0, 1))}, Tables(),
                             {records[0], records[1], records[2]}, enrolled);
    EXPECT_EQ(result, 0);
    for (const Record& r : records) {
        EXPECT_EQ(testing::CheckFeatureRecord(r), "");
        EXPECT_GT(Word(r, 0), 0u);
    }
    EXPECT_TRUE(std::all_of(enrolled.begin(), enrolled.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(SingleEnrollment, DarkCapturesAgreeButAreTooPoor)
{
    // Too dark to show ridges in most blocks, bright enough for extraction's stretch.
    std::array<Image, kCaptures> dark;
    for (size_t k = 0; k < kCaptures; ++k) {
        dark[k] = Capture(0, static_cast<int>(k));
        for (auto& v : dark[k]) {
            v = static_cast<uint8_t>(v / 6);
        }
    }
    std::array<Record, kCaptures> records;
    for (Record& r : records) {
        r.fill(0xEE);
    }
    Record enrolled;
    enrolled.fill(0xEE);
    const int32_t result = EnrollSingleTemplate({AsImage(dark[0]), AsImage(dark[1]), AsImage(dark[2])}, Tables(),
                                                {records[0], records[1], records[2]}, enrolled);
    EXPECT_EQ(result, -1);
    for (const Record& r : records) {
        EXPECT_EQ(testing::CheckFeatureRecord(r), "");
        EXPECT_GT(Word(r, 0), 0u);
    }
    EXPECT_TRUE(std::all_of(enrolled.begin(), enrolled.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(MultiEnrollment, ChoosesTwoRecordsOfTheFinger)
{
    const std::array<Image, 4> captures = {Capture(0, 0), Capture(0, 1), Capture(0, 2), Capture(0, 3)};
    std::array<Record, kCaptures> stored;
    for (size_t k = 0; k < kCaptures; ++k) {
        ExtractFeatures(AsImage(captures[k]), Tables(), stored[k]);
    }
    Record best;
    Record second;
    const int32_t result =
        EnrollMultiTemplate({stored[0], stored[1], stored[2]},
                            {AsImage(captures[3]), AsImage(captures[0]), AsImage(captures[1])}, Tables(), best, second);
    ASSERT_GE(result, 12);
    const int b = result / 10;
    const int s = result % 10;
    ASSERT_TRUE(b >= 1 && b <= 6 && s >= 1 && s <= 6 && b != s) << result;
    // The outputs are the chosen records: the stored ones as they were, the new ones as
    // extraction makes them.
    const auto recordOf = [&](int index) {
        Record r{};
        if (index <= 3) {
            return stored[static_cast<size_t>(index - 1)];
        }
        const std::array<int, 3> image = {3, 0, 1};
        ExtractFeatures(AsImage(captures[static_cast<size_t>(image[static_cast<size_t>(index - 4)])]), Tables(), r);
        return r;
    };
    EXPECT_EQ(best, recordOf(b));
    EXPECT_EQ(second, recordOf(s));
}

TEST(EnrollmentExports, NullBuffersAnswerZeroAndTouchNothing)
{
    const Image& image = Capture(0, 0);
    Record record;
    record.fill(0xEE);
    EXPECT_EQ(Enroll_SingleTemplate(image.data(), image.data(), nullptr, record.data(), record.data(), record.data(),
                                    record.data()),
              0);
    EXPECT_EQ(Enroll_MultiTemplate(record.data(), record.data(), record.data(), image.data(), image.data(),
                                   image.data(), record.data(), nullptr),
              0);
    EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](uint8_t v) { return v == 0xEE; }));
}

TEST(MultiEnrollment, DamagedStoredRecordsAndStrangersLeaveTheOutputsAlone)
{
    std::array<Record, kCaptures> stored;
    for (Record& r : stored) {
        r.fill(0x5A);  // not a feature record
    }
    Record best;
    Record second;
    best.fill(0xEE);
    second.fill(0xEE);
    const int32_t result = EnrollMultiTemplate({stored[0], stored[1], stored[2]},
                                               {AsImage(Capture(0, 0)), AsImage(Capture(1, 0)), AsImage(Capture(1, 1))},
                                               Tables(), best, second);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(std::all_of(best.begin(), best.end(), [](uint8_t v) { return v == 0xEE; }));
    EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](uint8_t v) { return v == 0xEE; }));
}

}  // namespace
}  // namespace kestrix
