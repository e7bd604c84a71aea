// fenrax-extract end to end: a PGM image in, the template, the debug dumps and the
// picture of the maps out, and the mistakes it reports.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/image/image_files.h"
#include "fpsynth/fpsynth.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "support/test_images.h"
#include "template/template_reader.h"

namespace {

using kit::testing::ProgramRun;
using kit::testing::ScratchFolder;

// Runs the binary at FENRAX_EXTRACT_PATH with these arguments; the tests read its exit code, its
// output and its error text from the result.
ProgramRun Extract(const std::vector<std::string>& arguments)
{
    return kit::testing::RunProgram(FENRAX_EXTRACT_PATH, arguments, {});
}

// Encodes the pixels as a PGM file and returns the file's bytes as a string, ready for
// ScratchFolder::Write.
std::string Pgm(int width, int height, const std::vector<uint8_t>& pixels)
{
    kit::GreyImage image(width, height);
    image.pixels = pixels;
    const std::vector<uint8_t> bytes = kit::EncodePgm(image);
    return std::string(bytes.begin(), bytes.end());
}

TEST(FenraxExtract, WritesTheTemplateOfTheImage)
{
    ScratchFolder dir;
    const std::string image = dir.Write("print.pgm", Pgm(300, 300, fenrax::testing::StripeImage(300, 300, 9, 40)));
    const ProgramRun run = Extract({image, dir.Path("print.tpl")});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string encrypted = dir.Read("print.tpl");
    // With no --short option the tool writes the long 400-byte template.
    ASSERT_EQ(encrypted.size(), 400u);
    const std::vector<uint8_t> plain =
        fenrax::DecryptTemplate(std::span(reinterpret_cast<const uint8_t*>(encrypted.data()), encrypted.size()));
    // Bytes 14 and 16 are the low bytes of the half sizes, 300 / 2 = 150, which fits in one byte;
    // 0x5C is the long format's mark.
    EXPECT_EQ(plain[14], 150);
    EXPECT_EQ(plain[16], 150);
    EXPECT_EQ(plain[19], 0x5C);

    // --short switches to the 256-byte format.
    EXPECT_EQ(Extract({"--short", image, dir.Path("short.tpl")}).exitCode, 0);
    EXPECT_EQ(dir.Read("short.tpl").size(), 256u);
}

TEST(FenraxExtract, WritesTheDebugDumpsIntoTheCurrentFolder)
{
    ScratchFolder dir;
    const std::string image = dir.Write("in/print.pgm", Pgm(256, 256, fenrax::testing::StripeImage(256, 256, 8, 0)));
    // The scratch folder becomes the current folder, so the dumps from --debug and the relative
    // output path print.tpl land there.
    const fenrax::testing::CurrentFolder here(dir.Folder());
    const ProgramRun run = Extract({"--debug", image, "print.tpl"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    for (const char* name : {"enh.raw", "bin.raw", "thn.raw", "res.raw"}) {
        // A 256 x 256 image gets margins of 8, so each image dump is the 272 x 272 working image
        // at one byte a pixel, and dir.dat has one byte for each of the 34 x 34 blocks.
        EXPECT_EQ(dir.Read(name).size(), 272u * 272u) << name;
    }
    EXPECT_EQ(dir.Read("dir.dat").size(), 34u * 34u);
    EXPECT_EQ(dir.Read("print.tpl").size(), 400u);
}

TEST(FenraxExtract, DrawsTheMapsBesideEachOther)
{
    ScratchFolder dir;
    const std::string image = dir.Write("print.pgm", Pgm(256, 256, fenrax::testing::StripeImage(256, 256, 8, 90)));
    // --maps takes the picture's path as its value, ahead of the image and template paths.
    const ProgramRun run = Extract({"--maps", dir.Path("maps.png"), image, dir.Path("print.tpl")});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const kit::RgbImageReading reading = kit::DecodeRgbPng(kit::AsBytes(dir.Read("maps.png")));
    ASSERT_TRUE(reading.image.has_value()) << reading.error;
    const kit::RgbImage& picture = *reading.image;
    // Two panels of the 272 x 272 working image, three times enlarged, 6 pixels apart.
    EXPECT_EQ(picture.width, 2 * 816 + 6);
    EXPECT_EQ(picture.height, 816);
    // The centre of the direction panel's middle block lies on its vertical segment: red.
    const size_t centre = (static_cast<size_t>(3 * (17 * 8 + 4)) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(3 * (17 * 8 + 4))) *
                          3;
    // The index is working pixel (140, 140), the centre of block 17 (17 x 8 + 4), enlarged three
    // times to (420, 420) at three bytes a pixel; the guard keeps the reads below inside the
    // buffer.
    ASSERT_LT(centre + 2, picture.rgb.size());
    // Red here means a high first channel with a low second one.
    EXPECT_GT(picture.rgb[centre], 200);
    EXPECT_LT(picture.rgb[centre + 1], 60);
}

// A synthetic print of 300 x 300 as PGM, and its ground truth.
fpsynth::Impression Print()
{
    fpsynth::MasterOptions m;
    m.seed = 8;
    m.patternClass = fpsynth::PatternClass::LeftLoop;
    return fpsynth::RenderImpression(fpsynth::MasterFingerprint::Generate(m),
                                     fpsynth::CleanImpressionOptions(300, 300, 2));
}

TEST(FenraxExtract, DrawsTheMinutiaeOverTheImage)
{
    ScratchFolder dir;
    const fpsynth::Impression print = Print();
    const std::string image = dir.Write("print.pgm", Pgm(300, 300, print.image.pixels));
    const ProgramRun run = Extract({"--minutiae", dir.Path("minutiae.png"), image, dir.Path("print.tpl")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const kit::RgbImageReading picture = kit::DecodeRgbPng(kit::AsBytes(dir.Read("minutiae.png")));
    ASSERT_TRUE(picture.image.has_value()) << picture.error;
    // Three times enlarged; a ring around each minutia the template holds, red for endings
    // and blue for bifurcations, and nothing coloured elsewhere.
    ASSERT_EQ(picture.image->width, 900);
    ASSERT_EQ(picture.image->height, 900);
    // The rings are checked against the minutiae read back from the template written by the same
    // run, so the test does not depend on which minutiae the extractor finds.
    const std::string encrypted = dir.Read("print.tpl");
    const fenrax::TemplateReading reading =
        fenrax::ReadEncryptedTemplate(std::span(reinterpret_cast<const uint8_t*>(encrypted.data()), encrypted.size()));
    ASSERT_TRUE(reading.contents) << reading.error;
    const std::vector<fenrax::ListedMinutia> list = fenrax::ToMinutiaList(*reading.contents);
    ASSERT_GT(list.size(), 10u);
    const std::vector<uint8_t>& rgb = picture.image->rgb;
    // Outside the picture: grey, which no mark is.
    const auto pixel = [&](int x, int y) {
        // Points outside the 900 x 900 picture read as mid grey, which matches neither ring
        // colour, so a ring cut off by the edge counts as missing there.
        if (x < 0 || y < 0 || x >= 900 || y >= 900) {
            return std::array<uint8_t, 3>{128, 128, 128};
        }
        const size_t at = (static_cast<size_t>(y) * 900 + static_cast<size_t>(x)) * 3;
        return std::array<uint8_t, 3>{rgb[at], rgb[at + 1], rgb[at + 2]};
    };
    // The mark's colour within a pixel of a point on the ring (3.5 image pixels out),
    // at three of the four compass points at least (a neighbour's mark may cover one).
    const auto hasColour = [&](double x, double y, std::array<uint8_t, 3> colour) {
        // Searches the 3 x 3 neighbourhood of the truncated point, which allows a pixel of
        // rounding in where the ring is drawn.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const fenrax::ListedMinutia& m : list) {
        const std::array<uint8_t, 3> colour =
            m.ending ? std::array<uint8_t, 3>{230, 30, 30} : std::array<uint8_t, 3>{20, 90, 240};
        // An image pixel covers 3 x 3 picture pixels, so its centre lies at (column + 0.5) x 3;
        // column 100 gives 301.5.
        const double cx = (m.column + 0.5) * 3;
        const double cy = (m.row + 0.5) * 3;
        int found = 0;
        for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            // Each compass point lies 10.5 picture pixels from the centre, which is 3.5 image
            // pixels.
            found += hasColour(cx + dx * 10.5, cy + dy * 10.5, colour);
        }
        EXPECT_GE(found, 3) << (m.ending ? "ending" : "bifurcation") << " at " << m.column << ", " << m.row;
    }
    int coloured = 0;
    for (int y = 0; y < 900; ++y) {
        for (int x = 0; x < 900; ++x) {
            const std::array<uint8_t, 3> p = pixel(x, y);
            // A pixel counts as coloured when its channels differ; grey image pixels have three
            // equal channels.
            coloured += p[0] != p[1] || p[1] != p[2];
        }
    }
    // Allows at most 400 coloured picture pixels for each minutia, so colour drawn away from the
    // template's minutiae pushes the count over.
    EXPECT_LT(coloured, static_cast<int>(list.size()) * 400);
}

TEST(FenraxExtract, PrintsTheFieldsOfATemplate)
{
    ScratchFolder dir;
    const std::string image = dir.Write("print.pgm", Pgm(300, 300, Print().image.pixels));
    // --decrypt reads a template and not an image, so a short template is made first.
    ASSERT_EQ(Extract({"--short", image, dir.Path("print.tpl")}).exitCode, 0);
    const ProgramRun run = Extract({"--decrypt", dir.Path("print.tpl")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The printed size is the raw image, twice the stored half sizes.
    EXPECT_NE(run.output.find("256 bytes (short), mark 0x3E"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("300 x 300"), std::string::npos) << run.output;
    const std::string encrypted = dir.Read("print.tpl");
    const fenrax::TemplateReading reading =
        fenrax::ReadEncryptedTemplate(std::span(reinterpret_cast<const uint8_t*>(encrypted.data()), encrypted.size()));
    ASSERT_TRUE(reading.contents);
    // The count printed must equal the number of records the reader accepts.
    EXPECT_NE(run.output.find("minutiae     " + std::to_string(reading.contents->minutiae.size())), std::string::npos);
    // One line per minutia: number, kind, x, y, column, row, direction.
    const fenrax::StoredMinutia& first = reading.contents->minutiae[0];
    std::ostringstream line;
    // The first minutia's line starts with its number 1 and its kind, padded to 12 characters.
    line << "   1  " << (first.minutia.type == fenrax::kRidgeEnding ? "ending      " : "bifurcation ");
    EXPECT_NE(run.output.find(line.str()), std::string::npos) << run.output;

    // 400 bytes of 'x' have the long size, yet the tool refuses them on the mark with exit code 1
    // and puts the file name before the reader's reason.
    const std::string bad = dir.Write("bad.tpl", std::string(400, 'x'));
    const ProgramRun refused = Extract({"--decrypt", bad});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("bad.tpl: byte 19 is"), std::string::npos) << refused.errors;
    const ProgramRun missing = Extract({"--decrypt", dir.Path("missing.tpl")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.errors.find("cannot read"), std::string::npos) << missing.errors;
}

TEST(FenraxExtract, ReportsWhatItCannotDo)
{
    ScratchFolder dir;
    // Exit code 1 marks a file that cannot be read, decoded or written; exit code 2 is kept for
    // bad arguments.
    const ProgramRun missing = Extract({dir.Path("missing.pgm"), dir.Path("out.tpl")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.errors.find("cannot read"), std::string::npos) << missing.errors;

    // A maxval of 65535 declares a 16-bit PGM, which the tool refuses without creating the output
    // file.
    const std::string bad = dir.Write("bad.pgm", "P5 4 4 65535\n");
    const ProgramRun refused = Extract({bad, dir.Path("out.tpl")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("16-bit"), std::string::npos) << refused.errors;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.tpl")));

    const std::string good = dir.Write("good.pgm", Pgm(64, 64, std::vector<uint8_t>(64 * 64, 100)));
    // The output folder does not exist, so the template cannot be written.
    const ProgramRun unwritable = Extract({good, dir.Path("no/such/folder/out.tpl")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.errors.find("cannot write"), std::string::npos) << unwritable.errors;

    for (const std::vector<std::string>& usage :
         std::vector<std::vector<std::string>>{{},
                                               {good},
                                               {good, "a", "b"},
                                               {"--maps"},
                                               {good, "out.tpl", "--maps"},
                                               {"--unknown", good, "out.tpl"},
                                               {"--minutiae"},
                                               {"--decrypt"},
                                               {"--decrypt", "a.tpl", "b.tpl"},
                                               {"--decrypt", "--short", "a.tpl"},
                                               {"--decrypt", "--minutiae", "x.png", "a.tpl"}}) {
        // Each argument list is malformed: a wrong count of paths, an option without its value, an
        // unknown option, or --decrypt combined with an extraction option; each gives exit code 2
        // and a usage line.
        const ProgramRun run = Extract(usage);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(usage);
        EXPECT_NE(run.errors.find("usage:"), std::string::npos);
    }
}

}  // namespace
