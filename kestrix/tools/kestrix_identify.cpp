// kestrix-identify: which enrolled fingers a probe may be. Compares one probe against
// every record of a gallery file on every core and lists the records whose score
// reaches the threshold of a security level, best first, with the time the search took.
//
//     kestrix-identify [OPTIONS] [--] PROBE GALLERY
//
// Exit codes: 0 searched (with or without candidates); 1 a file could not be read or the
// probe holds no template; 2 a usage mistake.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "api/security_levels.h"
#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "extract/extractor.h"
#include "kestrix/kestrix.h"
#include "match/match_template.h"
#include "search/gallery_search.h"
#include "tools/command_line.h"
#include "tools/image_input.h"

namespace {

using namespace kestrix;

constexpr const char* kProgram = "kestrix-identify";

void PrintHelp()
{
    std::printf(
        "Usage: kestrix-identify [OPTIONS] [--] PROBE GALLERY\n"
        "\n"
        "Compares a probe with every record of a gallery (1:N search) and lists the records\n"
        "whose score reaches the threshold of the security level, best first: rank, record\n"
        "number (from 1, in the order of the gallery) and score. The comparison is the\n"
        "library's 9052 vs 9052 on every core. The time of the search is reported as\n"
        "searches per second.\n"
        "\n"
        "PROBE is a feature record of 9456 bytes (as kestrix-extract writes it) or an image\n"
        "(PGM, PNG or 8-bit grey TIFF; other sizes than 352 x 288 are centred on it), which\n"
        "is extracted first. GALLERY is feature records of 9456 bytes one after another\n"
        "(kestrix-eval --gallery writes one); records that hold no template are never\n"
        "candidates, and damaged ones are named.\n"
        "\n"
        "Options:\n"
        "  --level N     security level 1..7 (default 4: threshold 2805)\n"
        "  --top N       list at most N candidates (default 10)\n"
        "  --threads N   threads (default: one per processor)\n"
        "  --repeat N    run the search N times and report the mean time (default 1)\n"
        "  --help        show this help and exit\n"
        "  --version     show the version and exit\n"
        "  --            end of options: what follows are file names\n"
        "\n"
        "Exit codes:\n"
        "  0  the search ran (with or without candidates)\n"
        "  1  a file could not be read, is not a feature record or image, or the probe\n"
        "     holds no template\n"
        "  2  a usage mistake\n");
}

}  // namespace

int main(int argc, char** argv)
{
    long level = 4;
    long top = 10;
    long threads = 0;
    long repeat = 1;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            PrintHelp();
            return 0;
        } else if (argument == "--version") {
            return tools::PrintVersion(kProgram);
        } else if (argument == "--level" || argument == "--top" || argument == "--threads" || argument == "--repeat") {
            long* target = argument == "--level"     ? &level
                           : argument == "--top"     ? &top
                           : argument == "--threads" ? &threads
                                                     : &repeat;
            const long low = argument == "--threads" ? 0 : 1;
            const long high = argument == "--level" ? 7 : argument == "--threads" ? 256 : 1000000;
            if (i + 1 >= argc || !tools::ParseCount(argv[++i], low, high, *target)) {
                return tools::UsageError(kProgram, argument + " needs a whole number from " + std::to_string(low) +
                                                       " to " + std::to_string(high));
            }
        } else {
            return tools::UsageError(kProgram, "unknown option '" + argument + "'");
        }
    }
    if (files.size() != 2) {
        return tools::UsageError(
            kProgram, files.size() < 2 ? (files.empty() ? "PROBE and GALLERY are missing" : "GALLERY is missing")
                                       : "'" + files[2] + "' is one argument too many");
    }
    const std::string& probePath = files[0];
    const std::string& galleryPath = files[1];

    // The probe: a feature record as it is, or an image extracted.
    std::vector<uint8_t> probe(kFeatureRecordSize);
    {
        std::ifstream in(probePath, std::ios::binary);
        if (!in) {
            return tools::Failure(kProgram, probePath + ": cannot be read");
        }
        std::vector<uint8_t> bytes;
        bytes.reserve(kFeatureRecordSize + 1);
        char c;
        while (bytes.size() <= kFeatureRecordSize && in.get(c)) {
            bytes.push_back(static_cast<uint8_t>(c));
        }
        if (bytes.size() == kFeatureRecordSize) {
            probe = bytes;
        } else {
            std::string error;
            const auto image = tools::ReadReaderImage(probePath, error);
            if (!image) {
                return tools::Failure(kProgram, error + " (nor is it a feature record of 9456 bytes)");
            }
            AlgorithmTables tables;
            BuildAlgorithmTables(tables);
            if (ExtractFeatures(std::span<const uint8_t, kImageSize>(image->data(), kImageSize), tables,
                                std::span<uint8_t, kFeatureRecordSize>(probe.data(), kFeatureRecordSize)) != 1) {
                return tools::Failure(kProgram, probePath + ": fewer than 5 minutiae found; nothing to search with");
            }
        }
    }
    MatchTemplate probeTemplate;
    const TemplateState state =
        DecodeTemplate9052(std::span<const uint8_t, kTemplate9052Size>(probe.data(), kTemplate9052Size), probeTemplate);
    if (state != TemplateState::Valid) {
        return tools::Failure(kProgram,
                              probePath + (state == TemplateState::Empty ? ": the record holds no template"
                                                                         : ": the record's template is damaged"));
    }

    const GalleryFile file = ReadGalleryFile(galleryPath);
    if (!file.error.empty()) {
        return tools::Failure(kProgram, file.error);
    }
    const Gallery gallery(file.bytes);
    for (const int32_t record : gallery.Refused()) {
        std::fprintf(stderr, "%s: %s: record %d is damaged and never a candidate\n", kProgram, galleryPath.c_str(),
                     record);
    }

    const int32_t threshold = kThresholds9052[static_cast<size_t>(level - 1)];
    const int workers =
        threads > 0 ? static_cast<int>(threads) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<Candidate> candidates;
    const auto start = std::chrono::steady_clock::now();
    for (long r = 0; r < repeat; ++r) {
        candidates = gallery.Search(probeTemplate, threshold, workers);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeat;

    std::printf("%zu candidates of %zu records at level %ld (threshold %d)\n", candidates.size(), gallery.Size(), level,
                threshold);
    for (size_t k = 0; k < candidates.size() && k < static_cast<size_t>(top); ++k) {
        std::printf("%4zu  record %6d  score %5d\n", k + 1, candidates[k].record, candidates[k].score);
    }
    std::printf("search of %zu records on %d threads: %.1f ms, %.1f searches per second\n", gallery.Size(), workers,
                seconds * 1e3, seconds > 0 ? 1.0 / seconds : 0.0);
    return 0;
}
