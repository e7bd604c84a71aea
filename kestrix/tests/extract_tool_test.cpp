// kestrix-extract on a capture of the virtual reader, with its pictures; its answers to
// usage mistakes and to files that are not the reader's images.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/image/image_files.h"
#include "capture/capture.h"
#include "core/algorithm_tables.h"
#include "extract/extractor.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "simulator/virtual_reader.h"
#include "testing/record_check.h"

namespace kestrix {
namespace {

kit::testing::ProgramRun Extract(const std::vector<std::string>& arguments)
{
    return kit::testing::RunProgram(KESTRIX_EXTRACT_PATH, arguments, {}, 60);
}

std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A good image from the virtual reader, as kestrix-capture would save it.
std::vector<uint8_t> CapturedImage()
{
    VirtualReader reader(VirtualReaderOptions{0, {1, 2, 3, 4}, 21, 0, fpsynth::TouchScript{3, -1, 3}});
    ExposureState exposure;
    ReaderConnection connection(reader, exposure);
    std::vector<uint8_t> image(kImageSize);
    if (!connection.Open()) {
        return {};
    }
    for (int frame = 0; frame < 25; ++frame) {
        const int result = CaptureImage(connection, exposure, std::span<uint8_t, kImageSize>(image.data(), kImageSize));
        if (result == kGoodImage || result == kAcceptable) {
            return image;
        }
    }
    return {};
}

TEST(ExtractTool, WritesTheRecordOfACaptureWithItsPictures)
{
    const std::vector<uint8_t> pixels = CapturedImage();
    ASSERT_EQ(pixels.size(), kImageSize);
    kit::GreyImage image(kImageWidth, kImageHeight);
    image.pixels = pixels;
    kit::testing::ScratchFolder folder;
    const std::string imagePath = folder.Write("finger.pgm", Bytes(kit::EncodeImage(image, kit::ImageFormat::Pgm)));

    const kit::testing::ProgramRun run = Extract(
        {"--png", folder.Path("minutiae.png"), "--stages", folder.Path("stages"), imagePath, folder.Path("f.rec")});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("ridge endings"), std::string::npos) << run.output;

    // The record is ExtractFt's, byte for byte.
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);
    std::array<uint8_t, kFeatureRecordSize> expected{};
    ASSERT_EQ(ExtractFeatures(std::span<const uint8_t, kImageSize>(pixels.data(), kImageSize), tables, expected), 1);
    const std::string record = folder.Read("f.rec");
    ASSERT_EQ(record.size(), kFeatureRecordSize);
    EXPECT_EQ(record, std::string(expected.begin(), expected.end()));
    EXPECT_EQ(testing::CheckFeatureRecord(expected), "");

    // A colour picture at twice the image's size: PNG colour type 2.
    const std::string png = folder.Read("minutiae.png");
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<uint8_t>(png[19]), 704 % 256);
    EXPECT_EQ(static_cast<uint8_t>(png[23]), 576 % 256);
    EXPECT_EQ(png[25], 2);

    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("stages"))) {
        const std::string bytes = folder.Read("stages/" + entry.path().filename().string());
        const kit::ImageReading picture =
            kit::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(picture.image) << entry.path() << ": " << picture.error;
        EXPECT_EQ(picture.image->width, kImageWidth);
        EXPECT_EQ(picture.image->height, kImageHeight);
        ++pictures;
    }
    EXPECT_EQ(pictures, 10);
}

TEST(ExtractTool, ABlankImageGivesAZeroRecordAndSaysSo)
{
    kit::testing::ScratchFolder folder;
    const kit::GreyImage blank(kImageWidth, kImageHeight, 200);
    const std::string imagePath = folder.Write("-blank.png", Bytes(kit::EncodeImage(blank, kit::ImageFormat::Png)));
    // A file name that begins with '-' after "--".
    const kit::testing::ProgramRun run = Extract({"--", imagePath, folder.Path("-blank.rec")});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("fewer than 5 minutiae"), std::string::npos) << run.errors;
    const std::string record = folder.Read("-blank.rec");
    EXPECT_EQ(record, std::string(kFeatureRecordSize, '\0'));
}

TEST(ExtractTool, NamesTheFileAndWhatIsWrongWithIt)
{
    kit::testing::ScratchFolder folder;
    const kit::GreyImage small(100, 80, 128);
    const std::string smallPath = folder.Write("small.pgm", Bytes(kit::EncodeImage(small, kit::ImageFormat::Pgm)));
    const std::string textPath = folder.Write("notes.txt", "not an image at all");
    struct Case {
        std::string image;
        std::string says;
    };
    const Case cases[] = {
        {smallPath, smallPath + ": 100 x 80 pixels; the reader's images are 352 x 288"},
        {textPath, textPath + ": not a grey PGM or PNG image"},
        {folder.Path("missing.png"), "cannot read '" + folder.Path("missing.png") + "': file not found"},
    };
    for (const Case& c : cases) {
        const kit::testing::ProgramRun run = Extract({c.image, folder.Path("out.rec")});
        EXPECT_EQ(run.exitCode, 1) << c.image;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(folder.Path("out.rec"))) << "nothing written for " << c.image;
    }
    const kit::GreyImage blank(kImageWidth, kImageHeight, 90);
    const std::string blankPath = folder.Write("blank.pgm", Bytes(kit::EncodeImage(blank, kit::ImageFormat::Pgm)));
    const std::string unwritable = folder.Path("no/such/folder/out.rec");
    const kit::testing::ProgramRun run = Extract({blankPath, unwritable});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("cannot write '" + unwritable + "'"), std::string::npos) << run.errors;

    // A folder for the stage pictures where a file is.
    const std::string stages = folder.Write("plain", "a file") + "/stages";
    const kit::testing::ProgramRun noFolder = Extract({"--stages", stages, blankPath, folder.Path("blank.rec")});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_NE(noFolder.errors.find("cannot create the folder '" + stages + "'"), std::string::npos) << noFolder.errors;
}

TEST(ExtractTool, HelpVersionAndUsageMistakes)
{
    const kit::testing::ProgramRun help = Extract({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: kestrix-extract"), std::string::npos);
    EXPECT_NE(help.output.find("Exit codes:"), std::string::npos);
    const kit::testing::ProgramRun version = Extract({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.output.find("kestrix-extract (Torvik kit) "), std::string::npos) << version.output;

    const std::map<std::vector<std::string>, std::string> mistakes = {
        {{}, "missing IMAGE"},
        {{"a.png"}, "missing OUT.rec"},
        {{"a.png", "b.rec", "c.rec"}, "unexpected argument 'c.rec'"},
        {{"--bogus", "a.png", "b.rec"}, "unknown option --bogus"},
        {{"a.png", "b.rec", "--png"}, "--png needs a value (OUT.png)"},
    };
    for (const auto& [arguments, says] : mistakes) {
        const kit::testing::ProgramRun run = Extract(arguments);
        EXPECT_EQ(run.exitCode, 2) << says;
        EXPECT_NE(run.errors.find(says), std::string::npos) << run.errors;
    }
}

}  // namespace
}  // namespace kestrix
