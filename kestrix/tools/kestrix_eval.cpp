// kestrix-eval: how accurately the reader library tells fingers apart. Extracts every
// image of a set, compares every pair, and reports the genuine and impostor score
// distributions, the equal error rate, the false non-match rate at false match rates of
// 1 % and 0.1 %, the rates at each security level's threshold and the failures to
// extract, with a DET curve and the score histograms as pictures.
//
//     kestrix-eval [OPTIONS] [--] [FOLDER]
//
// Exit codes: 0 figures printed; 1 a file could not be read or written, or the set has
// no genuine or no impostor pair; 2 a usage mistake.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/security_levels.h"
#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "extract/extractor.h"
#include "fpsynth/image_files.h"
#include "kestrix/kestrix.h"
#include "match/comparisons.h"
#include "match/match_scratch.h"
#include "testing/synthetic_set.h"
#include "tools/command_line.h"
#include "tools/evaluation.h"
#include "tools/evaluation_pictures.h"
#include "tools/image_input.h"

namespace {

using namespace kestrix;
namespace fs = std::filesystem;

constexpr const char* kProgram = "kestrix-eval";

void PrintHelp()
{
    std::printf(
        "Usage: kestrix-eval [OPTIONS] [--] [FOLDER]\n"
        "\n"
        "Measures how accurately the reader library tells fingers apart: extracts the\n"
        "feature record of every image, compares every pair of records, and reports the\n"
        "genuine and impostor score distributions, the equal error rate (EER), the false\n"
        "non-match rate where the false match rate falls to 1 %% (FMR100) and to 0.1 %%\n"
        "(FMR1000), the false match and false non-match rates at each security level's\n"
        "threshold, and the images that gave no record (failures to extract; their pairs\n"
        "score 0). Draws the DET curve and the score histograms as PNG pictures.\n"
        "\n"
        "Without FOLDER the set is synthetic: captured impressions (the finger pressed\n"
        "with about the usual pressure over its whole contact area) of fingers made by the\n"
        "kit's fingerprint generator. With FOLDER it is the images found there, named\n"
        "<finger>_<impression> with the extension .pgm, .png, .tif or .tiff (8-bit grey);\n"
        "two images of one finger name are a genuine pair. Images of another size than\n"
        "352 x 288 are centred on a 352 x 288 image (cut where larger, filled with the\n"
        "mean grey of their border where smaller). Files with other names are skipped.\n"
        "\n"
        "Options:\n"
        "  --fingers N       synthetic fingers (default 100)\n"
        "  --impressions N   synthetic impressions of each finger (default 8)\n"
        "  --seed N          seed of the synthetic set (default 1)\n"
        "  --typical         the generator's typical impressions instead, light touches and\n"
        "                    partial contact included\n"
        "  --kind K          the comparison: 9052 (two 9052 templates, the default), 404 (two\n"
        "                    404 templates) or 404vs9052\n"
        "  --out DIR         where the pictures go (default: the current folder):\n"
        "                    det.png and scores.png\n"
        "  --gallery FILE    also write every feature record, in the order of the set, as a\n"
        "                    gallery file for kestrix-identify\n"
        "  --threads N       threads (default: one per processor)\n"
        "  --help            show this help and exit\n"
        "  --version         show the version and exit\n"
        "  --                end of options: what follows is the folder\n"
        "\n"
        "Exit codes:\n"
        "  0  the figures were printed and the pictures written\n"
        "  1  an image or a picture could not be read or written, or the set has no\n"
        "     genuine or no impostor pair\n"
        "  2  a usage mistake\n");
}

enum class Kind { T9052, T404, T404vs9052 };

struct Sample {
    std::string finger;  // the name that makes genuine pairs
    std::string label;   // file or finger_impression
    std::vector<uint8_t> image;
    std::array<uint8_t, kFeatureRecordSize> record{};
    bool extracted = false;
};

// Runs body(k) for k in [0, count) on the threads, printing progress now and then.
template <typename Body>
void Parallel(size_t count, int threads, const char* what, Body body)
{
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex progress;
    size_t shown = 0;
    const auto work = [&] {
        for (size_t k = next++; k < count; k = next++) {
            body(k);
            const size_t finished = ++done;
            const std::lock_guard<std::mutex> lock(progress);
            if (finished * 10 / count > shown || finished == count) {
                shown = finished * 10 / count;
                std::fprintf(stderr, "\r%s: %zu of %zu", what, finished, count);
                if (finished == count) {
                    std::fprintf(stderr, "\n");
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
}

// The images of a folder named <finger>_<impression>.<extension>, in name order.
std::optional<std::vector<Sample>> FolderSamples(const fs::path& folder, std::string& error)
{
    std::error_code code;
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file() &&
            (extension == ".pgm" || extension == ".png" || extension == ".tif" || extension == ".tiff")) {
            paths.push_back(entry.path());
        }
    }
    if (code) {
        error = folder.string() + ": cannot be listed: " + code.message();
        return std::nullopt;
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Sample> samples;
    for (const fs::path& path : paths) {
        const std::string stem = path.stem().string();
        const size_t mark = stem.rfind('_');
        if (mark == std::string::npos || mark == 0 || mark + 1 == stem.size()) {
            std::fprintf(stderr, "%s: skipped %s: not named <finger>_<impression>\n", kProgram,
                         path.filename().string().c_str());
            continue;
        }
        std::optional<std::vector<uint8_t>> image = tools::ReadReaderImage(path, error);
        if (!image) {
            return std::nullopt;
        }
        Sample sample;
        sample.finger = stem.substr(0, mark);
        sample.label = path.filename().string();
        sample.image = std::move(*image);
        samples.push_back(std::move(sample));
    }
    return samples;
}

std::string Percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f %%", share * 100);
    return text;
}

void PrintDistribution(const char* name, const std::vector<int32_t>& sorted)
{
    if (sorted.empty()) {
        return;
    }
    const auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
    };
    std::printf("%-9s %7zu pairs: min %5d  10%% %5d  median %5d  90%% %5d  99%% %5d  max %5d\n", name, sorted.size(),
                sorted.front(), at(0.1), at(0.5), at(0.9), at(0.99), sorted.back());
}

}  // namespace

int main(int argc, char** argv)
{
    long fingers = 100;
    long impressions = 8;
    long seed = 1;
    long threads = 0;
    bool typical = false;
    Kind kind = Kind::T9052;
    std::string kindName = "9052";
    std::string outFolder = ".";
    std::string galleryPath;
    std::vector<std::string> folders;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            folders.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            PrintHelp();
            return 0;
        } else if (argument == "--version") {
            return tools::PrintVersion(kProgram);
        } else if (argument == "--typical") {
            typical = true;
        } else if (argument == "--fingers" || argument == "--impressions" || argument == "--seed" ||
                   argument == "--threads") {
            long* target = argument == "--fingers"       ? &fingers
                           : argument == "--impressions" ? &impressions
                           : argument == "--seed"        ? &seed
                                                         : &threads;
            const long low = argument == "--seed" || argument == "--threads" ? 0 : 1;
            const long high = argument == "--seed" ? 2147483647L : argument == "--threads" ? 256 : 100000;
            if (!value(text) || !tools::ParseCount(text, low, high, *target)) {
                return tools::UsageError(kProgram, argument + " needs a whole number from " + std::to_string(low) +
                                                       " to " + std::to_string(high));
            }
        } else if (argument == "--kind") {
            if (!value(kindName) || (kindName != "9052" && kindName != "404" && kindName != "404vs9052")) {
                return tools::UsageError(kProgram, "--kind needs 9052, 404 or 404vs9052");
            }
            kind = kindName == "9052" ? Kind::T9052 : kindName == "404" ? Kind::T404 : Kind::T404vs9052;
        } else if (argument == "--out" || argument == "--gallery") {
            if (!value(argument == "--out" ? outFolder : galleryPath)) {
                return tools::UsageError(kProgram, argument + " needs a name");
            }
        } else {
            return tools::UsageError(kProgram, "unknown option '" + argument + "'");
        }
    }
    if (folders.size() > 1) {
        return tools::UsageError(kProgram, "one folder at a time: '" + folders[1] + "' is one argument too many");
    }
    const int workers =
        threads > 0 ? static_cast<int>(threads) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    AlgorithmTables tables;
    BuildAlgorithmTables(tables);

    // The set.
    std::vector<Sample> samples;
    std::string description;
    if (folders.empty()) {
        const auto impressionKind = typical ? testing::ImpressionKind::Typical : testing::ImpressionKind::Captured;
        samples.resize(static_cast<size_t>(fingers * impressions));
        Parallel(static_cast<size_t>(fingers), workers, "drawing synthetic fingers", [&](size_t f) {
            const int finger = static_cast<int>(f) + 1;
            const auto master = testing::SyntheticMaster(static_cast<uint64_t>(seed), finger);
            for (int i = 1; i <= impressions; ++i) {
                Sample& sample = samples[f * static_cast<size_t>(impressions) + static_cast<size_t>(i - 1)];
                sample.finger = std::to_string(finger);
                sample.label = std::to_string(finger) + "_" + std::to_string(i);
                sample.image = testing::SyntheticImage(master, static_cast<uint64_t>(seed), finger, i, impressionKind);
            }
        });
        description = std::to_string(fingers) + " synthetic fingers x " + std::to_string(impressions) + " " +
                      (typical ? "typical" : "captured") + " impressions, seed " + std::to_string(seed);
    } else {
        std::string error;
        std::optional<std::vector<Sample>> found = FolderSamples(folders[0], error);
        if (!found) {
            return tools::Failure(kProgram, error);
        }
        samples = std::move(*found);
        description = std::to_string(samples.size()) + " images of " + folders[0];
    }

    Parallel(samples.size(), workers, "extracting", [&](size_t k) {
        Sample& s = samples[k];
        s.extracted =
            ExtractFeatures(std::span<const uint8_t, kImageSize>(s.image.data(), kImageSize), tables, s.record) == 1;
        s.image = {};
    });
    std::vector<std::string> failed;
    for (const Sample& s : samples) {
        if (!s.extracted) {
            failed.push_back(s.label);
        }
    }

    // Every pair, the lower index first.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t a = 0; a < samples.size(); ++a) {
        for (uint32_t b = a + 1; b < samples.size(); ++b) {
            pairs.emplace_back(a, b);
        }
    }
    std::vector<int32_t> scores(pairs.size());
    const size_t rows = samples.size();
    Parallel(rows, workers, "comparing", [&](size_t a) {
        MatchScratch& scratch = ThreadMatchScratch();
        const auto& first = samples[a].record;
        // Pairs of row a start at index a (n - 1) - a (a - 1) / 2.
        size_t index = a * (rows - 1) - a * (a - 1) / 2;
        for (size_t b = a + 1; b < rows; ++b, ++index) {
            const auto& second = samples[b].record;
            const std::span<const uint8_t, kTemplate9052Size> a9052(first.data(), kTemplate9052Size);
            const std::span<const uint8_t, kTemplate9052Size> b9052(second.data(), kTemplate9052Size);
            const std::span<const uint8_t, kTemplate404Size> a404(first.data() + kTemplate9052Size, kTemplate404Size);
            const std::span<const uint8_t, kTemplate404Size> b404(second.data() + kTemplate9052Size, kTemplate404Size);
            const int32_t score = kind == Kind::T9052  ? Score9052vs9052(a9052, b9052, scratch)
                                  : kind == Kind::T404 ? Score404vs404(a404, b404, tables.angles, scratch)
                                                       : Score404vs9052(a404, b9052, tables.angles, scratch);
            scores[index] = std::max(score, 0);
        }
    });
    std::vector<int32_t> genuine;
    std::vector<int32_t> impostor;
    for (size_t k = 0; k < pairs.size(); ++k) {
        (samples[pairs[k].first].finger == samples[pairs[k].second].finger ? genuine : impostor).push_back(scores[k]);
    }
    if (genuine.empty() || impostor.empty()) {
        return tools::Failure(kProgram, genuine.empty() ? "the set has no genuine pair (no finger with two impressions)"
                                                        : "the set has no impostor pair (one finger only)");
    }
    const tools::ScoreSets sets(std::move(genuine), std::move(impostor));

    const bool with404 = kind != Kind::T9052;
    const ThresholdTable& table = with404 ? kThresholds404 : kThresholds9052;
    std::printf("set: %s\n", description.c_str());
    std::printf("comparison: %s\n", kind == Kind::T9052  ? "9052 vs 9052"
                                    : kind == Kind::T404 ? "404 vs 404"
                                                         : "404 vs 9052");
    std::printf("failures to extract: %zu of %zu images (%s)", failed.size(), samples.size(),
                Percent(static_cast<double>(failed.size()) / static_cast<double>(samples.size())).c_str());
    for (size_t k = 0; k < failed.size() && k < 10; ++k) {
        std::printf("%s%s", k == 0 ? ": " : ", ", failed[k].c_str());
    }
    std::printf("%s\n", failed.size() > 10 ? ", ..." : "");
    PrintDistribution("genuine", sets.Genuine());
    PrintDistribution("impostor", sets.Impostor());
    const tools::DetPoint eer = sets.EqualErrorRate();
    const tools::DetPoint fmr100 = sets.AtFalseMatchRate(0.01);
    const tools::DetPoint fmr1000 = sets.AtFalseMatchRate(0.001);
    std::printf("EER      %s (threshold %d)\n", Percent(eer.rates.falseMatch).c_str(), eer.threshold);
    std::printf("FMR100   %s (false non-match rate where the false match rate is at most 1 %%, threshold %d)\n",
                Percent(fmr100.rates.falseNonMatch).c_str(), fmr100.threshold);
    std::printf("FMR1000  %s (false non-match rate where the false match rate is at most 0.1 %%, threshold %d)\n",
                Percent(fmr1000.rates.falseNonMatch).c_str(), fmr1000.threshold);
    std::printf("level  threshold  false match rate  false non-match rate\n");
    tools::LevelThresholds thresholds{};
    for (size_t level = 0; level < table.size(); ++level) {
        thresholds[level] = table[level];
        const tools::ErrorRates rates = sets.At(table[level]);
        std::printf("%5zu  %9d  %16s  %20s\n", level + 1, table[level], Percent(rates.falseMatch).c_str(),
                    Percent(rates.falseNonMatch).c_str());
    }

    std::error_code code;
    fs::create_directories(outFolder, code);
    const std::string detPath = (fs::path(outFolder) / "det.png").string();
    const std::string histogramPath = (fs::path(outFolder) / "scores.png").string();
    char eerText[64];
    std::snprintf(eerText, sizeof eerText, "EER %.2f PER CENT", eer.rates.falseMatch * 100);
    const std::string kindTitle = kind == Kind::T9052  ? "9052 VS 9052"
                                  : kind == Kind::T404 ? "404 VS 404"
                                                       : "404 VS 9052";
    if (!tools::SavePng(detPath, tools::DrawDetCurve(sets, thresholds, "DET, " + kindTitle + ", " + eerText))) {
        return tools::Failure(kProgram, "cannot write " + detPath);
    }
    if (!tools::SavePng(histogramPath, tools::DrawScoreHistograms(sets, thresholds, "SCORES, " + kindTitle))) {
        return tools::Failure(kProgram, "cannot write " + histogramPath);
    }
    std::printf("pictures: %s, %s\n", detPath.c_str(), histogramPath.c_str());
    if (!galleryPath.empty()) {
        std::ofstream gallery(galleryPath, std::ios::binary);
        for (const Sample& s : samples) {
            gallery.write(reinterpret_cast<const char*>(s.record.data()),
                          static_cast<std::streamsize>(s.record.size()));
        }
        gallery.close();
        if (!gallery) {
            return tools::Failure(kProgram, "cannot write " + galleryPath);
        }
        std::printf("gallery of %zu records: %s\n", samples.size(), galleryPath.c_str());
    }
    return 0;
}
