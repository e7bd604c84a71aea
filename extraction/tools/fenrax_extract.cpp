// fenrax-extract: runs the extractor on a PGM image the way a host program does, writes
// the encrypted template, and on request the debug dumps, a picture of the block maps and
// a picture of the minutiae; or prints the fields of a template.
//
//   fenrax-extract [--short] [--debug] [--maps PICTURE.png] [--minutiae PICTURE.png] IMAGE.pgm TEMPLATE
//   fenrax-extract --decrypt TEMPLATE
//
// Exit codes: 0 done, 1 a file could not be read or written or the image was refused,
// 2 a usage mistake.

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fenrax/fenrax.h"
#include "pipeline/extraction_pipeline.h"
#include "template/template_reader.h"
#include "tools/maps_picture.h"
#include "tools/minutiae_picture.h"
#include "tools/pgm_file.h"
#include "tools/png_file.h"

namespace {

constexpr std::streamsize kLargestInput = 1LL << 30;

constexpr const char* kUsage =
    "usage: fenrax-extract [--short] [--debug] [--maps PICTURE.png] [--minutiae PICTURE.png] IMAGE.pgm TEMPLATE\n"
    "       fenrax-extract --decrypt TEMPLATE\n"
    "  IMAGE.pgm               8-bit grey image (P5 or P2), dark ridges on a light background\n"
    "  TEMPLATE                file that receives the encrypted template\n"
    "  --short                 256-byte template (at most 62 minutiae) instead of 400 bytes (92)\n"
    "  --debug                 also write the intermediate images (enh.raw, dir.dat, bin.raw,\n"
    "                          thn.raw, res.raw) into the current folder\n"
    "  --maps PICTURE.png      draw the direction and period maps over the image\n"
    "  --minutiae PICTURE.png  draw the template's minutiae over the image: a ring at each\n"
    "                          position, a stroke in its direction; red endings, blue bifurcations\n"
    "  --decrypt TEMPLATE      print the fields of an encrypted template and its minutiae\n";

struct Options {
    bool shortTemplate = false;
    bool debug = false;
    bool decrypt = false;
    std::string picture;
    std::string minutiaePicture;
    std::string image;
    std::string templateFile;
};

std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--short") {
            options.shortTemplate = true;
        } else if (argument == "--debug") {
            options.debug = true;
        } else if (argument == "--maps" && i + 1 < argc) {
            options.picture = argv[++i];
        } else if (argument == "--minutiae" && i + 1 < argc) {
            options.minutiaePicture = argv[++i];
        } else if (argument == "--decrypt") {
            options.decrypt = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return std::nullopt;
        } else {
            files.push_back(argument);
        }
    }
    if (options.decrypt) {
        const bool alone =
            !options.shortTemplate && !options.debug && options.picture.empty() && options.minutiaePicture.empty();
        if (files.size() != 1 || !alone) {
            return std::nullopt;
        }
        options.templateFile = files[0];
        return options;
    }
    if (files.size() != 2) {
        return std::nullopt;
    }
    options.image = files[0];
    options.templateFile = files[1];
    return options;
}

int Fail(const std::string& message)
{
    std::cerr << "fenrax-extract: " << message << "\n";
    return 1;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    const std::streamsize size = in.tellg();
    if (size < 0 || size > kLargestInput) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// The maps as FPD_Process builds them, from the same stages on buffers of our own.
std::vector<uint8_t> MapsPicture(const fenrax::tools::PgmImage& image)
{
    const fenrax::Geometry geometry = *fenrax::MakeGeometry(image.width, image.height);
    std::vector<uint8_t> working = fenrax::PlaceRawImage(geometry, image.pixels.data());
    const std::vector<uint8_t> original = working;
    std::vector<uint8_t> directions(geometry.Blocks());
    std::vector<uint8_t> periods(geometry.Blocks());
    fenrax::NoDumps noDumps;
    fenrax::EnhanceAndMap(working, geometry, directions, periods, noDumps);
    return fenrax::tools::EncodePng(fenrax::tools::DrawMapsPicture(geometry, original, directions, periods));
}

std::string Hex(uint8_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << int{value};
    return text.str();
}

int PrintTemplate(const std::string& path)
{
    const std::optional<std::vector<uint8_t>> bytes = ReadFile(path);
    if (!bytes) {
        return Fail("cannot read '" + path + "'");
    }
    const fenrax::TemplateReading reading = fenrax::ReadEncryptedTemplate(*bytes);
    if (!reading.contents) {
        return Fail(path + ": " + reading.error);
    }
    const fenrax::TemplateContents& t = *reading.contents;
    std::cout << "template     " << t.size << " bytes (" << (t.size == 256 ? "short" : "long") << "), mark "
              << Hex(t.mark) << "\n"
              << "image        " << 2 * t.halfWidth << " x " << 2 * t.halfHeight << " or one more (half sizes "
              << t.halfWidth << ", " << t.halfHeight << ")\n"
              << "minutiae     " << t.minutiae.size() << "\n";
    if (t.minutiae.empty()) {
        return 0;
    }
    std::cout << "   #  kind          x     y  column   row  direction\n";
    const std::vector<fenrax::ListedMinutia> listed = fenrax::ToMinutiaList(t);
    for (size_t i = 0; i < t.minutiae.size(); ++i) {
        const fenrax::StoredMinutia& s = t.minutiae[i];
        const auto beyond = [](bool flag) { return flag ? "+" : " "; };
        std::cout << std::setw(4) << i + 1 << "  " << std::left << std::setw(12)
                  << (s.minutia.type == fenrax::kRidgeEnding ? "ending" : "bifurcation") << std::right << std::setw(5)
                  << s.minutia.rx << beyond(s.xBeyond) << std::setw(5) << s.minutia.ry << beyond(s.yBeyond)
                  << std::setw(7) << listed[i].column << std::setw(6) << listed[i].row << std::setw(6)
                  << s.minutia.direction << " (" << listed[i].degrees << " degrees)\n";
    }
    std::cout << "x, y from the image's centre; + marks a size stored as 255 that is larger; direction in\n"
                 "units of 360/128 degrees from +x towards +y, rows growing downwards\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    if (options->decrypt) {
        return PrintTemplate(options->templateFile);
    }
    const std::optional<std::vector<uint8_t>> bytes = ReadFile(options->image);
    if (!bytes) {
        return Fail("cannot read '" + options->image + "'");
    }
    const fenrax::tools::PgmReading reading = fenrax::tools::ReadPgm(*bytes);
    if (!reading.image) {
        return Fail(options->image + ": " + reading.error);
    }
    const fenrax::tools::PgmImage& image = *reading.image;

    const int32_t templateSize = options->shortTemplate ? 256 : 400;
    if (FPD_initGlobal(image.width, image.height, 0, templateSize) != FENRAX_OK) {
        return Fail("the extractor cannot work on a " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + " image");
    }
    std::vector<uint8_t> encrypted(static_cast<size_t>(templateSize));
    const int32_t result = FPD_Process(image.pixels.data(), encrypted.data(), options->debug ? 1 : 0);
    FPD_freeGlobalMem();
    if (result != FENRAX_OK) {
        return Fail("extraction failed with result " + std::to_string(result));
    }
    if (!WriteFile(options->templateFile, encrypted)) {
        return Fail("cannot write '" + options->templateFile + "'");
    }
    if (!options->picture.empty()) {
        const std::vector<uint8_t> png = MapsPicture(image);
        if (png.empty() || !WriteFile(options->picture, png)) {
            return Fail("cannot write '" + options->picture + "'");
        }
    }
    if (!options->minutiaePicture.empty()) {
        // What the template holds, read back as its users read it.
        const fenrax::TemplateReading reading = fenrax::ReadEncryptedTemplate(encrypted);
        if (!reading.contents) {
            return Fail("the template just written cannot be read back: " + reading.error);
        }
        const std::vector<uint8_t> png = fenrax::tools::EncodePng(fenrax::tools::DrawMinutiaePicture(
            image.width, image.height, image.pixels, fenrax::ToMinutiaList(*reading.contents)));
        if (png.empty() || !WriteFile(options->minutiaePicture, png)) {
            return Fail("cannot write '" + options->minutiaePicture + "'");
        }
    }
    return 0;
}
