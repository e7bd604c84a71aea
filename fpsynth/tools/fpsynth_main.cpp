// fpsynth: synthetic fingerprint data sets, single images and contact sheets.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cli/command_line.h"
#include "base/platform/files.h"
#include "fpsynth/contact_sheet.h"
#include "fpsynth/dataset.h"
#include "fpsynth/ground_truth.h"
#include "fpsynth/impression.h"
#include "fpsynth/master.h"
#include "fpsynth/sensor.h"

namespace {

using namespace fpsynth;

using kit::cli::CommandLine;

constexpr std::string_view kClassesNote =
    "Classes: arch, tented-arch, left-loop, right-loop, whorl. Images are PNG unless the file name ends in\n"
    ".pgm (or --format pgm).";

const kit::cli::Program kProgram{
    .name = "fpsynth",
    .summary = "Synthetic fingerprints: data sets with ground truth, single images and contact sheets.",
    .notes = kClassesNote,
    .commands =
        {
            {.name = "dataset",
             .summary = "F fingers x I impressions, each image with its ground truth (f0001_1.png, f0001_1.txt).",
             .options = {{"--out", "FOLDER", "the folder that receives the data set", {}, {}, true},
                         {"--fingers", "F", "fingers (1 to 100000, default 10)"},
                         {"--impressions", "I", "impressions of each finger (1 to 1000, default 4)"},
                         {"--size", "WxH", "image size, each side 16 to 4096 (default 352x288)"},
                         {"--seed", "N", "the data set's seed (default 1)"},
                         {"--format", "FORMAT", "image files", {"png", "pgm"}},
                         {"--classes",
                          "MIX",
                          "pattern classes as they occur in people, or as many of each",
                          {"natural", "balanced"}},
                         {"--clean", {}, "impressions without noise or distortion"},
                         {"--threads", "N", "threads to draw with (0 to 256, default 0: one a core)"}},
             .notes = kClassesNote},
            {.name = "image",
             .summary = "One impression of a finger of the data set with this seed (the same picture that \"dataset\"\n"
                        "writes), its master, or a held sensor frame at a gain; the ground truth goes beside it\n"
                        "(FILE with .txt).",
             .options = {{"--out", "FILE", "the image file", {}, {}, true},
                         {"--seed", "N", "the data set's seed (default 1)"},
                         {"--finger", "N", "which finger (1 to 100000, default 1)"},
                         {"--impression", "N", "which impression (1 to 1000, default 1)"},
                         {"--size", "WxH", "image size, each side 16 to 4096 (default 352x288)"},
                         {"--class", "NAME", "the finger's pattern class"},
                         {"--clean", {}, "an impression without noise or distortion"},
                         {"--master", {}, "the finger's master instead of an impression"},
                         {"--frame", "GAIN", "a held sensor frame at this gain (0 to 255)"}},
             .notes = kClassesNote},
            {.name = "sheet",
             .summary = "Masters, impressions and a sensor frame of every pattern class on one picture.",
             .options = {{"--out", "FILE.png", "the picture", {}, {}, true},
                         {"--seed", "N", "the seed (default 1)"},
                         {"--marks", {}, "draw the ground truth on the clean impressions"}}},
        },
    .exitCodes = {{0, "written"}, {1, "a file could not be written"}},
};

// WIDTHxHEIGHT, each 16 to 4096; none after a usage error.
std::optional<std::pair<int, int>> ParseSize(CommandLine& line)
{
    const std::string text = line.ValueOr("--size", "352x288");
    const size_t x = text.find('x');
    const auto width = x == std::string::npos ? std::nullopt : kit::cli::ParseNumber<int>(text.substr(0, x));
    const auto height = x == std::string::npos ? std::nullopt : kit::cli::ParseNumber<int>(text.substr(x + 1));
    if (!width || !height || *width < 16 || *height < 16 || *width > 4096 || *height > 4096) {
        line.UsageError("--size: '" + text + "' is not WIDTHxHEIGHT, each 16 to 4096");
        return std::nullopt;
    }
    return std::pair{*width, *height};
}

bool WriteText(const std::string& path, const std::string& text)
{
    return kit::WriteWholeFile(path, text) == 0;
}

std::string GroundTruthPath(const std::string& imagePath)
{
    const size_t slash = imagePath.find_last_of('/');
    const size_t dot = imagePath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? imagePath.substr(0, dot) : imagePath) + ".txt";
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Dataset(CommandLine& line)
{
    DatasetOptions options;
    options.folder = *line.Value("--out");
    const auto fingers = line.Number("--fingers", 1, 100000, 10);
    const auto impressions = fingers ? line.Number("--impressions", 1, 1000, 4) : std::nullopt;
    const auto seed = impressions ? line.Number<uint64_t>("--seed", 0, UINT64_MAX, 1) : std::nullopt;
    const auto threads = seed ? line.Number("--threads", 0, 256, 0) : std::nullopt;
    const auto size = threads ? ParseSize(line) : std::nullopt;
    if (!size) {
        return line.ExitCode();
    }
    options.fingers = *fingers;
    options.impressions = *impressions;
    options.seed = *seed;
    options.threads = *threads;
    const auto [width, height] = *size;
    options.impression = line.Has("--clean") ? CleanImpressionOptions(width, height, 1) : ImpressionOptions{};
    options.impression.width = width;
    options.impression.height = height;
    options.format = line.ValueOr("--format", "png") == "png" ? kit::ImageFormat::Png : kit::ImageFormat::Pgm;
    options.classes = line.ValueOr("--classes", "natural") == "natural" ? ClassMix::Natural : ClassMix::Balanced;

    const auto start = std::chrono::steady_clock::now();
    const DatasetResult result = WriteDataset(options);
    if (!result.error.empty()) {
        return line.Failure(result.error);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("fpsynth: %d images (%d x %d) with %lld minutiae in %s, %.1f s\n", result.images, width, height,
                result.minutiae, options.folder.c_str(), seconds);
    return 0;
}

int Image(CommandLine& line)
{
    const std::string out = *line.Value("--out");
    DatasetOptions dataset;
    const auto seed = line.Number<uint64_t>("--seed", 0, UINT64_MAX, 1);
    const auto finger = seed ? line.Number("--finger", 1, 100000, 1) : std::nullopt;
    const auto impressionNumber = finger ? line.Number("--impression", 1, 1000, 1) : std::nullopt;
    const auto gain = impressionNumber ? line.Number("--frame", 0, 255, 0) : std::nullopt;
    const auto size = gain ? ParseSize(line) : std::nullopt;
    if (!size) {
        return line.ExitCode();
    }
    dataset.seed = *seed;
    MasterOptions masterOptions;
    masterOptions.seed = FingerSeed(dataset.seed, *finger);
    if (const auto className = line.Value("--class")) {
        masterOptions.patternClass = PatternClassFromName(*className);
        if (!masterOptions.patternClass) {
            return line.UsageError("--class: '" + *className +
                                   "' is not arch, tented-arch, left-loop, right-loop or whorl");
        }
    }
    if (line.Has("--master") && line.Has("--frame")) {
        return line.UsageError("--master and --frame exclude each other");
    }
    const auto [width, height] = *size;
    const MasterFingerprint master = MasterFingerprint::Generate(masterOptions);

    GroundTruth truth;
    truth.image = FileName(out);
    truth.patternClass = master.Class();
    truth.masterSeed = master.Seed();
    GreyImage image;
    if (line.Has("--master")) {
        image = master.Render();
        truth.singularPoints = master.SingularPoints();
        truth.minutiae = master.Minutiae();
    } else if (line.Has("--frame")) {
        SensorTouch touch(master, ImpressionSeed(master.Seed(), *impressionNumber), TouchScript{4, 4, 3});
        SensorFrame frame;
        for (int i = 0; i < 6; ++i) {
            frame = touch.Capture(static_cast<uint8_t>(*gain));
        }
        image = frame.image;
        truth.minutiae = frame.minutiae;
    } else {
        const uint64_t seed = ImpressionSeed(master.Seed(), *impressionNumber);
        const ImpressionOptions options = line.Has("--clean") ? CleanImpressionOptions(width, height, seed) : [&] {
            ImpressionOptions o;
            o.width = width;
            o.height = height;
            o.seed = seed;
            return o;
        }();
        const Impression impression = RenderImpression(master, options);
        image = impression.image;
        truth.impressionSeed = seed;
        truth.singularPoints = impression.singularPoints;
        truth.minutiae = impression.minutiae;
    }
    truth.width = image.width;
    truth.height = image.height;
    if (const int error = kit::SaveImage(out, image); error != 0) {
        return line.Failure("cannot write " + out + ": " + std::strerror(error));
    }
    if (!WriteText(GroundTruthPath(out), FormatGroundTruth(truth))) {
        return line.Failure("cannot write " + GroundTruthPath(out));
    }
    std::printf("fpsynth: %s, %s, %zu minutiae\n", out.c_str(), std::string(PatternClassName(master.Class())).c_str(),
                truth.minutiae.size());
    return 0;
}

int Sheet(CommandLine& line)
{
    const std::string out = *line.Value("--out");
    const auto seed = line.Number<uint64_t>("--seed", 0, UINT64_MAX, 1);
    if (!seed) {
        return line.ExitCode();
    }
    const GreyImage sheet = RenderContactSheet(*seed, line.Has("--marks"));
    if (const int error = kit::SaveImage(out, sheet); error != 0) {
        return line.Failure("cannot write " + out + ": " + std::strerror(error));
    }
    std::printf("fpsynth: contact sheet %s (%d x %d)\n", out.c_str(), sheet.width, sheet.height);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    try {
        if (line.CommandName() == "dataset") {
            return Dataset(line);
        }
        if (line.CommandName() == "image") {
            return Image(line);
        }
        return Sheet(line);
    } catch (const std::exception& e) {
        return line.Failure(e.what());
    }
}
