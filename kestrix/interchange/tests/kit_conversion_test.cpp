// The reader library's templates through both record formats and back, the rules that
// bring another system's views into the reader's image, and templates refused when damaged.

#include "kestrix/interchange/kit_conversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/algorithm_tables.h"
#include "core/minutia.h"
#include "core/template_words.h"
#include "extract/extractor.h"
#include "fpsynth/dataset.h"
#include "fpsynth/impression.h"
#include "fpsynth/master.h"
#include "kestrix/interchange/record_reader.h"
#include "kestrix/interchange/record_writer.h"
#include "kestrix/interchange/tests/independent_reader.h"
#include "testing/record_check.h"

namespace kestrix::interchange {
namespace {

using testing::Bytes;
using testing::ThroughBytes;

// Finger 2 (seed 31) is rendered clean at the reader's image size and passed to the feature
// extractor, which must return 1.
std::vector<uint8_t> ExtractedRecord(int finger)
{
    fpsynth::MasterOptions m;
    m.seed = fpsynth::FingerSeed(31, finger);
    m.patternClass = fpsynth::kPatternClasses[static_cast<size_t>(finger) % fpsynth::kPatternClasses.size()];
    const auto master = fpsynth::MasterFingerprint::Generate(m);
    const fpsynth::Impression impression =
        fpsynth::RenderImpression(master, fpsynth::CleanImpressionOptions(kImageWidth, kImageHeight, 900 + finger));
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);
    std::vector<uint8_t> record(kFeatureRecordSize);
    EXPECT_EQ(ExtractFeatures(std::span<const uint8_t, kImageSize>(impression.image.pixels.data(), kImageSize), tables,
                              std::span<uint8_t, kFeatureRecordSize>(record.data(), kFeatureRecordSize)),
              1);
    return record;
}

// A 404 template of the minutiae given.
std::array<uint8_t, kTemplate404Size> List(const std::vector<Minutia>& minutiae)
{
    // Word 0 holds the count and words 1..n the packed entries; words after them stay 0 from the
    // value-initialised array.
    std::array<uint8_t, kTemplate404Size> list{};
    SetWord(list, 0, static_cast<uint32_t>(minutiae.size()));
    for (size_t k = 0; k < minutiae.size(); ++k) {
        SetWord(list, 1 + k, PackListEntry(minutiae[k]));
    }
    return list;
}

std::vector<Minutia> Unpack(std::span<const uint8_t, kTemplate404Size> list)
{
    std::vector<Minutia> minutiae;
    // The count in word 0 decides how many entries are unpacked; nothing bounds it here.
    for (uint32_t k = 1; k <= Word(list, 0); ++k) {
        minutiae.push_back(UnpackListEntry(Word(list, k)));
    }
    return minutiae;
}

int CircularDistance(int a, int b)
{
    // The difference is reduced modulo a turn before being folded, so 359 and 1 are 2 degrees
    // apart.
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

// An extracted feature record through a written and read record of each format and back:
// every minutia at its place, its direction within a degree; the feature record built
// back is well formed, with zero orientation rings.
TEST(ReaderTemplateConversion, ExtractedRecordsRoundTripThroughBothFormats)
{
    const std::vector<uint8_t> extracted = ExtractedRecord(2);
    const KitTemplateReading original = ReadKitTemplate(extracted);
    ASSERT_TRUE(original.kitTemplate) << original.error;
    const std::vector<Minutia>& minutiae = original.kitTemplate->minutiae;
    ASSERT_GE(minutiae.size(), 9u);

    for (const RecordFormat format : {RecordFormat::Iso, RecordFormat::Ansi}) {
        SCOPED_TRACE(FormatName(format));
        // The record is written and read through bytes before view 0 is converted back. An image
        // that matches the reader's needs no shift or scaling.
        const MinutiaeRecord record = ThroughBytes(RecordFromKitTemplate(*original.kitTemplate, format));
        const KitListConversion back = ListFromRecord(record, 0);
        ASSERT_TRUE(back.list) << back.error;
        EXPECT_EQ(back.outsideImage, 0);
        EXPECT_EQ(back.overLimit, 0);
        EXPECT_EQ(back.rowShift, 0);
        EXPECT_EQ(back.columnShift, 0);
        EXPECT_FALSE(back.scaled);
        const std::vector<Minutia> returned = Unpack(*back.list);
        ASSERT_EQ(returned.size(), minutiae.size());
        for (size_t k = 0; k < minutiae.size(); ++k) {
            EXPECT_EQ(returned[k].row, minutiae[k].row) << k;
            EXPECT_EQ(returned[k].column, minutiae[k].column) << k;
            // Positions must return exactly, but directions only within a degree, because both
            // formats' angle units are coarser than a degree: 2 degrees for ANSI and 1.40625 for
            // ISO.
            EXPECT_LE(CircularDistance(returned[k].direction, minutiae[k].direction), 1) << k;
        }

        const KitTemplateBuilding built = BuildKitTemplate(*back.list, KitTemplateKind::FeatureRecord);
        ASSERT_EQ(built.error, "");
        ASSERT_EQ(built.bytes.size(), kFeatureRecordSize);
        const auto feature = std::span<const uint8_t, kFeatureRecordSize>(built.bytes.data(), kFeatureRecordSize);
        // Besides the overall check, each minutia's record (kRecordWords words starting at word 1
        // + kRecordWords × i) must have every word from kRecordInnerRingWord on set to 0.
        EXPECT_EQ(kestrix::testing::CheckFeatureRecord(feature), "");
        for (size_t i = 0; i < returned.size(); ++i) {
            for (size_t w = kRecordInnerRingWord; w < kRecordWords; ++w) {
                EXPECT_EQ(Word(feature.first<kTemplate9052Size>(), 1 + kRecordWords * i + w), 0u);
            }
        }
    }
}

// What the conversion writes, read by the independent reader: the reader's image and
// resolution, x the column and y the row, type other, quality not reported, and the angle
// as the format's unit says.
TEST(ReaderTemplateConversion, RecordsOfTheKitReadIndependently)
{
    // The image's corners, extraction's copies beyond it, directions near both ends.
    const std::vector<Minutia> minutiae = {{0, 0, 1},     {287, 351, 359}, {100, 200, 90},  {289, 12, 180},
                                           {5, 353, 271}, {144, 176, 45},  {200, 300, 123}, {17, 83, 2}};
    // Minutiae are given as row, column and direction. The list includes rows and columns beyond
    // the reader's image and directions near 0 and 360.
    const KitTemplate kitTemplate{KitTemplateKind::Template404, minutiae};
    for (const bool ansi : {false, true}) {
        SCOPED_TRACE(ansi ? "ANSI" : "ISO");
        // The description's four values come back as position 7, view number 2, impression 1 and
        // quality 55.
        const ViewDescription description{7, 2, 1, 55};
        const RecordWriting written = WriteMinutiaeRecord(
            RecordFromKitTemplate(kitTemplate, ansi ? RecordFormat::Ansi : RecordFormat::Iso, description));
        ASSERT_EQ(written.error, "");
        const testing::Decoded d = testing::DecodeIndependently(written.bytes, ansi);
        // The length field must equal the whole byte count, and the decoder must end there, so
        // nothing follows the last view.
        EXPECT_EQ(d.length, written.bytes.size());
        EXPECT_EQ(d.end, written.bytes.size());
        EXPECT_EQ(d.width, 354);  // grown to hold column 353
        // The height likewise grows to 290 to hold row 289.
        EXPECT_EQ(d.height, 290);
        EXPECT_EQ(d.xResolution, 197);
        EXPECT_EQ(d.yResolution, 197);
        EXPECT_EQ(d.product, 0u);
        EXPECT_EQ(d.equipment, 0);
        ASSERT_EQ(d.views.size(), 1u);
        EXPECT_EQ(d.views[0].position, 7);
        EXPECT_EQ(d.views[0].viewNumber, 2);
        EXPECT_EQ(d.views[0].impression, 1);
        EXPECT_EQ(d.views[0].quality, 55);
        EXPECT_TRUE(d.views[0].areas.empty());
        ASSERT_EQ(d.views[0].minutiae.size(), minutiae.size());
        for (size_t k = 0; k < minutiae.size(); ++k) {
            const auto& m = d.views[0].minutiae[k];
            EXPECT_EQ(m.type, 0);
            EXPECT_EQ(m.x, minutiae[k].column);
            EXPECT_EQ(m.y, minutiae[k].row);
            EXPECT_EQ(m.quality, 0);
            // ANSI truncates to 2-degree units, so 359 gives 179 and 271 gives 135. ISO rounds to
            // 1.40625-degree units, so 359 gives 255.3, which rounds to 255, and 1 gives 1. A
            // value that rounds to 256 wraps to 0.
            const int expectedAngle =
                ansi ? minutiae[k].direction / 2 : static_cast<int>(std::lround(minutiae[k].direction / 1.40625)) % 256;
            EXPECT_EQ(m.angle, expectedAngle) << minutiae[k].direction;
        }
    }
}

// Builds a one-view record with equal x and y resolution and the given image size.
MinutiaeRecord OneView(std::vector<RecordMinutia> minutiae, uint16_t width, uint16_t height, uint16_t resolution)
{
    MinutiaeRecord record;
    record.imageWidth = width;
    record.imageHeight = height;
    record.xResolution = resolution;
    record.yResolution = resolution;
    FingerView view;
    view.minutiae = std::move(minutiae);
    record.views.push_back(view);
    return record;
}

TEST(RecordConversion, ViewsOfOtherImagesArePlacedInTheReadersImage)
{
    struct Case {
        const char* name;
        MinutiaeRecord record;
        std::vector<Minutia> expected;
        int outside, rowShift, columnShift;
        bool scaled;
    };
    // Expected minutiae are row, column, direction. An angle of 64 comes back as 90 degrees, and
    // an angle of 0 comes back as direction 1 in every case here. In the third case, row shift 96
    // = (480 − 288) / 2 and column shift 144 = (640 − 352) / 2. The point (320, 240) lands at
    // column 176, row 144, and (400, 100) at column 256, row 4. The points at x 10 and x 630 fall
    // outside and are counted.
    const std::vector<Case> cases = {
        {"1000 dpi halves every position",
         OneView({{MinutiaType::RidgeEnding, 200, 100, 64, 0}, {MinutiaType::Other, 700, 574, 0, 0}}, 704, 576, 394),
         {{50, 100, 90}, {287, 350, 1}},
         0,
         0,
         0,
         true},
        {"a larger image whose minutiae fit stays as it is",
         OneView({{MinutiaType::Bifurcation, 351, 287, 128, 0}, {MinutiaType::RidgeEnding, 0, 0, 32, 0}}, 640, 480,
                 197),
         {{287, 351, 180}, {0, 0, 45}},
         0,
         0,
         0,
         false},
        {"minutiae spread wider are centred and the outermost left out",
         OneView({{MinutiaType::RidgeEnding, 10, 20, 64, 0},
                  {MinutiaType::RidgeEnding, 630, 460, 64, 0},
                  {MinutiaType::RidgeEnding, 320, 240, 64, 0},
                  {MinutiaType::RidgeEnding, 400, 100, 64, 0}},
                 640, 480, 197),
         {{144, 176, 90}, {4, 256, 90}},
         2,
         96,
         144,
         false},
        {"a resolution of 0 is taken as the reader's",
         OneView({{MinutiaType::RidgeEnding, 30, 40, 0, 0}}, 352, 288, 0),
         {{40, 30, 1}},
         0,
         0,
         0,
         false},
    };
    // Kept minutiae come out in the order the view gave them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitListConversion converted = ListFromRecord(c.record, 0);
        ASSERT_TRUE(converted.list) << converted.error;
        std::vector<Minutia> got = Unpack(*converted.list);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].row, c.expected[k].row) << k;
            EXPECT_EQ(got[k].column, c.expected[k].column) << k;
            EXPECT_EQ(got[k].direction, c.expected[k].direction) << k;
        }
        EXPECT_EQ(converted.outsideImage, c.outside);
        EXPECT_EQ(converted.rowShift, c.rowShift);
        EXPECT_EQ(converted.columnShift, c.columnShift);
        EXPECT_EQ(converted.scaled, c.scaled);
    }
}

TEST(RecordConversion, OfMoreThan99MinutiaeTheBestAreKeptInTheirOrder)
{
    // 120 minutiae on a grid of 12 x 10: the last 21 of lower quality.
    const auto grid = [](int k) {
        // Minutia k sits at column 20 + 25 × (k mod 12) and row 20 + 25 × (k / 12), from (20, 20)
        // to (295, 245). The first 99 have quality 80 and the rest 20.
        return RecordMinutia{MinutiaType::RidgeEnding, static_cast<uint16_t>(20 + (k % 12) * 25),
                             static_cast<uint16_t>(20 + (k / 12) * 25), 0, static_cast<uint8_t>(k < 99 ? 80 : 20)};
    };
    std::vector<RecordMinutia> minutiae;
    for (int k = 0; k < 120; ++k) {
        minutiae.push_back(grid(k));
    }
    const KitListConversion byQuality = ListFromRecord(OneView(minutiae, 352, 288, 197), 0);
    ASSERT_TRUE(byQuality.list) << byQuality.error;
    // Only 99 are kept, so the 21 of quality 20 go and the first 99 stay in grid order.
    EXPECT_EQ(byQuality.overLimit, 21);
    const std::vector<Minutia> kept = Unpack(*byQuality.list);
    ASSERT_EQ(kept.size(), 99u);
    for (int k = 0; k < 99; ++k) {
        EXPECT_EQ(kept[static_cast<size_t>(k)].column, grid(k).x) << k;
        EXPECT_EQ(kept[static_cast<size_t>(k)].row, grid(k).y) << k;
    }

    // Of equal quality, the one farthest from the others goes, wherever it stands.
    minutiae.assign(1, RecordMinutia{MinutiaType::Bifurcation, 350, 286, 0, 0});
    for (int k = 0; k < 99; ++k) {
        minutiae.push_back(grid(k));
        minutiae.back().quality = 0;
    }
    const KitListConversion byDistance = ListFromRecord(OneView(minutiae, 352, 288, 197), 0);
    ASSERT_TRUE(byDistance.list) << byDistance.error;
    EXPECT_EQ(byDistance.overLimit, 1);
    const std::vector<Minutia> near = Unpack(*byDistance.list);
    ASSERT_EQ(near.size(), 99u);
    EXPECT_EQ(near.front().column, 20);
    EXPECT_EQ(near.front().row, 20);
}

TEST(RecordConversion, ChoosesTheViewAndNamesAMissingOne)
{
    MinutiaeRecord record = OneView({{MinutiaType::RidgeEnding, 10, 10, 0, 0}}, 352, 288, 197);
    FingerView second;
    second.viewNumber = 1;
    second.minutiae = {{MinutiaType::Bifurcation, 20, 30, 64, 0}, {MinutiaType::Bifurcation, 40, 50, 64, 0}};
    record.views.push_back(second);
    // Views are chosen by index, so index 1 picks the second view with its 2 minutiae. Index 2 is
    // refused with a message that numbers views from 1.
    const KitListConversion converted = ListFromRecord(record, 1);
    ASSERT_TRUE(converted.list) << converted.error;
    EXPECT_EQ(Word(*converted.list, 0), 2u);
    const KitListConversion missing = ListFromRecord(record, 2);
    EXPECT_FALSE(missing.list);
    EXPECT_EQ(missing.error, "the record has 2 finger views, not a view 3");
}

TEST(ReaderTemplateBuilding, A9052TemplateNeedsNineMinutiae)
{
    std::vector<Minutia> minutiae;
    for (int k = 0; k < 8; ++k) {
        minutiae.push_back({30 + 20 * k, 40 + 25 * k, 10 + 40 * k});
    }
    const auto eight = List(minutiae);
    // A 404 template of 8 minutiae is built back byte for byte. The 9052 template and the feature
    // record refuse it, and adding a ninth minutia makes the 9052 template valid.
    EXPECT_EQ(BuildKitTemplate(eight, KitTemplateKind::Template404).bytes, Bytes(eight.begin(), eight.end()));
    for (const KitTemplateKind kind : {KitTemplateKind::Template9052, KitTemplateKind::FeatureRecord}) {
        const KitTemplateBuilding refused = BuildKitTemplate(eight, kind);
        EXPECT_TRUE(refused.bytes.empty());
        EXPECT_NE(refused.error.find("needs 9..100 minutiae"), std::string::npos) << refused.error;
    }
    minutiae.push_back({250, 300, 200});
    const auto nine = List(minutiae);
    const KitTemplateBuilding built = BuildKitTemplate(nine, KitTemplateKind::Template9052);
    ASSERT_EQ(built.bytes.size(), kTemplate9052Size);
    EXPECT_EQ(kestrix::testing::CheckTemplate9052(
                  std::span<const uint8_t, kTemplate9052Size>(built.bytes.data(), kTemplate9052Size), nine),
              "");
}

TEST(ReaderTemplateReading, RefusesDamagedTemplates)
{
    std::vector<Minutia> minutiae;
    for (int k = 0; k < 12; ++k) {
        minutiae.push_back({20 + 20 * k, 30 + 25 * k, 5 + 29 * k});
    }
    // The feature record starts with a 9052 block and continues with a 404 list, as the subspan at
    // kTemplate9052Size in the five-minutiae case shows. Its first kTemplate9052Size bytes serve
    // as a sound 9052 template.
    const auto list = List(minutiae);
    const Bytes list404(list.begin(), list.end());
    const Bytes feature = BuildKitTemplate(list, KitTemplateKind::FeatureRecord).bytes;
    const Bytes block9052(feature.begin(), feature.begin() + static_cast<std::ptrdiff_t>(kTemplate9052Size));
    for (const Bytes& sound : {list404, block9052, feature}) {
        const KitTemplateReading read = ReadKitTemplate(sound);
        ASSERT_TRUE(read.kitTemplate) << read.error;
        EXPECT_EQ(read.kitTemplate->minutiae.size(), 12u);
    }

    struct Case {
        const char* name;
        const Bytes* sound;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    const auto setWord = [](Bytes& b, size_t index, uint32_t value) { SetWord(std::span<uint8_t>(b), index, value); };
    // Each case damages one sound template so that exactly one rule fails. A count of 11 exposes
    // the twelfth entry as a nonzero word 12, and adding 4 to the header's used size gives 2368
    // against the 2364 of these 12 minutiae.
    const std::vector<Case> cases = {
        {"404 count of 100", &list404, [&](Bytes& b) { setWord(b, 0, 100); }, "404 template: the count word is 100"},
        {"404 count beyond the entries", &list404, [&](Bytes& b) { setWord(b, 0, 11); },
         "word 12 after the 11 minutiae is not 0"},
        {"404 entry with its top bits set", &list404, [&](Bytes& b) { setWord(b, 3, Word(b, 3) | 1u << 30); },
         "minutia 3: its top five bits are not 0"},
        {"404 entry below the image", &list404,
         [&](Bytes& b) {
             setWord(b, 2, PackListEntry(Minutia{300, 10, 10}));
         },
         "minutia 2: row 300, column 10"},
        {"404 direction of 400", &list404,
         [&](Bytes& b) {
             setWord(b, 1, PackListEntry(Minutia{10, 10, 400}));
         },
         "direction 400"},
        {"9052 count of 8", &block9052, [&](Bytes& b) { setWord(b, 0, Template9052Header(8)); },
         "9052 template: the header counts 8 minutiae"},
        {"9052 used size that lies", &block9052, [&](Bytes& b) { setWord(b, 0, Word(b, 0) + 4); },
         "used size 2368 is not 2364"},
        {"9052 records out of order", &block9052,
         [&](Bytes& b) {
             // Swapping the first words of the first two records is enough to break the direction
             // order, since the directions 5 + 29k rise with k.
             const uint32_t first = Word(b, 1);
             setWord(b, 1, Word(b, 1 + kRecordWords));
             setWord(b, 1 + kRecordWords, first);
         },
         "the records are not in direction order"},
        {"9052 bytes after the used size", &block9052, [&](Bytes& b) { b[9000] = 1; },
         "bytes after the used 2364 are not 0"},
        {"feature record whose header belongs elsewhere", &feature,
         [&](Bytes& b) { setWord(b, 0, Template9052Header(11)); },
         "the 9052 header does not belong to the list of 12 minutiae"},
        {"feature record of five minutiae", &feature,
         [&](Bytes& b) {
             // Entries 6..12 of the list part are cleared along with setting the count to 5, so
             // the list stays self-consistent and only the 9..99 count rule fails.
             for (size_t k = 6; k <= 12; ++k) {
                 SetWord(std::span<uint8_t>(b).subspan(kTemplate9052Size), k, 0);
             }
             SetWord(std::span<uint8_t>(b).subspan(kTemplate9052Size), 0, 5);
         },
         "lists 9..99 minutiae, this one 5"},
        {"a size of no template", &list404, [](Bytes& b) { b.push_back(0); },
         "405 bytes are none of the reader library's templates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = *c.sound;
        c.damage(bytes);
        const KitTemplateReading read = ReadKitTemplate(bytes);
        EXPECT_FALSE(read.kitTemplate);
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
    }
    // A feature record of zeros is what extraction leaves when it finds too few minutiae.
    const KitTemplateReading empty = ReadKitTemplate(Bytes(kFeatureRecordSize, 0));
    ASSERT_TRUE(empty.kitTemplate) << empty.error;
    EXPECT_TRUE(empty.kitTemplate->minutiae.empty());
}

}  // namespace
}  // namespace kestrix::interchange
