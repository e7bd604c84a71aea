// kestrix-extract: the feature record of a fingerprint image, as the reader library's
// ExtractFt makes it, with pictures of the minutiae and of the stages on request.
//
//     kestrix-extract [--png OUT.png] [--stages DIR] [--] IMAGE OUT.rec
//
// Exit codes: 0 record written; 1 the image cannot be read or is not a 352 x 288 grey
// image, fewer than 5 minutiae were found (the record is written, all zero), or an output
// cannot be written; 2 a usage mistake.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "core/template_words.h"
#include "extract/extractor.h"
#include "fpsynth/image_files.h"
#include "kestrix/kestrix.h"
#include "tools/command_line.h"
#include "tools/extraction_pictures.h"

namespace {

constexpr const char* kProgram = "kestrix-extract";
// Larger files are refused before they are read: no picture of 352 x 288 is that big.
constexpr std::uintmax_t kLargestImageFile = 16u << 20;

void PrintHelp()
{
    std::printf(
        "Usage: kestrix-extract [OPTIONS] [--] IMAGE OUT.rec\n"
        "\n"
        "Extracts the minutiae of a fingerprint image the way the reader library's ExtractFt\n"
        "does and writes the 9456-byte feature record (a 9052-byte template followed by a\n"
        "404-byte one). IMAGE is a PGM (P5) or PNG file of 352 x 288 grey pixels, as the\n"
        "reader captures them. The minutiae are listed on standard output: image row,\n"
        "column, direction in degrees (counter-clockwise from the direction of growing\n"
        "columns) and kind.\n"
        "\n"
        "Options:\n"
        "  --png OUT.png   also draw the minutiae over the image: ridge endings as red\n"
        "                  circles, bifurcations as blue squares, each with a stroke\n"
        "                  pointing in its direction\n"
        "  --stages DIR    also write the intermediate planes as PNG pictures into DIR\n"
        "                  (created when missing): stretched image, foreground, local\n"
        "                  contrast, orientation, periods, filtered, binarised, ridges,\n"
        "                  ridge and valley skeletons\n"
        "  --help          show this help and exit\n"
        "  --version       show the version and exit\n"
        "  --              end of options: what follows are file names\n"
        "\n"
        "Exit codes:\n"
        "  0  the record was written\n"
        "  1  the image cannot be read or is not 352 x 288 grey; fewer than 5 minutiae were\n"
        "     found (the record is written, 9456 zero bytes); an output cannot be written\n"
        "  2  a usage mistake\n");
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::string& error)
{
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot read " + path + ": " + code.message();
        return std::nullopt;
    }
    if (size > kLargestImageFile) {
        error = path + ": " + std::to_string(size) + " bytes is far too large for a 352 x 288 image";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string pngPath;
    std::string stagesFolder;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            PrintHelp();
            return 0;
        } else if (argument == "--version") {
            return kestrix::tools::PrintVersion(kProgram);
        } else if (argument == "--png" || argument == "--stages") {
            if (i + 1 >= argc) {
                return kestrix::tools::UsageError(kProgram, argument + " needs a file name");
            }
            (argument == "--png" ? pngPath : stagesFolder) = argv[++i];
        } else {
            return kestrix::tools::UsageError(kProgram, "unknown option '" + argument + "'");
        }
    }
    if (files.size() < 2) {
        return kestrix::tools::UsageError(kProgram,
                                          files.empty() ? "IMAGE and OUT.rec are missing" : "OUT.rec is missing");
    }
    if (files.size() > 2) {
        return kestrix::tools::UsageError(kProgram, "one image at a time: '" + files[2] + "' is one argument too many");
    }
    const std::string& imagePath = files[0];
    const std::string& recordPath = files[1];

    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = ReadFile(imagePath, error);
    if (!bytes) {
        return kestrix::tools::Failure(kProgram, error);
    }
    const fpsynth::DecodedImage decoded = fpsynth::DecodeImage(*bytes);
    if (!decoded.image) {
        return kestrix::tools::Failure(kProgram, imagePath + ": not a grey PGM or PNG image: " + decoded.error);
    }
    const fpsynth::GreyImage& image = *decoded.image;
    if (image.width != kestrix::kImageWidth || image.height != kestrix::kImageHeight) {
        return kestrix::tools::Failure(kProgram, imagePath + ": " + std::to_string(image.width) + " x " +
                                                     std::to_string(image.height) +
                                                     " pixels; the reader's images are 352 x 288");
    }

    kestrix::AlgorithmTables tables;
    kestrix::BuildAlgorithmTables(tables);
    kestrix::tools::StagePictures stages;
    std::vector<uint8_t> record(kestrix::kFeatureRecordSize);
    const int result = kestrix::ExtractFeatures(
        std::span<const uint8_t, kestrix::kImageSize>(image.pixels.data(), kestrix::kImageSize), tables,
        std::span<uint8_t, kestrix::kFeatureRecordSize>(record.data(), record.size()), &stages);
    if (!WriteFile(recordPath, record)) {
        return kestrix::tools::Failure(kProgram, "cannot write " + recordPath);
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

    if (!pngPath.empty() &&
        !kestrix::tools::SavePng(pngPath, kestrix::tools::DrawMinutiae(image, minutiae, stages.RidgeEndings()))) {
        return kestrix::tools::Failure(kProgram, "cannot write " + pngPath);
    }
    if (!stagesFolder.empty()) {
        std::error_code code;
        std::filesystem::create_directories(stagesFolder, code);
        for (const auto& [name, picture] : stages.Pictures()) {
            const std::string path = (std::filesystem::path(stagesFolder) / (name + ".png")).string();
            if (!fpsynth::SaveImage(path, picture)) {
                return kestrix::tools::Failure(kProgram, "cannot write " + path);
            }
        }
    }
    if (result == 0) {
        return kestrix::tools::Failure(
            kProgram, imagePath + ": fewer than 5 minutiae found; " + recordPath + " holds 9456 zero bytes");
    }
    std::printf("feature record written to %s\n", recordPath.c_str());
    return 0;
}
