// The extractor's templates through both record formats and back, on templates the
// extractor makes of synthetic prints and on plain templates laid out by its own code.

#include "kestrix/interchange/extractor_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/geometry.h"
#include "core/minutia.h"
#include "fenrax/fenrax.h"
#include "fpsynth/dataset.h"
#include "fpsynth/impression.h"
#include "fpsynth/master.h"
#include "kestrix/interchange/record_reader.h"
#include "kestrix/interchange/record_writer.h"
#include "kestrix/interchange/tests/independent_reader.h"
#include "template/template_cipher.h"
#include "template/template_format.h"
#include "template/template_reader.h"

namespace kestrix::interchange {
namespace {

using testing::Bytes;
using testing::ThroughBytes;

// The extractor's long template of a synthetic print of the given size.
Bytes ExtractedTemplate(int width, int height, int finger)
{
    // The master is seeded from dataset seed 53 and the finger number, and the pattern class is
    // picked by finger modulo the class count, so the finger number steps through the class list
    // and wraps at its end.
    fpsynth::MasterOptions m;
    m.seed = fpsynth::FingerSeed(53, finger);
    m.patternClass = fpsynth::kPatternClasses[static_cast<size_t>(finger) % fpsynth::kPatternClasses.size()];
    const auto master = fpsynth::MasterFingerprint::Generate(m);
    const fpsynth::Impression impression =
        fpsynth::RenderImpression(master, fpsynth::CleanImpressionOptions(width, height, 700 + finger));
    // The extractor's global state is freed, set up for this width and height, used for one image
    // and freed again, so each call starts from a state made for its own size; every step is
    // expected to return 0.
    EXPECT_EQ(FPD_freeGlobalMem(), 0);
    EXPECT_EQ(FPD_initGlobal(width, height, 0, 400), 0);
    // The output buffer holds 400 bytes, the same 400 passed to the set-up call and the long
    // template size used throughout; Contents below decrypts what is written here.
    Bytes encrypted(400);
    EXPECT_EQ(FPD_Process(impression.image.pixels.data(), encrypted.data(), 0), 0);
    EXPECT_EQ(FPD_freeGlobalMem(), 0);
    return encrypted;
}

// A template laid out and encrypted by the extractor's own code.
Bytes LaidOut(int width, int height, const std::vector<fenrax::MinutiaCandidate>& minutiae, int32_t size = 400)
{
    // The buffer is sized by the format chosen for the requested size (400 by default, 256 in the
    // description test), not by the argument itself. The template is assembled for this width and
    // height and encrypted in place, giving bytes in the same form as ExtractedTemplate returns.
    const fenrax::TemplateFormat format = fenrax::SelectTemplateFormat(size);
    Bytes bytes(static_cast<size_t>(format.size));
    fenrax::AssembleTemplate(bytes, format, *fenrax::MakeGeometry(width, height), minutiae);
    fenrax::EncryptTemplate(bytes);
    return bytes;
}

fenrax::TemplateContents Contents(const Bytes& encrypted)
{
    // A failed reading becomes a test failure carrying the reader's error, and an empty
    // TemplateContents is returned so the caller's own checks fail rather than the test stopping
    // here.
    const fenrax::TemplateReading reading = fenrax::ReadEncryptedTemplate(encrypted);
    EXPECT_TRUE(reading.contents) << reading.error;
    return reading.contents.value_or(fenrax::TemplateContents{});
}

// Each stored minutia becomes an (rx, ry, direction, type) tuple, and the tuples are sorted, so
// two templates compare equal whatever order they store their minutiae in.
std::vector<std::tuple<int32_t, int32_t, int32_t, int>> Sorted(const fenrax::TemplateContents& t)
{
    std::vector<std::tuple<int32_t, int32_t, int32_t, int>> minutiae;
    for (const fenrax::StoredMinutia& s : t.minutiae) {
        minutiae.emplace_back(s.minutia.rx, s.minutia.ry, s.minutia.direction, s.minutia.type);
    }
    std::sort(minutiae.begin(), minutiae.end());
    return minutiae;
}

// Through an ISO record an extracted template comes back with the same minutiae; through
// an ANSI record each direction within one of the extractor's units.
TEST(ExtractorTemplateConversion, ExtractedTemplatesRoundTripThroughBothFormats)
{
    // One square and one odd, non-square image size, both run through the same round trips.
    for (const auto& [width, height] : {std::pair{300, 300}, std::pair{257, 301}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Bytes original = ExtractedTemplate(width, height, 3);
        const fenrax::TemplateContents before = Contents(original);
        // The template must hold at least 10 minutiae, so the comparisons below cover more than a
        // handful.
        ASSERT_GE(before.minutiae.size(), 10u);

        // The third argument is the record's resolution; RecordsReadIndependently reads 394 back
        // as xResolution. No minutia may be left out for an unknown position.
        const ExtractorRecordConversion iso = RecordFromExtractorTemplate(original, RecordFormat::Iso, 197);
        ASSERT_TRUE(iso.record) << iso.error;
        EXPECT_EQ(iso.unknownPositions, 0);
        // The record goes through the library's written and read bytes before it is turned back
        // into a long template of view 0. A template made by the extractor itself must not go over
        // the limit or have type-other minutiae turned into endings.
        const ExtractorTemplateConversion back = ExtractorTemplateFromRecord(ThroughBytes(*iso.record), 0, 400);
        ASSERT_EQ(back.error, "");
        EXPECT_EQ(back.overLimit, 0);
        EXPECT_EQ(back.othersAsEndings, 0);
        const fenrax::TemplateContents after = Contents(back.bytes);
        // The image size survives through the record as the same half sizes.
        EXPECT_EQ(after.halfWidth, before.halfWidth);
        EXPECT_EQ(after.halfHeight, before.halfHeight);
        EXPECT_EQ(Sorted(after), Sorted(before));
        // Stored from right to left, as the extractor stores its own.
        for (size_t k = 1; k < after.minutiae.size(); ++k) {
            EXPECT_GE(after.minutiae[k - 1].minutia.rx, after.minutiae[k].minutia.rx);
        }

        // ANSI angles are coarser than the extractor's 128 directions per turn, so this round trip
        // is only held to within one extractor unit.
        const ExtractorRecordConversion ansi = RecordFromExtractorTemplate(original, RecordFormat::Ansi, 197);
        ASSERT_TRUE(ansi.record) << ansi.error;
        // The back conversion's error is not checked here; Contents reports bad bytes as a
        // failure.
        const fenrax::TemplateContents throughAnsi =
            Contents(ExtractorTemplateFromRecord(ThroughBytes(*ansi.record), 0, 400).bytes);
        ASSERT_EQ(throughAnsi.minutiae.size(), before.minutiae.size());
        for (const fenrax::StoredMinutia& s : before.minutiae) {
            const auto same =
                std::find_if(throughAnsi.minutiae.begin(), throughAnsi.minutiae.end(), [&](const auto& t) {
                    // Distance is taken around the circle of 128 units. For directions 127 and 0,
                    // d is 127 and min(127, 1) is 1, so they count as neighbours.
                    const int d = std::abs(t.minutia.direction - s.minutia.direction);
                    return t.minutia.rx == s.minutia.rx && t.minutia.ry == s.minutia.ry &&
                           t.minutia.type == s.minutia.type && std::min(d, 128 - d) <= 1;
                });
            EXPECT_NE(same, throughAnsi.minutiae.end()) << s.minutia.rx << ", " << s.minutia.ry;
        }
    }
}

// The record of a template, read independently: the image from the half sizes, positions
// from the centre, the angle counter-clockwise in the format's units, the type as stored.
TEST(ExtractorTemplateConversion, RecordsReadIndependently)
{
    // The fields are direction (128 units per turn, clockwise), type, rx and ry, with rx and ry
    // measured from the image centre and ry growing downward. The comments give the direction
    // counter-clockwise.
    const std::vector<fenrax::MinutiaCandidate> minutiae = {
        {0, fenrax::kRidgeEnding, 100, -20},    // +x: 0
        {32, fenrax::kBifurcation, 5, 60},      // +y, down: 270 degrees counter-clockwise
        {96, fenrax::kRidgeEnding, -150, 0},    // -y, up: 90 degrees
        {127, fenrax::kBifurcation, -7, -149},  // just short of a turn clockwise
    };
    const Bytes encrypted = LaidOut(301, 300, minutiae);
    for (const bool ansi : {false, true}) {
        SCOPED_TRACE(ansi ? "ANSI" : "ISO");
        // The ViewDescription's first field comes back as the view's position 6, and the
        // resolution 394 comes back unchanged.
        const ExtractorRecordConversion converted = RecordFromExtractorTemplate(
            encrypted, ansi ? RecordFormat::Ansi : RecordFormat::Iso, 394, ViewDescription{6, 0, 0, 0});
        ASSERT_TRUE(converted.record) << converted.error;
        const RecordWriting written = WriteMinutiaeRecord(*converted.record);
        ASSERT_EQ(written.error, "");
        const testing::Decoded d = testing::DecodeIndependently(written.bytes, ansi);
        EXPECT_EQ(d.width, 300);  // twice the half width 150
        EXPECT_EQ(d.height, 300);
        EXPECT_EQ(d.xResolution, 394);
        ASSERT_EQ(d.views.size(), 1u);
        EXPECT_EQ(d.views[0].position, 6);
        // The expected angles are worked out counter-clockwise. Direction 32 is 90 degrees
        // clockwise, so 270 counter-clockwise, giving 192 of 256 ISO units and 135 ANSI units of 2
        // degrees. Direction 96 gives 90 degrees, so 64 and 45. Direction 127 is 360/128 = 2.8125
        // degrees short of a turn, giving 2 ISO units and 1 ANSI unit.
        const std::vector<int> isoAngles = {0, 192, 64, 2};
        const std::vector<int> ansiAngles = {0, 135, 45, 1};
        ASSERT_EQ(d.views[0].minutiae.size(), minutiae.size());
        for (size_t k = 0; k < minutiae.size(); ++k) {
            const auto& m = d.views[0].minutiae[k];
            // Record positions are offsets plus the centre (150, 150). The first minutia, at rx
            // 100, lands at x 250.
            EXPECT_EQ(m.x, 150 + minutiae[k].rx) << k;
            EXPECT_EQ(m.y, 150 + minutiae[k].ry) << k;
            // Ridge endings are written as type 1 and bifurcations as type 2, and quality is
            // always 0.
            EXPECT_EQ(m.type, minutiae[k].type == fenrax::kRidgeEnding ? 1 : 2) << k;
            EXPECT_EQ(m.angle, (ansi ? ansiAngles : isoAngles)[k]) << k;
            EXPECT_EQ(m.quality, 0);
        }
    }
}

// In a 1000-pixel-wide image, the minutia 300 pixels right of centre is left out and counted. The
// one at the centre keeps x = 1000 / 2 = 500.
TEST(ExtractorTemplateConversion, MinutiaeOfUnknownPositionAreLeftOut)
{
    // 300 pixels from the centre is stored as 255 with the "beyond" flag.
    const Bytes encrypted = LaidOut(1000, 400, {{10, fenrax::kRidgeEnding, 300, 0}, {20, fenrax::kBifurcation, 0, 0}});
    const ExtractorRecordConversion converted = RecordFromExtractorTemplate(encrypted, RecordFormat::Iso, 197);
    ASSERT_TRUE(converted.record) << converted.error;
    EXPECT_EQ(converted.unknownPositions, 1);
    ASSERT_EQ(converted.record->views[0].minutiae.size(), 1u);
    EXPECT_EQ(converted.record->views[0].minutiae[0].x, 500);
}

// Minutiae beyond a template's capacity are dropped farthest-from-centre first. Here the long
// template keeps 92 and the short one keeps 62.
TEST(ExtractorTemplateConversion, RecordsOfManyMinutiaeKeepThoseNearestTheCentre)
{
    MinutiaeRecord record;
    record.imageWidth = 400;
    record.imageHeight = 400;
    FingerView view;
    // Along the middle row, minutia k at k + 1 pixels from the centre, to the right and the
    // left in turn; those of even k of type other.
    for (int k = 0; k < 120; ++k) {
        // Minutia k sits k + 1 pixels from the centre: k = 0 at x 201, k = 1 at x 198, k = 2 at x
        // 203. Even k go right and odd k go left.
        const int x = 200 + (k % 2 == 0 ? k + 1 : -(k + 1));
        // Each minutia's angle is k and its quality 0.
        view.minutiae.push_back({k % 2 == 0 ? MinutiaType::Other : MinutiaType::Bifurcation, static_cast<uint16_t>(x),
                                 200, static_cast<uint8_t>(k), 0});
    }
    record.views.push_back(view);
    for (const size_t size : {kExtractorLongTemplate, kExtractorShortTemplate}) {
        SCOPED_TRACE(size);
        const ExtractorTemplateConversion converted = ExtractorTemplateFromRecord(record, 0, size);
        ASSERT_EQ(converted.error, "");
        ASSERT_EQ(converted.bytes.size(), size);
        const int held = size == kExtractorLongTemplate ? 92 : 62;
        EXPECT_EQ(converted.overLimit, 120 - held);
        // The count is 60 for both sizes, so it counts every type-other minutia in the view,
        // including those dropped over the limit. The short template keeps only 31 of them.
        EXPECT_EQ(converted.othersAsEndings, 60);
        const fenrax::TemplateContents t = Contents(converted.bytes);
        ASSERT_EQ(t.minutiae.size(), static_cast<size_t>(held));
        for (size_t k = 0; k < t.minutiae.size(); ++k) {
            const fenrax::MinutiaCandidate& m = t.minutiae[k].minutia;
            EXPECT_LE(std::abs(m.rx), held);
            EXPECT_EQ(m.ry, 0);
            // Type-other minutiae all lie right of centre (rx > 0) and become ridge endings.
            // Bifurcations all lie left.
            EXPECT_EQ(m.type, m.rx > 0 ? fenrax::kRidgeEnding : fenrax::kBifurcation);
            if (k > 0) {
                // The kept minutiae are stored with strictly falling rx, since no two share a
                // position.
                EXPECT_GT(t.minutiae[k - 1].minutia.rx, m.rx);
            }
        }
    }
}

// Each bad template is refused by both the record conversion and the text description with the
// same reason. The second part refuses records that have no view, a wrong size or an image too
// large.
TEST(ExtractorTemplateConversion, RefusesWhatIsNoTemplateOrNoView)
{
    const Bytes sound = LaidOut(300, 300, {{10, fenrax::kRidgeEnding, 1, 2}});
    Bytes otherKey = sound;
    // XOR with 0x55 changes byte 19 of an encrypted template, and the expected reason is the one
    // for a block that does not decrypt to a template.
    otherKey[19] ^= 0x55;  // one encrypted byte changed: its block decrypts to noise
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    for (const Case& c : {Case{"another size", Bytes(300, 0), "256 or 400 bytes"},
                          Case{"a damaged block", otherKey, "not a template, or not under the module key"},
                          Case{"plain, not encrypted", Bytes(400, 0), "byte 19"}}) {
        SCOPED_TRACE(c.name);
        const ExtractorRecordConversion converted = RecordFromExtractorTemplate(c.bytes, RecordFormat::Iso, 197);
        EXPECT_FALSE(converted.record);
        EXPECT_NE(converted.error.find(c.reason), std::string::npos) << converted.error;
        EXPECT_NE(DescribeExtractorTemplate(c.bytes).error.find(c.reason), std::string::npos);
    }

    MinutiaeRecord record;
    record.imageWidth = 300;
    record.imageHeight = 300;
    // The view is asked for by index 0, but the message numbers views from 1.
    EXPECT_EQ(ExtractorTemplateFromRecord(record, 0, 400).error, "the record has 0 finger views, not a view 1");
    record.views.emplace_back();
    // A size of 300 is refused; only 400 and 256 are taken.
    EXPECT_NE(ExtractorTemplateFromRecord(record, 0, 300).error.find("400 or 256 bytes"), std::string::npos);
    record.imageWidth = 20000;
    // A width of 20000 is refused even though the view is present and the size is valid.
    EXPECT_NE(ExtractorTemplateFromRecord(record, 0, 400).error.find("not one the extractor takes"), std::string::npos);
}

TEST(ExtractorTemplateConversion, DescribesATemplate)
{
    // A short 256-byte template with one bifurcation at direction 32. The description is expected
    // to show it as 90, since 32 × 360 / 128 = 90.
    const ExtractorTemplateText text =
        DescribeExtractorTemplate(LaidOut(300, 300, {{32, fenrax::kBifurcation, -10, 20}}, 256));
    ASSERT_EQ(text.error, "");
    for (const char* part :
         {"256 bytes (short)", "300 x 300", "minutiae: 1", "32       90  bifurcation", "clockwise"}) {
        EXPECT_NE(text.text.find(part), std::string::npos) << part << "\n" << text.text;
    }
}

}  // namespace
}  // namespace kestrix::interchange
