// kestrix-extract: the feature record of a fingerprint image, as the reader library's
// ExtractFt makes it, with pictures of the minutiae and of the stages on request.
//
//     kestrix-extract [--png OUT.png] [--stages DIR] [--] IMAGE OUT.rec
//
// Exit codes: 0 record written; 1 the image cannot be read or is not a 352 x 288 grey
// image, fewer than 5 minutiae were found (the record is written, all zero), or an output
// cannot be written; 2 a usage mistake (kestrix-extract --help).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/cli/command_line.h"
#include "base/image/image_files.h"
#include "base/platform/files.h"
#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "core/template_words.h"
#include "extract/extractor.h"
#include "tools/extraction_pictures.h"

namespace {

const kit::cli::Program kProgram{
    .name = "kestrix-extract",
    .summary =
        "Extracts the minutiae of a fingerprint image the way the reader library's ExtractFt\n"
        "does and writes the 9456-byte feature record (a 9052-byte template followed by a\n"
        "404-byte one). The minutiae are listed on standard output: image row, column,\n"
        "direction in degrees (counter-clockwise from the direction of growing columns) and kind.",
    .arguments = {{"IMAGE", "a PGM (P5 or P2) or PNG file of 352 x 288 grey pixels, as the reader captures them"},
                  {"OUT.rec", "the file that receives the feature record"}},
    .options = {{"--png", "OUT.png", "also draw the minutiae over the image"},
                {"--stages", "DIR", "also write the intermediate planes as PNG pictures into DIR (made when missing)"}},
    .notes =
        "The minutiae picture shows ridge endings as red circles and bifurcations as blue squares,\n"
        "each with a stroke pointing in its direction. The planes are the stretched image, the\n"
        "foreground, the local contrast, the orientation, the periods, the filtered and binarised\n"
        "images, the ridges, and the ridge and valley skeletons.",
    .exitCodes = {{0, "the record was written"},
                  {1,
                   "the image cannot be read or is not 352 x 288 grey, fewer than 5 minutiae were found\n"
                   "     (the record is written, 9456 zero bytes), or an output cannot be written"}},
};

// Larger files are refused before they are read: no picture of 352 x 288 is that big.
constexpr size_t kLargestImageFile = 16u << 20;

int WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return kit::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    const std::string pngPath = line.ValueOr("--png", "");
    const std::string stagesFolder = line.ValueOr("--stages", "");
    const std::string& imagePath = line.Operands()[0];
    const std::string& recordPath = line.Operands()[1];

    const kit::FileRead read = kit::ReadWholeFile(imagePath, kLargestImageFile);
    if (read.status != kit::ReadStatus::Read) {
        return line.Failure("cannot read '" + imagePath + "': " + kit::DescribeRead(read, kLargestImageFile));
    }
    const kit::ImageReading decoded = kit::DecodeImage(kit::AsBytes(read.bytes));
    if (!decoded.image) {
        return line.Failure(imagePath + ": not a grey PGM or PNG image: " + decoded.error);
    }
    const kit::GreyImage& image = *decoded.image;
    if (image.width != kestrix::kImageWidth || image.height != kestrix::kImageHeight) {
        return line.Failure(imagePath + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                            " pixels; the reader's images are 352 x 288");
    }

    kestrix::AlgorithmTables tables;
    kestrix::BuildAlgorithmTables(tables);
    kestrix::tools::StagePictures stages;
    std::vector<uint8_t> record(kestrix::kFeatureRecordSize);
    const int result = kestrix::ExtractFeatures(
        std::span<const uint8_t, kestrix::kImageSize>(image.pixels.data(), kestrix::kImageSize), tables,
        std::span<uint8_t, kestrix::kFeatureRecordSize>(record.data(), record.size()), &stages);
    if (const int error = WriteFile(recordPath, record); error != 0) {
        return line.Failure("cannot write '" + recordPath + "': " + std::strerror(error));
    }

    std::vector<kestrix::Minutia> minutiae;
    const auto list = std::span<const uint8_t>(record).subspan(kestrix::kTemplate9052Size);
    for (uint32_t k = 1; k <= kestrix::Word(list, 0); ++k) {
        minutiae.push_back(kestrix::UnpackListEntry(kestrix::Word(list, k)));
    }
    const int found = stages.RidgeEndings() + stages.Bifurcations();
    std::printf("%s: %d minutiae (%d ridge endings, %d bifurcations)", imagePath.c_str(), found, stages.RidgeEndings(),
                stages.Bifurcations());
    if (result == 1 && static_cast<int>(minutiae.size()) > found) {
        std::printf(", %zu more as shifted copies to make up the nine a template needs",
                    minutiae.size() - static_cast<size_t>(found));
    }
    std::printf("\n");
    for (size_t k = 0; k < minutiae.size(); ++k) {
        const int index = static_cast<int>(k);
        std::printf("%3d %3d %3d %s\n", minutiae[k].row, minutiae[k].column, minutiae[k].direction,
                    index >= found                  ? "copy"
                    : index < stages.RidgeEndings() ? "ending"
                                                    : "bifurcation");
    }

    if (!pngPath.empty()) {
        const kit::RgbImage picture = kestrix::tools::DrawMinutiae(image, minutiae, stages.RidgeEndings());
        if (const int error = kit::SaveImage(pngPath, picture); error != 0) {
            return line.Failure("cannot write '" + pngPath + "': " + std::strerror(error));
        }
    }
    if (!stagesFolder.empty()) {
        std::string failedFolder;
        if (const int error = kit::CreateFolders(stagesFolder, std::nullopt, &failedFolder); error != 0) {
            return line.Failure("cannot create the folder '" + failedFolder + "': " + std::strerror(error));
        }
        for (const auto& [name, picture] : stages.Pictures()) {
            const std::string path = (std::filesystem::path(stagesFolder) / (name + ".png")).string();
            if (const int error = kit::SaveImage(path, picture); error != 0) {
                return line.Failure("cannot write '" + path + "': " + std::strerror(error));
            }
        }
    }
    if (result == 0) {
        return line.Failure(imagePath + ": fewer than 5 minutiae found; " + recordPath + " holds 9456 zero bytes");
    }
    std::printf("feature record written to %s\n", recordPath.c_str());
    return 0;
}
