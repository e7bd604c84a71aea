// fenrax-extract: runs the extractor on a PGM image the way a host program does, writes
// the encrypted template, and on request the debug dumps, a picture of the block maps and
// a picture of the minutiae; or prints the fields of a template.
//
//   fenrax-extract [--short] [--debug] [--maps PICTURE.png] [--minutiae PICTURE.png] IMAGE.pgm TEMPLATE
//   fenrax-extract --decrypt TEMPLATE
//
// Exit codes: 0 done, 1 a file could not be read or written or the image was refused,
// 2 a usage mistake (fenrax-extract --help).

#include <cerrno>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/cli/command_line.h"
#include "base/image/image_files.h"
#include "base/platform/files.h"
#include "fenrax/fenrax.h"
#include "pipeline/extraction_pipeline.h"
#include "template/template_reader.h"
#include "tools/maps_picture.h"
#include "tools/minutiae_picture.h"

namespace {

// main parses the command line against this description. --maps and --minutiae take a value and
// the other options are flags. Both operands are optional here, so main decides whether one or two
// are needed according to --decrypt.
const kit::cli::Program kProgram{
    .name = "fenrax-extract",
    .summary =
        "Runs the extractor on a PGM image the way a host program does and writes the encrypted\n"
        "template; on request also the debug dumps, a picture of the block maps and a picture of\n"
        "the minutiae. With --decrypt, prints the fields of a template and its minutiae instead.",
    .arguments = {{"IMAGE.pgm", "8-bit grey image (P5 or P2), dark ridges on a light background",
                   kit::cli::Arity::Optional},
                  {"TEMPLATE", "file that receives the encrypted template (with --decrypt: the template to print)",
                   kit::cli::Arity::Optional}},
    .options = {{"--short", {}, "256-byte template (at most 62 minutiae) instead of 400 bytes (92)"},
                {"--debug", {}, "also write the intermediate images into the current folder"},
                {"--maps", "PICTURE.png", "draw the direction and period maps over the image"},
                {"--minutiae", "PICTURE.png", "draw the template's minutiae over the image"},
                {"--decrypt", {}, "print the fields of the encrypted template TEMPLATE and its minutiae"}},
    .usage =
        "[--short] [--debug] [--maps PICTURE.png] [--minutiae PICTURE.png] IMAGE.pgm TEMPLATE | --decrypt TEMPLATE",
    .notes =
        "--debug writes enh.raw, dir.dat, bin.raw, thn.raw and res.raw. --minutiae draws a ring at each\n"
        "minutia's position and a stroke in its direction: red for ridge endings, blue for bifurcations.",
    .exitCodes = {{0, "done"}, {1, "a file could not be read or written, or the image or template was refused"}},
};

// Templates are 256 or 400 bytes; anything up to this size is read so that the template
// reader can say what is wrong with it.
constexpr size_t kLargestTemplateFile = 1u << 20;

// 0 or the errno of the failure.
int WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // An empty vector is taken as a picture that could not be encoded, so a zero-length file is
    // never written. Templates are 256 or 400 bytes, so only pictures reach this branch. The
    // caller turns the returned errno into text with strerror.
    if (bytes.empty()) {
        return ENOMEM;  // the picture could not be encoded
    }
    // WriteWholeFile's result is passed through unchanged: 0 on success, otherwise the errno of
    // the failure.
    return kit::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The maps as FPD_Process builds them, from the same stages on buffers of our own.
std::vector<uint8_t> MapsPicture(const kit::GreyImage& image)
{
    // MapsPicture is only called from main after FPD_initGlobal has accepted this width and
    // height.
    const fenrax::Geometry geometry = *fenrax::MakeGeometry(image.width, image.height);
    std::vector<uint8_t> working = fenrax::PlaceRawImage(geometry, image.pixels.data());
    // This copy keeps the image as placed, before enhancement, which is what DrawMapsPicture
    // expects for its grey background. EnhanceAndMap receives working itself.
    const std::vector<uint8_t> original = working;
    // Both maps hold one byte per block, indexed by geometry.BlockIndex.
    std::vector<uint8_t> directions(geometry.Blocks());
    std::vector<uint8_t> periods(geometry.Blocks());
    fenrax::NoDumps noDumps;
    fenrax::EnhanceAndMap(working, geometry, directions, periods, noDumps);
    return kit::EncodePng(fenrax::tools::DrawMapsPicture(geometry, original, directions, periods));
}

std::string Hex(uint8_t value)
{
    std::ostringstream text;
    // int{value} makes the byte print as a number rather than a character; for example 10 prints
    // as 0x0A.
    text << "0x" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << int{value};
    return text.str();
}

int PrintTemplate(const kit::cli::CommandLine& line, const std::string& path)
{
    // The read is capped at 1 MiB, so an oversized file is reported by DescribeRead instead of
    // being loaded.
    const kit::FileRead read = kit::ReadWholeFile(path, kLargestTemplateFile);
    if (read.status != kit::ReadStatus::Read) {
        return line.Failure("cannot read '" + path + "': " + kit::DescribeRead(read, kLargestTemplateFile));
    }
    const fenrax::TemplateReading reading = fenrax::ReadEncryptedTemplate(kit::AsBytes(read.bytes));
    if (!reading.contents) {
        return line.Failure(path + ": " + reading.error);
    }
    const fenrax::TemplateContents& t = *reading.contents;
    // Only half sizes are stored, so the true width and height are twice the half or one more; for
    // example a half width of 128 means 256 or 257 pixels.
    std::cout << "template     " << t.size << " bytes (" << (t.size == 256 ? "short" : "long") << "), mark "
              << Hex(t.mark) << "\n"
              << "image        " << 2 * t.halfWidth << " x " << 2 * t.halfHeight << " or one more (half sizes "
              << t.halfWidth << ", " << t.halfHeight << ")\n"
              << "minutiae     " << t.minutiae.size() << "\n";
    if (t.minutiae.empty()) {
        return 0;
    }
    std::cout << "   #  kind          x     y  column   row  direction\n";
    // The listed entries run parallel to t.minutiae, so listed[i] gives column, row and degrees
    // for the stored minutia with the same index.
    const std::vector<fenrax::ListedMinutia> listed = fenrax::ToMinutiaList(t);
    for (size_t i = 0; i < t.minutiae.size(); ++i) {
        const fenrax::StoredMinutia& s = t.minutiae[i];
        // The flag adds "+" after a coordinate to match the legend printed below the table.
        const auto beyond = [](bool flag) { return flag ? "+" : " "; };
        std::cout << std::setw(4) << i + 1 << "  " << std::left << std::setw(12)
                  << (s.minutia.type == fenrax::kRidgeEnding ? "ending" : "bifurcation") << std::right << std::setw(5)
                  << s.minutia.rx << beyond(s.xBeyond) << std::setw(5) << s.minutia.ry << beyond(s.yBeyond)
                  << std::setw(7) << listed[i].column << std::setw(6) << listed[i].row << std::setw(6)
                  << s.minutia.direction << " (" << listed[i].degrees << " degrees)\n";
    }
    std::cout << "x, y from the image's centre; + marks a size stored as 255 that is larger; direction in\n"
                 "units of 360/128 degrees from +x towards +y, rows growing downwards\n";
    // flush returns the stream, which tests false once a write has failed, so an output error
    // gives exit code 1 instead of 0.
    return std::cout.flush() ? 0 : line.Failure("cannot write to standard output");
}

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    // Finished is true when the parser has already dealt with the command, for example --help or a
    // usage error, and ExitCode gives its result.
    if (line.Finished()) {
        return line.ExitCode();
    }
    const std::vector<std::string>& files = line.Operands();
    if (line.Has("--decrypt")) {
        // --decrypt only reads a template, so every extraction option is refused with it rather
        // than ignored.
        for (const char* other : {"--short", "--debug", "--maps", "--minutiae"}) {
            if (line.Has(other)) {
                return line.UsageError(std::string("--decrypt cannot be given with ") + other);
            }
        }
        // Exactly one operand is required. files[1] is only read when the list is not empty, which
        // here means it holds at least two entries.
        if (files.size() != 1) {
            return line.UsageError(files.empty() ? "missing TEMPLATE"
                                                 : "unexpected argument '" + files[1] + "' with --decrypt");
        }
        return PrintTemplate(line, files[0]);
    }
    if (files.size() < 2) {
        return line.UsageError(files.empty() ? "missing IMAGE.pgm" : "missing TEMPLATE");
    }
    const bool shortTemplate = line.Has("--short");
    const bool debug = line.Has("--debug");
    const std::string picture = line.ValueOr("--maps", "");
    const std::string minutiaePicture = line.ValueOr("--minutiae", "");
    const std::string& imageFile = files[0];
    const std::string& templateFile = files[1];
    const kit::FileRead read = kit::ReadWholeFile(imageFile, kit::kMaxImageFileSize);
    if (read.status != kit::ReadStatus::Read) {
        return line.Failure("cannot read '" + imageFile + "': " + kit::DescribeRead(read, kit::kMaxImageFileSize));
    }
    const kit::ImageReading reading = kit::DecodePgm(kit::AsBytes(read.bytes));
    if (!reading.image) {
        return line.Failure(imageFile + ": " + reading.error);
    }
    const kit::GreyImage& image = *reading.image;

    // 256 selects the short template and 400 the long one, matching the --short help text.
    const int32_t templateSize = shortTemplate ? 256 : 400;
    // FPD_initGlobal sets up the extractor for this image size and template size and must come
    // before FPD_Process. A size it refuses ends the run before anything is written.
    if (FPD_initGlobal(image.width, image.height, 0, templateSize) != FENRAX_OK) {
        return line.Failure("the extractor cannot work on a " + std::to_string(image.width) + " x " +
                            std::to_string(image.height) + " image");
    }
    std::vector<uint8_t> encrypted(static_cast<size_t>(templateSize));
    // The third argument is 1 under --debug, which makes FPD_Process write the dump files listed
    // in the notes into the current folder.
    const int32_t result = FPD_Process(image.pixels.data(), encrypted.data(), debug ? 1 : 0);
    // The global memory is freed before the result is checked, so the failure return below does
    // not skip it.
    FPD_freeGlobalMem();
    if (result != FENRAX_OK) {
        return line.Failure("extraction failed with result " + std::to_string(result));
    }
    // The template is written before any picture, so a later picture failure still leaves the
    // template on disk while the exit code is 1.
    if (const int error = WriteFile(templateFile, encrypted); error != 0) {
        return line.Failure("cannot write '" + templateFile + "': " + std::strerror(error));
    }
    if (!picture.empty()) {
        // MapsPicture repeats the enhancement stages on its own buffers after the extractor's
        // globals are freed, so it does not depend on FPD_Process.
        if (const int error = WriteFile(picture, MapsPicture(image)); error != 0) {
            return line.Failure("cannot write '" + picture + "': " + std::strerror(error));
        }
    }
    if (!minutiaePicture.empty()) {
        // What the template holds, read back as its users read it.
        const fenrax::TemplateReading written = fenrax::ReadEncryptedTemplate(encrypted);
        // The template file has already been written at this point, even though this path exits
        // with 1.
        if (!written.contents) {
            return line.Failure("the template just written cannot be read back: " + written.error);
        }
        // The marks are drawn over the decoded image's own pixels at its own size, using column
        // and row from the template as read back.
        const std::vector<uint8_t> png = kit::EncodePng(fenrax::tools::DrawMinutiaePicture(
            image.width, image.height, image.pixels, fenrax::ToMinutiaList(*written.contents)));
        if (const int error = WriteFile(minutiaePicture, png); error != 0) {
            return line.Failure("cannot write '" + minutiaePicture + "': " + std::strerror(error));
        }
    }
    return 0;
}
