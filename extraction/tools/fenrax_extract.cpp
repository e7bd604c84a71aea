// fenrax-extract: runs the extractor on a PGM image the way a host program does, writes
// the encrypted template, and on request the debug dumps and a picture of the block maps.
//
//   fenrax-extract [--short] [--debug] [--maps PICTURE.png] IMAGE.pgm TEMPLATE
//
// Exit codes: 0 done, 1 a file could not be read or written or the image was refused,
// 2 a usage mistake (fenrax-extract --help).

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/cli/command_line.h"
#include "base/image/image_files.h"
#include "base/platform/files.h"
#include "fenrax/fenrax.h"
#include "interface/extraction_pipeline.h"
#include "tools/maps_picture.h"

namespace {

const kit::cli::Program kProgram{
    .name = "fenrax-extract",
    .summary =
        "Runs the extractor on a PGM image the way a host program does and writes the encrypted\n"
        "template; on request also the debug dumps and a picture of the block maps.",
    .arguments = {{"IMAGE.pgm", "8-bit grey image (P5 or P2), dark ridges on a light background"},
                  {"TEMPLATE", "file that receives the encrypted template"}},
    .options = {{"--short", {}, "256-byte template (at most 62 minutiae) instead of 400 bytes (92)"},
                {"--debug", {}, "also write the intermediate images (enh.raw, dir.dat, ...) into the current folder"},
                {"--maps", "PICTURE.png", "draw the direction and period maps over the image"}},
    .exitCodes = {{0, "done"}, {1, "a file could not be read or written, or the image was refused"}},
};

// 0 or the errno of the failure.
int WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) {
        return ENOMEM;  // the picture could not be encoded
    }
    return kit::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The maps as FPD_Process builds them, from the same stages on buffers of our own.
std::vector<uint8_t> MapsPicture(const kit::GreyImage& image)
{
    const fenrax::Geometry geometry = *fenrax::MakeGeometry(image.width, image.height);
    std::vector<uint8_t> working = fenrax::PlaceRawImage(geometry, image.pixels.data());
    const std::vector<uint8_t> original = working;
    std::vector<uint8_t> directions(geometry.Blocks());
    std::vector<uint8_t> periods(geometry.Blocks());
    fenrax::NoDumps noDumps;
    fenrax::EnhanceAndMap(working, geometry, directions, periods, noDumps);
    return kit::EncodePng(fenrax::tools::DrawMapsPicture(geometry, original, directions, periods));
}

}  // namespace

int main(int argc, char** argv)
{
    const kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    const bool shortTemplate = line.Has("--short");
    const bool debug = line.Has("--debug");
    const std::string picture = line.ValueOr("--maps", "");
    const std::string& imageFile = line.Operands()[0];
    const std::string& templateFile = line.Operands()[1];
    const kit::FileRead read = kit::ReadWholeFile(imageFile, kit::kMaxImageFileSize);
    if (read.status != kit::ReadStatus::Read) {
        return line.Failure("cannot read '" + imageFile + "': " + kit::DescribeRead(read, kit::kMaxImageFileSize));
    }
    const kit::ImageReading reading = kit::DecodePgm(kit::AsBytes(read.bytes));
    if (!reading.image) {
        return line.Failure(imageFile + ": " + reading.error);
    }
    const kit::GreyImage& image = *reading.image;

    const int32_t templateSize = shortTemplate ? 256 : 400;
    if (FPD_initGlobal(image.width, image.height, 0, templateSize) != FENRAX_OK) {
        return line.Failure("the extractor cannot work on a " + std::to_string(image.width) + " x " +
                            std::to_string(image.height) + " image");
    }
    std::vector<uint8_t> encrypted(static_cast<size_t>(templateSize));
    const int32_t result = FPD_Process(image.pixels.data(), encrypted.data(), debug ? 1 : 0);
    FPD_freeGlobalMem();
    if (result != FENRAX_OK) {
        return line.Failure("extraction failed with result " + std::to_string(result));
    }
    if (const int error = WriteFile(templateFile, encrypted); error != 0) {
        return line.Failure("cannot write '" + templateFile + "': " + std::strerror(error));
    }
    if (!picture.empty()) {
        if (const int error = WriteFile(picture, MapsPicture(image)); error != 0) {
            return line.Failure("cannot write '" + picture + "': " + std::strerror(error));
        }
    }
    return 0;
}
