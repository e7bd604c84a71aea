// kestrix-convert end to end: a record made by kestrix-extract through both formats and
// back, the extractor's templates, what show prints, and its answers to usage mistakes and
// to files it cannot use.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/image/image_files.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "fpsynth/dataset.h"
#include "fpsynth/impression.h"
#include "fpsynth/master.h"
#include "kestrix/interchange/kit_templates.h"
#include "kestrix/interchange/record_reader.h"
#include "kestrix/interchange/record_writer.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "testing/record_check.h"

namespace kestrix::interchange {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs the built kestrix-convert with the given arguments and hands back its exit code, output and
// errors for the tests to check.
kit::testing::ProgramRun Convert(const std::vector<std::string>& arguments)
{
    return kit::testing::RunProgram(KESTRIX_CONVERT_PATH, arguments, {}, 60);
}

// Files are read and written as strings, so these two copy byte for byte between text and bytes.
Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The feature record kestrix-extract writes for a clean synthetic print.
class ConvertTool : public ::testing::Test {
protected:
    // Made once for the suite: a whorl master from a fixed seed, a clean impression of kImageWidth
    // by kImageHeight written as PGM, and kestrix-extract run on it to leave finger.rec in the
    // shared folder that every test reads.
    static void SetUpTestSuite()
    {
        fpsynth::MasterOptions m;
        m.seed = fpsynth::FingerSeed(61, 1);
        m.patternClass = fpsynth::PatternClass::Whorl;
        const auto master = fpsynth::MasterFingerprint::Generate(m);
        const fpsynth::Impression impression =
            fpsynth::RenderImpression(master, fpsynth::CleanImpressionOptions(kImageWidth, kImageHeight, 5));
        const std::string image =
            folder_->Write("finger.pgm", AsText(kit::EncodeImage(impression.image, kit::ImageFormat::Pgm)));
        const kit::testing::ProgramRun run =
            kit::testing::RunProgram(KESTRIX_EXTRACT_PATH, {image, folder_->Path("finger.rec")}, {}, 60);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
    }
    // Frees the folder allocated at static initialisation.
    static void TearDownTestSuite() { delete folder_; }

    static std::string Extracted() { return folder_->Path("finger.rec"); }

    // scratch is a fresh folder for each test's outputs; folder_ is shared by the suite and holds
    // the image and the extracted record.
    kit::testing::ScratchFolder scratch;
    static kit::testing::ScratchFolder* folder_;
};

// Allocated before SetUpTestSuite runs, so the folder exists when the suite writes into it and
// lasts until TearDownTestSuite.
kit::testing::ScratchFolder* ConvertTool::folder_ = new kit::testing::ScratchFolder;

// For each format the extracted record goes out with --finger 7, is read by the record reader,
// then comes back to a reader library record that must match the original minutia for minutia.
TEST_F(ConvertTool, ExtractedRecordsRoundTripThroughBothFormats)
{
    const KitTemplateReading original = ReadKitTemplate(AsBytes(folder_->Read("finger.rec")));
    ASSERT_TRUE(original.kitTemplate) << original.error;
    for (const auto& [to, from, ansi] :
         {std::tuple{"to-iso", "from-iso", false}, std::tuple{"to-ansi", "from-ansi", true}}) {
        SCOPED_TRACE(to);
        // --finger sets the finger position, checked below as 7 in the first view.
        const kit::testing::ProgramRun out = Convert({to, "--finger", "7", Extracted(), scratch.Path("f.std")});
        ASSERT_EQ(out.exitCode, 0) << out.errors;
        EXPECT_TRUE(Has(out.output, "minutiae, from the reader library feature record")) << out.output;
        const RecordReading record =
            ReadMinutiaeRecord(AsBytes(scratch.Read("f.std")), ansi ? RecordFormat::Ansi : RecordFormat::Iso);
        ASSERT_TRUE(record.record) << record.error;
        EXPECT_EQ(record.record->views.at(0).fingerPosition, 7);

        const kit::testing::ProgramRun back = Convert({from, scratch.Path("f.std"), scratch.Path("back.rec")});
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        // A clean conversion back writes nothing to the error stream.
        EXPECT_EQ(back.errors, "");
        const Bytes returned = AsBytes(scratch.Read("back.rec"));
        // The returned file must be exactly one feature record and pass CheckFeatureRecord, which
        // returns empty when nothing is wrong.
        ASSERT_EQ(returned.size(), kFeatureRecordSize);
        EXPECT_EQ(kestrix::testing::CheckFeatureRecord(
                      std::span<const uint8_t, kFeatureRecordSize>(returned.data(), kFeatureRecordSize)),
                  "");
        const KitTemplateReading read = ReadKitTemplate(returned);
        ASSERT_TRUE(read.kitTemplate) << read.error;
        const auto& before = original.kitTemplate->minutiae;
        const auto& after = read.kitTemplate->minutiae;
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k) {
            EXPECT_EQ(after[k].row, before[k].row);
            EXPECT_EQ(after[k].column, before[k].column);
            // Positions must be exact; directions may differ by one degree on the circle, so 180
            // against 181 gives d 1 and passes, while a difference of 359 counts as 1.
            const int d = std::abs(after[k].direction - before[k].direction);
            EXPECT_LE(std::min(d, 360 - d), 1);
        }
    }
}

TEST_F(ConvertTool, ExtractorTemplatesToAndFromRecords)
{
    // Ridge endings and bifurcations at even ISO angles: exact through the extractor's units.
    MinutiaeRecord record;
    record.imageWidth = 352;
    record.imageHeight = 288;
    record.xResolution = record.yResolution = 197;
    FingerView view;
    // Thirty minutiae with x from 20 to 339 and y from 30 to 262, inside 352 by 288, and angles 0,
    // 8, ..., 232.
    for (int k = 0; k < 30; ++k) {
        view.minutiae.push_back({k % 2 == 0 ? MinutiaType::RidgeEnding : MinutiaType::Bifurcation,
                                 static_cast<uint16_t>(20 + k * 11), static_cast<uint16_t>(30 + k * 8),
                                 static_cast<uint8_t>(k * 8), 0});
    }
    record.views.push_back(view);
    // The record is written to an ISO file that the conversions read.
    const std::string iso = scratch.Write("in.iso", AsText(WriteMinutiaeRecord(record).bytes));

    const kit::testing::ProgramRun toExtractor =
        Convert({"from-iso", "--as", "extractor-short", iso, scratch.Path("t.fenrax")});
    ASSERT_EQ(toExtractor.exitCode, 0) << toExtractor.errors;
    // The short extractor template is a file of 256 bytes.
    EXPECT_EQ(scratch.Read("t.fenrax").size(), 256u);
    const kit::testing::ProgramRun shown = Convert({"show", scratch.Path("t.fenrax")});
    EXPECT_EQ(shown.exitCode, 0) << shown.errors;
    EXPECT_TRUE(Has(shown.output, "extractor template, 256 bytes (short)")) << shown.output;

    const kit::testing::ProgramRun back = Convert({"to-iso", scratch.Path("t.fenrax"), scratch.Path("back.iso")});
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_TRUE(Has(back.output, "from the extractor template")) << back.output;
    const RecordReading read = ReadMinutiaeRecord(AsBytes(scratch.Read("back.iso")), RecordFormat::Iso);
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(read.record->imageWidth, 352);
    EXPECT_EQ(read.record->xResolution, 197);
    // Both lists are sorted by (x, y) so the comparison does not depend on the order the template
    // keeps.
    auto expected = view.minutiae;
    auto got = read.record->views.at(0).minutiae;
    const auto order = [](const RecordMinutia& a, const RecordMinutia& b) {
        return std::tie(a.x, a.y) < std::tie(b.x, b.y);
    };
    std::sort(expected.begin(), expected.end(), order);
    std::sort(got.begin(), got.end(), order);
    EXPECT_EQ(got, expected);

    // --dpi sets the resolution of the record made from the extractor template: 1000 dpi over 2.54
    // centimetres an inch is 393.7, written as 394 pixels per centimetre, as 500 dpi becomes 197.
    const kit::testing::ProgramRun dpi =
        Convert({"to-ansi", "--dpi", "1000", scratch.Path("t.fenrax"), scratch.Path("back.ansi")});
    ASSERT_EQ(dpi.exitCode, 0) << dpi.errors;
    const RecordReading ansi = ReadMinutiaeRecord(AsBytes(scratch.Read("back.ansi")), RecordFormat::Ansi);
    ASSERT_TRUE(ansi.record) << ansi.error;
    EXPECT_EQ(ansi.record->xResolution, 394);
}

TEST_F(ConvertTool, ShowsEveryKindOfFile)
{
    // The ANSI record and the 9052 template made from it give show three kinds of file to describe
    // in a single run after --.
    ASSERT_EQ(Convert({"to-ansi", Extracted(), scratch.Path("f.ansi")}).exitCode, 0);
    ASSERT_EQ(Convert({"from-ansi", "--as", "9052", scratch.Path("f.ansi"), scratch.Path("f.9052")}).exitCode, 0);
    const kit::testing::ProgramRun run =
        Convert({"show", "--", Extracted(), scratch.Path("f.ansi"), scratch.Path("f.9052")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (const char* part : {"reader library feature record", "ANSI INCITS 378 finger minutiae record",
                             "197 x 197 pixels per centimetre (500 x 500 dpi)", "finger position 0 (unknown finger)",
                             "reader library 9052 template", "extended data: none"}) {
        EXPECT_TRUE(Has(run.output, part)) << part << "\n" << run.output;
    }

    // A picture of the view: twice the image's size and a margin of 25 pixels each side.
    const kit::testing::ProgramRun drawn = Convert({"show", "--png", scratch.Path("f.png"), scratch.Path("f.ansi")});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.errors;
    const Bytes png = AsBytes(scratch.Read("f.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    // Reads a big-endian 32-bit value; in a PNG the 8-byte signature, the 4-byte chunk length and
    // the 4-byte IHDR type come first, so width sits at byte 16 and height at byte 20.
    const auto be32 = [&](size_t at) {
        return static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    };
    // Twice the width plus 25 pixels on each side, so 2 * kImageWidth + 50.
    EXPECT_EQ(be32(16), 2u * kImageWidth + 50);
    EXPECT_EQ(be32(20), 2u * kImageHeight + 50);
    // The record holds a single view, so asking to draw view 2 fails with exit code 1.
    const kit::testing::ProgramRun noView =
        Convert({"show", "--png", scratch.Path("g.png"), "--view", "2", scratch.Path("f.ansi")});
    EXPECT_EQ(noView.exitCode, 1);
    EXPECT_TRUE(Has(noView.errors, "no view 2 to draw")) << noView.errors;
}

TEST_F(ConvertTool, NamesTheFileAndWhatIsWrongWithIt)
{
    ASSERT_EQ(Convert({"to-iso", Extracted(), scratch.Path("f.iso")}).exitCode, 0);
    Bytes damaged = AsBytes(scratch.Read("f.iso"));
    damaged[27] = static_cast<uint8_t>(damaged[27] + 1);  // one minutia more than the record holds
    const std::string lying = scratch.Write("lying.iso", AsText(damaged));
    // A record with a single minutia, which the writer accepts but from-iso turns down for its
    // minutia count.
    MinutiaeRecord few;
    few.imageWidth = few.imageHeight = 300;
    few.views.push_back(FingerView{0, 0, 0, 0, {{MinutiaType::RidgeEnding, 10, 10, 0, 0}}, {}});
    const std::string fewPath = scratch.Write("few.iso", AsText(WriteMinutiaeRecord(few).bytes));

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> parts;
    };
    // Each case must end with exit code 1 and errors that name the file involved and what is wrong
    // with it.
    const std::vector<Case> cases = {
        {"a missing file", {"to-iso", scratch.Path("none.rec"), scratch.Path("o")}, {"cannot read", "none.rec"}},
        {"a file of no template", {"to-ansi", lying, scratch.Path("o")}, {"lying.iso", "not a template"}},
        {"a record whose counts lie", {"from-iso", lying, scratch.Path("o")}, {"lying.iso", "minutiae: "}},
        {"the other format",
         {"from-ansi", scratch.Path("f.iso"), scratch.Path("o")},
         {"f.iso", "(it reads as an ISO/IEC 19794-2 record)"}},
        {"too few minutiae for a record", {"from-iso", fewPath, scratch.Path("o")}, {"few.iso", "needs 9..100"}},
        {"a view that is not there",
         {"from-iso", "--view", "2", scratch.Path("f.iso"), scratch.Path("o")},
         {"f.iso", "not a view 2"}},
        {"an output that cannot be written", {"to-iso", Extracted(), scratch.Folder()}, {"cannot write"}},
        {"show of a damaged record", {"show", lying}, {"lying.iso", "ISO/IEC 19794-2 record: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kit::testing::ProgramRun run = Convert(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
        for (const std::string& part : c.parts) {
            EXPECT_TRUE(Has(run.errors, part)) << part << "\n" << run.errors;
        }
    }
}

// Each usage mistake must end with exit code 2 and an error that names the argument and points to
// the help.
TEST_F(ConvertTool, UsageMistakesNameTheArgument)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string part;
    };
    const std::string in = Extracted();
    // Outputs go to the scratch folder, should a mistake not be caught.
    const std::string o = scratch.Path("o");
    const std::vector<Case> cases = {
        {{}, "no command"},
        {{"to-jpeg", in, o}, "unknown command to-jpeg"},
        {{"to-iso", in}, "missing OUT"},
        {{"from-iso", "a", "b", "c"}, "unexpected argument 'c'"},
        {{"to-iso", "--finger", "11", in, o}, "--finger: '11' is not a whole number from 0 to 10"},
        {{"from-iso", "--as", "png", in, o}, "--as: 'png' is not one of record, 404, 9052"},
        {{"to-iso", "--view", "2", in, o}, "unknown option --view"},
        {{"to-iso", "--dpi", "1000", in, o}, "--dpi: '" + in + "' is a template of the reader library"},
        {{"show", "--png", o, in, in}, "--png draws one FILE, not 2"},
        {{"show", "--view", "2", in}, "--view chooses the view --png draws"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const kit::testing::ProgramRun run = Convert(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Has(run.errors, c.part)) << run.errors;
        EXPECT_TRUE(Has(run.errors, "Try 'kestrix-convert")) << run.errors;
    }
    // --help and --version succeed with exit code 0 and print to the output stream.
    const kit::testing::ProgramRun help = Convert({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.output, "Exit codes:")) << help.output;
    const kit::testing::ProgramRun version = Convert({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(Has(version.output, "kestrix-convert")) << version.output;
    // After --, a name that begins with a dash is a file.
    const std::string dashed = scratch.Write("-odd.rec", folder_->Read("finger.rec"));
    (void)dashed;
    // The shell changes into the scratch folder so the relative name -odd.rec reaches the program
    // unchanged, and after -- the program must read it as a file rather than an option.
    const kit::testing::ProgramRun run = kit::testing::RunProgram(
        "/bin/sh",
        {"-c", std::string("cd '") + scratch.Folder() + "' && '" + KESTRIX_CONVERT_PATH + "' show -- -odd.rec"}, {},
        60);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

}  // namespace
}  // namespace kestrix::interchange
