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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/security_levels.h"
#include "base/bytes/byte_order.h"
#include "base/cli/command_line.h"
#include "base/image/image_files.h"
#include "base/platform/files.h"
#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "extract/extractor.h"
#include "match/match_template.h"
#include "search/gallery_search.h"
#include "tools/image_input.h"

namespace {

using namespace kestrix;

const kit::cli::Program kProgram{
    .name = "kestrix-identify",
    .summary =
        "Compares a probe with every record of a gallery (1:N search) and lists the records whose\n"
        "score reaches the threshold of the security level, best first: rank, record number (from 1,\n"
        "in the order of the gallery) and score. The comparison is the library's 9052 vs 9052 on\n"
        "every core. The time of the search is reported as searches per second.",
    .arguments = {{"PROBE", "the probe: a feature record of 9456 bytes or an image"},
                  {"GALLERY", "the gallery: feature records of 9456 bytes one after another"}},
    .options = {{"--level", "N", "security level 1..7 (default 4: threshold 2805)"},
                {"--top", "N", "list at most N candidates (default 10)"},
                {"--threads", "N", "threads (default 0: one per processor)"},
                {"--repeat", "N", "run the search N times and report the mean time (default 1)"}},
    .notes =
        "A probe record is one as kestrix-extract writes it; a probe image (PGM, PNG or 8-bit grey\n"
        "TIFF; other sizes than 352 x 288 are centred on it) is extracted first. kestrix-eval\n"
        "--gallery writes a gallery. Records that hold no template are never candidates; damaged\n"
        "ones are named and never candidates.",
    .exitCodes = {{0, "the search ran (with or without candidates)"},
                  {1, "a file could not be read, is not a feature record or image, or the probe holds no template"}},
};

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    const std::optional<int> level = line.Number<int>("--level", 1, 7, 4);
    const std::optional<int> top = level ? line.Number<int>("--top", 1, 1000000, 10) : std::nullopt;
    const std::optional<int> threads = top ? line.Number<int>("--threads", 0, 256, 0) : std::nullopt;
    const std::optional<int> repeat = threads ? line.Number<int>("--repeat", 1, 1000000, 1) : std::nullopt;
    if (!repeat) {
        return line.ExitCode();
    }
    const std::string& probePath = line.Operands()[0];
    const std::string& galleryPath = line.Operands()[1];

    // The probe: a feature record as it is, or an image extracted.
    std::vector<uint8_t> probe(kFeatureRecordSize);
    {
        const kit::FileRead read = kit::ReadWholeFile(probePath, kit::kMaxImageFileSize);
        if (read.status != kit::ReadStatus::Read) {
            return line.Failure(probePath + ": cannot be read: " + kit::DescribeRead(read, kit::kMaxImageFileSize));
        }
        const std::span<const uint8_t> bytes = kit::AsBytes(read.bytes);
        if (bytes.size() == kFeatureRecordSize) {
            probe.assign(bytes.begin(), bytes.end());
        } else {
            std::string error;
            const auto image = tools::DecodeReaderImage(bytes, probePath, error);
            if (!image) {
                return line.Failure(error + " (nor is it a feature record of 9456 bytes)");
            }
            AlgorithmTables tables;
            BuildAlgorithmTables(tables);
            if (ExtractFeatures(std::span<const uint8_t, kImageSize>(image->data(), kImageSize), tables,
                                std::span<uint8_t, kFeatureRecordSize>(probe.data(), kFeatureRecordSize)) != 1) {
                return line.Failure(probePath + ": fewer than 5 minutiae found; nothing to search with");
            }
        }
    }
    MatchTemplate probeTemplate;
    const TemplateState state =
        DecodeTemplate9052(std::span<const uint8_t, kTemplate9052Size>(probe.data(), kTemplate9052Size), probeTemplate);
    if (state != TemplateState::Valid) {
        return line.Failure(probePath + (state == TemplateState::Empty ? ": the record holds no template"
                                                                       : ": the record's template is damaged"));
    }

    const GalleryFile file = ReadGalleryFile(galleryPath);
    if (!file.error.empty()) {
        return line.Failure(file.error);
    }
    const Gallery gallery(kit::AsBytes(file.bytes));
    for (const int32_t record : gallery.Refused()) {
        line.Warning(galleryPath + ": record " + std::to_string(record) + " is damaged and never a candidate");
    }

    const int32_t threshold = kThresholds9052[static_cast<size_t>(*level - 1)];
    const int workers = *threads > 0 ? *threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<Candidate> candidates;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < *repeat; ++r) {
        candidates = gallery.Search(probeTemplate, threshold, workers);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / *repeat;

    std::printf("%zu candidates of %zu records at level %d (threshold %d)\n", candidates.size(), gallery.Size(), *level,
                threshold);
    for (size_t k = 0; k < candidates.size() && k < static_cast<size_t>(*top); ++k) {
        std::printf("%4zu  record %6d  score %5d\n", k + 1, candidates[k].record, candidates[k].score);
    }
    std::printf("search of %zu records on %d threads: %.1f ms, %.1f searches per second\n", gallery.Size(), workers,
                seconds * 1e3, seconds > 0 ? 1.0 / seconds : 0.0);
    return 0;
}
