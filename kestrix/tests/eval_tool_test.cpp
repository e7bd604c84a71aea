// kestrix-eval and kestrix-identify as a user runs them: a small synthetic set, a folder
// of images in the three formats and sizes other than the reader's, a folder of finger
// minutiae records written by kestrix-convert, a search of a gallery the evaluation wrote,
// and the answers to usage mistakes, unreadable files and damaged records.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "base/image/image_files.h"
#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "extract/extractor.h"
#include "fpsynth/fingerprint.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "testing/minutia_lists.h"
#include "testing/synthetic_set.h"

namespace kestrix {
namespace {

using kit::testing::ProgramRun;
using kit::testing::RunProgram;
using kit::testing::ScratchFolder;

ProgramRun Eval(const std::vector<std::string>& arguments)
{
    return RunProgram(KESTRIX_EVAL_PATH, arguments, {}, 120);
}

ProgramRun Convert(const std::vector<std::string>& arguments)
{
    return RunProgram(KESTRIX_CONVERT_PATH, arguments, {}, 60);
}

ProgramRun Identify(const std::vector<std::string>& arguments)
{
    return RunProgram(KESTRIX_IDENTIFY_PATH, arguments, {}, 60);
}

// Whether some line of the text holds every one of the parts.
bool HasLine(const std::string& text, const std::vector<std::string>& parts)
{
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        if (std::all_of(parts.begin(), parts.end(),
                        [&](const std::string& p) { return line.find(p) != std::string::npos; })) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool IsPng(const std::string& bytes)
{
    return bytes.size() > 8 && bytes.compare(1, 3, "PNG") == 0;
}

// An uncompressed little-endian 8-bit grey TIFF of the image.
std::string Tiff(const kit::GreyImage& image)
{
    std::string out = "II*";
    out.push_back('\0');
    const auto put16 = [&](uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    const auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put32(8);
    put16(7);
    const auto entry = [&](uint32_t tag, uint32_t type, uint32_t value) {
        put16(tag);
        put16(type);
        put32(1);
        put32(value);
    };
    entry(256, 4, static_cast<uint32_t>(image.width));
    entry(257, 4, static_cast<uint32_t>(image.height));
    entry(258, 3, 8);
    entry(262, 3, 1);
    entry(273, 4, 8 + 2 + 7 * 12 + 4);
    entry(278, 4, static_cast<uint32_t>(image.height));
    entry(279, 4, static_cast<uint32_t>(image.pixels.size()));
    put32(0);
    out.append(image.pixels.begin(), image.pixels.end());
    return out;
}

TEST(EvalTool, ReportsTheFiguresOfASyntheticSetAndWritesItsPicturesAndGallery)
{
    const ScratchFolder scratch;
    const ProgramRun run = Eval({"--fingers", "3", "--impressions", "2", "--threads", "2", "--out",
                                 scratch.Path("pictures"), "--gallery", scratch.Path("gallery.bin")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(HasLine(run.output, {"set: 3 synthetic fingers x 2 captured impressions, seed 1"})) << run.output;
    EXPECT_TRUE(HasLine(run.output, {"genuine", " 3 pairs"})) << run.output;
    EXPECT_TRUE(HasLine(run.output, {"impostor", " 12 pairs"})) << run.output;
    EXPECT_TRUE(HasLine(run.output, {"EER ", "%"})) << run.output;
    EXPECT_TRUE(HasLine(run.output, {"FMR1000 ", "%"})) << run.output;
    EXPECT_TRUE(HasLine(run.output, {" 4 ", " 2805 ", "%"})) << run.output;
    // The five highest of the 12 impostor pairs, each named by its two images, highest first.
    std::vector<int> listedScores;
    for (size_t at = run.output.find("\nimpostor "); at != std::string::npos;
         at = run.output.find("\nimpostor ", at + 1)) {
        const std::string line = run.output.substr(at + 1, run.output.find('\n', at + 1) - at - 1);
        if (const size_t score = line.find(" score "); score != std::string::npos) {
            EXPECT_NE(line.find(" pixels from their partners"), std::string::npos) << line;
            listedScores.push_back(std::stoi(line.substr(score + 7)));
        }
    }
    EXPECT_EQ(listedScores.size(), 5u) << run.output;
    EXPECT_TRUE(std::is_sorted(listedScores.rbegin(), listedScores.rend())) << run.output;
    EXPECT_TRUE(IsPng(scratch.Read("pictures/det.png")));
    EXPECT_TRUE(IsPng(scratch.Read("pictures/scores.png")));
    const std::string gallery = scratch.Read("gallery.bin");
    ASSERT_EQ(gallery.size(), 6u * 9456u);

    // Each record of the gallery finds itself first, and the other impression of its finger.
    scratch.Write("probe.rec", gallery.substr(2 * 9456, 9456));
    const ProgramRun search = Identify({"--level", "1", scratch.Path("probe.rec"), scratch.Path("gallery.bin")});
    ASSERT_EQ(search.exitCode, 0) << search.errors;
    EXPECT_NE(search.output.find("   1  record      3  score"), std::string::npos) << search.output;
    EXPECT_NE(search.output.find("   2  record      4  score"), std::string::npos) << search.output;
    EXPECT_NE(search.output.find("searches per second"), std::string::npos);

    // A gallery with a torn last record, and one record damaged.
    scratch.Write("torn.bin", gallery.substr(0, gallery.size() - 5));
    const ProgramRun torn = Identify({scratch.Path("probe.rec"), scratch.Path("torn.bin")});
    EXPECT_EQ(torn.exitCode, 1);
    EXPECT_NE(torn.errors.find("torn.bin"), std::string::npos);
    std::string damaged = gallery;
    damaged[9456 * 5 + 2] = '\x70';  // the header's size no longer fits its count
    scratch.Write("damaged.bin", damaged);
    const ProgramRun partly = Identify({scratch.Path("probe.rec"), scratch.Path("damaged.bin")});
    EXPECT_EQ(partly.exitCode, 0);
    EXPECT_NE(partly.errors.find("record 6 is damaged"), std::string::npos) << partly.errors;
}

TEST(EvalTool, ReadsAFolderOfPgmPngAndTiffImagesOfAnySize)
{
    const ScratchFolder scratch;
    // Two fingers, two impressions each: 352 x 288 PNG and PGM, a 320 x 300 TIFF, and one
    // image cut to 300 x 260.
    for (int finger = 1; finger <= 2; ++finger) {
        const auto master = testing::SyntheticMaster(3, finger);
        for (int impression = 1; impression <= 2; ++impression) {
            kit::GreyImage image(352, 288);
            image.pixels = testing::SyntheticImage(master, 3, finger, impression, testing::ImpressionKind::Captured);
            const std::string name = "f" + std::to_string(finger) + "_" + std::to_string(impression);
            if (finger == 1 && impression == 1) {
                ASSERT_EQ(kit::SaveImage(scratch.Path(name + ".png"), image), 0);
            } else if (finger == 1) {
                ASSERT_EQ(kit::SaveImage(scratch.Path(name + ".pgm"), image), 0);
            } else {
                kit::GreyImage other(impression == 1 ? 320 : 300, impression == 1 ? 300 : 260, 255);
                for (int y = 0; y < other.height; ++y) {
                    for (int x = 0; x < other.width; ++x) {
                        const int sy = std::min(287, y + (288 - other.height) / 2);
                        const int sx = x + (352 - other.width) / 2;
                        if (sy >= 0) {
                            other.pixels[static_cast<size_t>(y * other.width + x)] =
                                image.pixels[static_cast<size_t>(sy * 352 + sx)];
                        }
                    }
                }
                scratch.Write(name + ".tif", Tiff(other));
            }
        }
    }
    scratch.Write("notes.txt", "not an image");
    scratch.Write("unnamed.png", "");
    const ProgramRun run = Eval({"--out", scratch.Path("out"), "--", scratch.Folder()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find("set: 4 images of"), std::string::npos) << run.output;
    EXPECT_TRUE(HasLine(run.output, {"genuine", " 2 pairs"})) << run.output;
    EXPECT_TRUE(HasLine(run.output, {"impostor", " 4 pairs"})) << run.output;
    EXPECT_NE(run.errors.find("skipped unnamed.png"), std::string::npos) << run.errors;
    EXPECT_TRUE(IsPng(scratch.Read("out/det.png")));

    // A broken image is named.
    scratch.Write("f3_1.tif", "II*\0garbage");
    const ProgramRun broken = Eval({"--out", scratch.Path("out"), scratch.Folder()});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.errors.find("f3_1.tif"), std::string::npos) << broken.errors;
}

// Three fingers of two impressions each, extracted and written as ISO records (the first
// finger) and ANSI records (the others) by kestrix-convert: the evaluation reads them
// without extraction, each as the feature record kestrix-convert from-iso makes of it.
TEST(EvalTool, MeasuresAFolderOfRecordsWrittenByKestrixConvert)
{
    const ScratchFolder scratch;
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);
    std::vector<std::string> records;
    for (int finger = 1; finger <= 3; ++finger) {
        const auto master = testing::SyntheticMaster(5, finger);
        for (int impression = 1; impression <= 2; ++impression) {
            const std::vector<uint8_t> image =
                testing::SyntheticImage(master, 5, finger, impression, testing::ImpressionKind::Captured);
            std::array<uint8_t, kFeatureRecordSize> features{};
            ASSERT_EQ(ExtractFeatures(std::span<const uint8_t, kImageSize>(image.data(), kImageSize), tables, features),
                      1);
            const std::string name = "f" + std::to_string(finger) + "_" + std::to_string(impression);
            scratch.Write(name + ".rec", std::string(features.begin(), features.end()));
            const bool iso = finger == 1;
            const std::string record = "records/" + name + (iso ? ".iso" : ".ansi");
            std::filesystem::create_directories(scratch.Path("records"));
            const ProgramRun written =
                Convert({iso ? "to-iso" : "to-ansi", scratch.Path(name + ".rec"), scratch.Path(record)});
            ASSERT_EQ(written.exitCode, 0) << written.errors;
            records.push_back(record);
        }
    }
    scratch.Write("records/notes.txt", "not a record");
    const std::string folder = scratch.Path("records");
    const ProgramRun run = Eval({"--out", scratch.Path("out"), "--gallery", scratch.Path("gallery.bin"), "--", folder});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(HasLine(run.output, {"set: 6 records of"})) << run.output;
    EXPECT_TRUE(HasLine(run.output, {"records with fewer than 9 minutiae", "0 of 6 records"})) << run.output;
    EXPECT_FALSE(HasLine(run.output, {"failures to extract"})) << run.output;
    EXPECT_TRUE(HasLine(run.output, {"genuine", " 3 pairs"})) << run.output;
    EXPECT_TRUE(HasLine(run.output, {"impostor", " 12 pairs"})) << run.output;
    EXPECT_TRUE(IsPng(scratch.Read("out/det.png")));
    // The gallery holds, in name order, what kestrix-convert from-iso/from-ansi makes of
    // each record: the evaluation compared the records' own minutiae.
    const std::string gallery = scratch.Read("gallery.bin");
    ASSERT_EQ(gallery.size(), records.size() * kFeatureRecordSize);
    for (size_t k = 0; k < records.size(); ++k) {
        const bool iso = records[k].ends_with(".iso");
        const ProgramRun back =
            Convert({iso ? "from-iso" : "from-ansi", scratch.Path(records[k]), scratch.Path("back")});
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        EXPECT_EQ(gallery.substr(k * kFeatureRecordSize, kFeatureRecordSize), scratch.Read("back")) << records[k];
    }

    // A record of five minutiae gives no template; its pairs score 0 and the run goes on.
    scratch.Write("few.404", [] {
        const auto list = testing::ListOf({{40, 40, 10}, {60, 90, 20}, {100, 120, 30}, {150, 60, 40}, {200, 200, 50}});
        return std::string(list.begin(), list.end());
    }());
    ASSERT_EQ(Convert({"to-iso", scratch.Path("few.404"), scratch.Path("records/f4_1.iso")}).exitCode, 0);
    const ProgramRun few = Eval({"--out", scratch.Path("out"), folder});
    ASSERT_EQ(few.exitCode, 0) << few.errors;
    EXPECT_TRUE(HasLine(few.output, {"records with fewer than 9 minutiae", "1 of 7 records", "f4_1.iso"}))
        << few.output;
    EXPECT_TRUE(HasLine(few.output, {"impostor", " 18 pairs", "min     0"})) << few.output;

    // A damaged record ends the run, naming the file and what is wrong with it; so does a
    // view the records do not have.
    std::string torn = scratch.Read(records[2]);
    torn.pop_back();
    scratch.Write("records/f5_1.ansi", torn);
    const ProgramRun damaged = Eval({"--out", scratch.Path("out"), folder});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.errors.find("f5_1.ansi: not a sound finger minutiae record"), std::string::npos)
        << damaged.errors;
    std::filesystem::remove(scratch.Path("records/f5_1.ansi"));
    const ProgramRun noView = Eval({"--view", "2", "--out", scratch.Path("out"), folder});
    EXPECT_EQ(noView.exitCode, 1);
    EXPECT_NE(noView.errors.find("f1_1.iso: the record has 1 finger view, not a view 2"), std::string::npos)
        << noView.errors;
}

TEST(EvalTool, UsageMistakesAndSetsWithoutPairs)
{
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* says;
    };
    const ScratchFolder scratch;
    scratch.Write("a_1.pgm", "P5\n2 2\n255\n\x01\x02\x03\x04");
    const std::vector<Case> cases = {
        {{"--help"}, 0, "usage: kestrix-eval"},
        {{"--fingers", "0"}, 2, "--fingers: '0' is not a whole number from 1 to 100000"},
        {{"--kind", "9053"}, 2, "--kind: '9053' is not one of 9052, 404, 404vs9052"},
        {{"--view", "0"}, 2, "--view: '0' is not a whole number from 1 to 255"},
        {{"--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"a", "b"}, 2, "unexpected argument 'b'"},
        {{"--out", scratch.Path("out"), scratch.Folder()}, 1, "no genuine pair"},
        {{"--fingers", "1", "--impressions", "2", "--out", scratch.Path("out")}, 1, "no impostor pair"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Eval(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
        EXPECT_NE((c.exitCode == 0 ? run.output : run.errors).find(c.says), std::string::npos)
            << c.arguments[0] << ": " << run.output << run.errors;
    }
    const std::vector<Case> searches = {
        {{"--help"}, 0, "usage: kestrix-identify"},
        {{"--level", "8", "a", "b"}, 2, "--level: '8' is not a whole number from 1 to 7"},
        {{"probe"}, 2, "missing GALLERY"},
        {{scratch.Path("missing.rec"), scratch.Path("missing.bin")}, 1, "missing.rec"},
        {{scratch.Path("a_1.pgm"), scratch.Path("a_1.pgm")}, 1, "fewer than 5 minutiae"},
    };
    for (const Case& c : searches) {
        const ProgramRun run = Identify(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
        EXPECT_NE((c.exitCode == 0 ? run.output : run.errors).find(c.says), std::string::npos)
            << c.arguments[0] << ": " << run.output << run.errors;
    }
}

}  // namespace
}  // namespace kestrix
