// kestrix-eval: how accurately the reader library tells fingers apart. Extracts every
// image of a set (or takes the minutiae of finger minutiae records made by other
// extractors), compares every pair, and reports the genuine and impostor score
// distributions, the equal error rate, the false non-match rate at false match rates of
// 1 % and 0.1 %, the rates at each security level's threshold and the failures to
// extract, with a DET curve and the score histograms as pictures.
//
//     kestrix-eval [OPTIONS] [--] [FOLDER]
//
// Exit codes: 0 figures printed; 1 a file could not be read or written, a record is
// damaged, or the set has no genuine or no impostor pair; 2 a usage mistake.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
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
#include "kestrix/interchange/kit_conversion.h"
#include "kestrix/interchange/record_reader.h"
#include "match/comparisons.h"
#include "match/global_correction.h"
#include "match/match_scratch.h"
#include "testing/synthetic_set.h"
#include "tools/evaluation.h"
#include "tools/evaluation_pictures.h"
#include "tools/image_input.h"

namespace {

using namespace kestrix;
namespace fs = std::filesystem;

// Measures the reader library's comparison accuracy over a set of samples. The samples are either
// synthetic fingers from the generator or the images and minutiae records of a folder, gathered
// into Sample values. Image samples are then extracted in parallel into feature records, and
// record samples are already built from minutiae. Every pair is scored once, in parallel rows,
// into a flat score array indexed like the pairs list. The scores are split into genuine and
// impostor sets by finger name and passed to tools::ScoreSets. That object yields the printed
// rates, the listing of the closest impostors, the pictures and the optional gallery.
const kit::cli::Program kProgram{
    .name = "kestrix-eval",
    .summary =
        "Measures how accurately the reader library tells fingers apart: extracts the feature record\n"
        "of every image (or builds it from a finger minutiae record), compares every pair of records,\n"
        "and reports the genuine and impostor score distributions, the equal error rate (EER), the\n"
        "false non-match rate where the false match rate falls to 1 % (FMR100) and to 0.1 %\n"
        "(FMR1000), the false match and false non-match rates at each security level's threshold,\n"
        "and the images that gave no record (failures to extract; their pairs score 0). Draws the\n"
        "DET curve and the score histograms as PNG pictures.",
    .arguments = {{"FOLDER", "a folder of images or records named <finger>_<impression> (default: a synthetic set)",
                   kit::cli::Arity::Optional}},
    .options = {{"--fingers", "N", "synthetic fingers (1 to 100000, default 100)"},
                {"--impressions", "N", "synthetic impressions of each finger (1 to 100000, default 8)"},
                {"--seed", "N", "seed of the synthetic set (default 1)"},
                {"--typical", "", "the generator's typical impressions, light touches and partial contact included"},
                {"--kind", "K", "the comparison, by default 9052", {"9052", "404", "404vs9052"}},
                {"--out", "DIR", "where the pictures det.png and scores.png go (default: the current folder)"},
                {"--gallery", "FILE", "also write every feature record, in the order of the set, for kestrix-identify"},
                {"--threads", "N", "threads (default 0: one per processor)"},
                {"--impostors", "N", "list the N impostor pairs of the highest scores (default 5)"},
                {"--view", "N", "the finger view of each record that is compared (from 1, default 1)"}},
    .notes =
        "Without FOLDER the set is synthetic: captured impressions (the finger pressed with about the\n"
        "usual pressure over its whole contact area) of fingers made by the kit's fingerprint\n"
        "generator. With FOLDER it is the images found there, named <finger>_<impression> with the\n"
        "extension .pgm, .png, .tif or .tiff (8-bit grey); two images of one finger name are a genuine\n"
        "pair. Images of another size than 352 x 288 are centred on a 352 x 288 image (cut where\n"
        "larger, filled with the mean grey of their border where smaller). Files with other names\n"
        "are skipped. Files named so with the extension .iso, .ansi or .fmr are finger minutiae\n"
        "records (ISO/IEC 19794-2 or ANSI INCITS 378, told apart by their contents): the minutiae of\n"
        "their first view (or --view) are taken without extraction and placed in the reader's image\n"
        "as kestrix-convert from-iso places them; a record with fewer than 9 minutiae there gives no\n"
        "template (its pairs score 0), and a damaged record ends the run naming the file. Kinds:\n"
        "9052 compares two 9052 templates, 404 two 404 templates, 404vs9052 a 404 template with a\n"
        "9052 one.",
    .exitCodes = {{0, "the figures were printed and the pictures written"},
                  {1,
                   "an image, a record or a picture could not be read or written, a record is damaged or\n"
                   "     lacks the view, or the set has no genuine or no impostor pair"}},
};

// The comparison kinds, matching the --kind choices 9052, 404 and 404vs9052 in that order.
enum class Kind { T9052, T404, T404vs9052 };

// One image or record of the set. Its record buffer holds the 9052 template followed by the 404
// template, the layout Compare reads. image is emptied once extraction is done.
struct Sample {
    std::string finger;  // the name that makes genuine pairs
    std::string label;   // file or finger_impression
    std::vector<uint8_t> image;
    std::array<uint8_t, kFeatureRecordSize> record{};
    bool extracted = false;   // the feature record holds a template
    bool fromRecord = false;  // taken from a finger minutiae record, not extracted
};

// What placing the records' minutiae in the reader's image changed, told once for the set.
struct RecordPlacing {
    // Number of records whose positions were scaled to the reader's resolution.
    size_t scaled = 0;
    // Number of records whose minutiae were shifted to centre them in the reader's image.
    size_t moved = 0;
    // Number of records that lost at least one minutia.
    size_t withMinutiaeLeftOut = 0;
    // Total minutiae lost over all records, whether outside the image or over the limit.
    size_t minutiaeLeftOut = 0;
};

// The score of two records by the comparison asked for; the scratch then holds both
// templates and the outcome.
int32_t Compare(Kind kind, const Sample& a, const Sample& b, const AlgorithmTables& tables, MatchScratch& scratch)
{
    // The 9052 template occupies the first kTemplate9052Size bytes of the feature record and the
    // 404 template follows directly. Both spans are fixed size, so a layout change must keep this
    // split.
    const std::span<const uint8_t, kTemplate9052Size> a9052(a.record.data(), kTemplate9052Size);
    const std::span<const uint8_t, kTemplate9052Size> b9052(b.record.data(), kTemplate9052Size);
    const std::span<const uint8_t, kTemplate404Size> a404(a.record.data() + kTemplate9052Size, kTemplate404Size);
    const std::span<const uint8_t, kTemplate404Size> b404(b.record.data() + kTemplate9052Size, kTemplate404Size);
    return kind == Kind::T9052  ? Score9052vs9052(a9052, b9052, scratch)
           : kind == Kind::T404 ? Score404vs404(a404, b404, tables.angles, scratch)
                                : Score404vs9052(a404, b9052, tables.angles, scratch);
}

// Runs body(k) for k in [0, count) on the threads, printing progress now and then.
template <typename Body>
void Parallel(size_t count, int threads, const char* what, Body body)
{
    // Work is claimed one index at a time from next, so fast threads take more items. This matters
    // for the comparison rows, whose lengths shrink from n - 1 to 0. body must tolerate distinct k
    // running concurrently.
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex progress;
    size_t shown = 0;
    const auto work = [&] {
        // With count 0 the loop test fails first, so the progress division by count never runs.
        for (size_t k = next++; k < count; k = next++) {
            body(k);
            const size_t finished = ++done;
            const std::lock_guard<std::mutex> lock(progress);
            // Prints only when the finished count crosses a new tenth, and always at the end. With
            // count 250 that means lines at 25, 50, and so on up to 250. The lock keeps shown and
            // the output consistent between threads.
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
    // Starts threads - 1 helpers because the calling thread works too. A value of 1 or less runs
    // everything on the caller.
    for (int t = 1; t < threads; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
}

// Lowercased so that ".PGM" or ".Tiff" are recognised like their lowercase forms.
std::string LowerExtension(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool IsImageFile(const fs::path& path)
{
    const std::string extension = LowerExtension(path);
    return extension == ".pgm" || extension == ".png" || extension == ".tif" || extension == ".tiff";
}

bool IsRecordFile(const fs::path& path)
{
    const std::string extension = LowerExtension(path);
    return extension == ".iso" || extension == ".ansi" || extension == ".fmr";
}

// The feature record of one view of a finger minutiae record; false when the file cannot
// be read, is no record or is damaged, or lacks the view (the reason in error). A view
// with too few minutiae for a template leaves the sample without one.
bool ReadRecordSample(const fs::path& path, size_t view, Sample& sample, RecordPlacing& placing, std::string& error)
{
    using namespace kestrix::interchange;
    // Any failure here fails the whole run through the caller. Only a view with too few minutiae
    // is tolerated, as a sample without a template.
    const std::string name = path.string();
    const kit::FileRead read = kit::ReadWholeFile(name, kLargestRecordFile);
    if (read.status != kit::ReadStatus::Read) {
        error = "cannot read '" + name + "': " + kit::DescribeRead(read, kLargestRecordFile);
        return false;
    }
    const std::span<const uint8_t> bytes = kit::AsBytes(read.bytes);
    // A record whose length field fits neither format is refused as ISO reads it.
    const RecordReading reading = ReadMinutiaeRecord(bytes, DetectRecordFormat(bytes).value_or(RecordFormat::Iso));
    if (!reading.record) {
        error = name + ": not a sound finger minutiae record: " + reading.error;
        return false;
    }
    // A missing view or an unconvertible record fails the run. The conversion counts that follow
    // only feed the set-wide warnings.
    const KitListConversion converted = ListFromRecord(*reading.record, view);
    if (!converted.list) {
        error = name + ": " + converted.error;
        return false;
    }
    placing.scaled += converted.scaled ? 1 : 0;
    placing.moved += converted.rowShift != 0 || converted.columnShift != 0 ? 1 : 0;
    const int leftOut = converted.outsideImage + converted.overLimit;
    placing.withMinutiaeLeftOut += leftOut > 0 ? 1 : 0;
    placing.minutiaeLeftOut += static_cast<size_t>(leftOut);
    // A build error is not fatal. The sample keeps its zero-initialised record, extracted stays
    // false, and main lists it among the records without a template.
    const KitTemplateBuilding built = BuildKitTemplate(*converted.list, KitTemplateKind::FeatureRecord);
    sample.fromRecord = true;
    sample.extracted = built.error.empty();
    if (sample.extracted) {
        std::copy(built.bytes.begin(), built.bytes.end(), sample.record.begin());
    }
    return true;
}

// The images and records of a folder named <finger>_<impression>.<extension>, in name order.
std::optional<std::vector<Sample>> FolderSamples(const kit::cli::CommandLine& line, const fs::path& folder, size_t view,
                                                 std::string& error)
{
    // The error_code form keeps a missing or unreadable folder from throwing. On failure the
    // iterator is the end iterator, so the loop does nothing and the code is checked afterwards.
    std::error_code code;
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        if (entry.is_regular_file() && (IsImageFile(entry.path()) || IsRecordFile(entry.path()))) {
            paths.push_back(entry.path());
        }
    }
    if (code) {
        error = folder.string() + ": cannot be listed: " + code.message();
        return std::nullopt;
    }
    // Sorting fixes the sample order and so the pair order, the impostor tie-breaks and the
    // gallery order. Without it they would follow the directory's own order.
    std::sort(paths.begin(), paths.end());
    std::vector<Sample> samples;
    RecordPlacing placing;
    for (const fs::path& path : paths) {
        const std::string stem = path.stem().string();
        // Splits at the last underscore, so "left_index_3" belongs to finger "left_index". A name
        // with no underscore, or one at either end, lacks a finger or an impression part and is
        // skipped.
        const size_t mark = stem.rfind('_');
        if (mark == std::string::npos || mark == 0 || mark + 1 == stem.size()) {
            line.Warning("skipped " + path.filename().string() + ": not named <finger>_<impression>");
            continue;
        }
        Sample sample;
        sample.finger = stem.substr(0, mark);
        sample.label = path.filename().string();
        if (IsRecordFile(path)) {
            // A bad record or image ends the whole listing, with the reason in error, rather than
            // being skipped like a badly named file.
            if (!ReadRecordSample(path, view, sample, placing, error)) {
                return std::nullopt;
            }
        } else {
            std::optional<std::vector<uint8_t>> image = tools::ReadReaderImage(path.string(), error);
            if (!image) {
                return std::nullopt;
            }
            sample.image = std::move(*image);
        }
        samples.push_back(std::move(sample));
    }
    if (placing.scaled > 0) {
        line.Warning(std::to_string(placing.scaled) +
                     " records: positions scaled to the reader's 197 pixels per centimetre (500 dpi)");
    }
    if (placing.moved > 0) {
        line.Warning(std::to_string(placing.moved) + " records: minutiae moved to centre them in the reader's image");
    }
    if (placing.withMinutiaeLeftOut > 0) {
        line.Warning(std::to_string(placing.withMinutiaeLeftOut) +
                     " records: " + std::to_string(placing.minutiaeLeftOut) +
                     " minutiae left out, outside the reader's image of 352 x 288 pixels or beyond the 99 a "
                     "template holds");
    }
    return samples;
}

std::string Percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f %%", share * 100);
    return text;
}

// "WHAT: N of TOTAL NOUN (P %): the first ten names".
void PrintFailures(const char* what, const std::vector<std::string>& names, size_t total, const char* noun)
{
    // total is never 0 here, because main calls this only when there are images to extract or
    // records present.
    std::printf("%s: %zu of %zu %s (%s)", what, names.size(), total, noun,
                Percent(static_cast<double>(names.size()) / static_cast<double>(total)).c_str());
    for (size_t k = 0; k < names.size() && k < 10; ++k) {
        std::printf("%s%s", k == 0 ? ": " : ", ", names[k].c_str());
    }
    std::printf("%s\n", names.size() > 10 ? ", ..." : "");
}

// Expects scores in ascending order. The quantile at q is the element at floor(q * n), clamped to
// the last one. With 10 scores, 10 % is index 1, the median is index 5, and 99 % gives floor(9.9)
// = 9, the maximum.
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

// Writes every record one after another; nothing is left at the path but a whole gallery.
int WriteGallery(const std::string& path, const std::vector<Sample>& samples)
{
    // Every sample is written as kFeatureRecordSize bytes, those without a template included. A
    // gallery's n-th record is therefore always the n-th sample of the set.
    kit::ReplacingFile file(path);
    if (file.Error() != 0) {
        return file.Error();
    }
    for (const Sample& s : samples) {
        if (const int error = file.Write(s.record.data(), s.record.size()); error != 0) {
            return error;
        }
    }
    // Nothing replaces the file at path until Commit runs. An early return after a failed write
    // leaves whatever was there before.
    return file.Commit();
}

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    // Each option is parsed only if the one before it parsed. The first invalid option ends the
    // chain, and its usage error is the exit code below.
    const std::optional<int> fingerOption = line.Number<int>("--fingers", 1, 100000, 100);
    const std::optional<int> impressionOption =
        fingerOption ? line.Number<int>("--impressions", 1, 100000, 8) : std::nullopt;
    const std::optional<uint32_t> seedOption =
        impressionOption ? line.Number<uint32_t>("--seed", 0, 2147483647u, 1) : std::nullopt;
    const std::optional<int> threadOption = seedOption ? line.Number<int>("--threads", 0, 256, 0) : std::nullopt;
    const std::optional<int> impostorOption =
        threadOption ? line.Number<int>("--impostors", 0, 1000000, 5) : std::nullopt;
    const std::optional<int> viewOption =
        impostorOption ? line.Number<int>("--view", 1, static_cast<int>(interchange::kMaxViews), 1) : std::nullopt;
    if (!viewOption) {
        return line.ExitCode();
    }
    const int fingers = *fingerOption;
    const int impressions = *impressionOption;
    const uint32_t seed = *seedOption;
    const bool typical = line.Has("--typical");
    const std::string kindName = line.ValueOr("--kind", "9052");
    const Kind kind = kindName == "9052" ? Kind::T9052 : kindName == "404" ? Kind::T404 : Kind::T404vs9052;
    const std::string outFolder = line.ValueOr("--out", ".");
    const std::string galleryPath = line.ValueOr("--gallery", "");
    const std::vector<std::string>& folders = line.Operands();
    // hardware_concurrency may report 0, so at least one worker is kept.
    const int workers =
        *threadOption > 0 ? *threadOption : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    AlgorithmTables tables;
    BuildAlgorithmTables(tables);

    // The set.
    std::vector<Sample> samples;
    std::string description;
    if (folders.empty()) {
        const auto impressionKind = typical ? testing::ImpressionKind::Typical : testing::ImpressionKind::Captured;
        // The vector is sized before the parallel fill so that each finger's thread writes only
        // its own slots and nothing is reallocated. With 8 impressions, finger 3 (f = 2) fills
        // indices 16 to 23.
        samples.resize(static_cast<size_t>(fingers) * static_cast<size_t>(impressions));
        Parallel(static_cast<size_t>(fingers), workers, "drawing synthetic fingers", [&](size_t f) {
            const int finger = static_cast<int>(f) + 1;
            // The master is made once per finger and shared by its impressions. Fingers are
            // numbered from 1, so synthetic names match folder sets whose finger names are
            // numbers.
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
        std::optional<std::vector<Sample>> found =
            FolderSamples(line, folders[0], static_cast<size_t>(*viewOption - 1), error);
        if (!found) {
            return line.Failure(error);
        }
        samples = std::move(*found);
        const auto records = static_cast<size_t>(
            std::count_if(samples.begin(), samples.end(), [](const Sample& s) { return s.fromRecord; }));
        const size_t images = samples.size() - records;
        // The image count is named unless the set holds only records, so an empty folder reads "0
        // images of FOLDER".
        description = (images > 0 || records == 0 ? std::to_string(images) + " images" : std::string()) +
                      (images > 0 && records > 0 ? " and " : "") +
                      (records > 0 ? std::to_string(records) + " records" : std::string()) + " of " + folders[0];
    }

    // Record samples already hold their feature record and are left out of extraction. Their count
    // is later recovered as the set size minus the images.
    std::vector<size_t> toExtract;
    for (size_t k = 0; k < samples.size(); ++k) {
        if (!samples[k].fromRecord) {
            toExtract.push_back(k);
        }
    }
    Parallel(toExtract.size(), workers, "extracting", [&](size_t k) {
        Sample& s = samples[toExtract[k]];
        // Only a result of 1 counts as a template. Any other result leaves extracted false and
        // lists the image among the failures to extract.
        s.extracted =
            ExtractFeatures(std::span<const uint8_t, kImageSize>(s.image.data(), kImageSize), tables, s.record) == 1;
        // The image is released once extracted, so a large set does not keep every image in memory
        // during the comparisons.
        s.image = {};
    });
    std::vector<std::string> failed;
    std::vector<std::string> withoutTemplate;
    for (const Sample& s : samples) {
        if (!s.extracted) {
            (s.fromRecord ? withoutTemplate : failed).push_back(s.label);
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
    // Rows are the unit of work, so each thread writes one contiguous, disjoint block of scores
    // and needs no locking.
    Parallel(rows, workers, "comparing", [&](size_t a) {
        MatchScratch& scratch = ThreadMatchScratch();
        // Pairs of row a start at index a (n - 1) - a (a - 1) / 2.
        size_t index = a * (rows - 1) - a * (a - 1) / 2;
        for (size_t b = a + 1; b < rows; ++b, ++index) {
            const int32_t score = Compare(kind, samples[a], samples[b], tables, scratch);
            // Negative scores are counted as 0, so both distributions and every rate start at 0.
            scores[index] = std::max(score, 0);
        }
    });
    std::vector<int32_t> genuine;
    std::vector<int32_t> impostor;
    std::vector<size_t> impostorPairs;
    for (size_t k = 0; k < pairs.size(); ++k) {
        const bool sameFinger = samples[pairs[k].first].finger == samples[pairs[k].second].finger;
        (sameFinger ? genuine : impostor).push_back(scores[k]);
        if (!sameFinger) {
            // Keeps the index into pairs and scores, not the score alone, so that the listing can
            // name both samples and rerun their comparison.
            impostorPairs.push_back(k);
        }
    }
    // Every rate needs both sets non-empty. A single finger gives no impostor pair, and one
    // impression per finger gives no genuine pair.
    if (genuine.empty() || impostor.empty()) {
        return line.Failure(genuine.empty() ? "the set has no genuine pair (no finger with two impressions)"
                                            : "the set has no impostor pair (one finger only)");
    }
    const tools::ScoreSets sets(std::move(genuine), std::move(impostor));

    const bool with404 = kind != Kind::T9052;
    // The 404 thresholds serve both kinds that involve a 404 template. Only 9052 against 9052 uses
    // the 9052 table.
    const ThresholdTable& table = with404 ? kThresholds404 : kThresholds9052;
    std::printf("set: %s\n", description.c_str());
    std::printf("comparison: %s\n", kind == Kind::T9052  ? "9052 vs 9052"
                                    : kind == Kind::T404 ? "404 vs 404"
                                                         : "404 vs 9052");
    // Counts the record samples by subtraction, since every sample that was not extracted came
    // from a record.
    const size_t recordCount = samples.size() - toExtract.size();
    if (!toExtract.empty()) {
        PrintFailures("failures to extract", failed, toExtract.size(), "images");
    }
    if (recordCount > 0) {
        PrintFailures("records with fewer than 9 minutiae in the reader's image", withoutTemplate, recordCount,
                      "records");
    }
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
    // Levels are printed from 1 while the table is indexed from 0. The same thresholds also mark
    // the pictures.
    for (size_t level = 0; level < table.size(); ++level) {
        thresholds[level] = table[level];
        const tools::ErrorRates rates = sets.At(table[level]);
        std::printf("%5zu  %9d  %16s  %20s\n", level + 1, table[level], Percent(rates.falseMatch).c_str(),
                    Percent(rates.falseNonMatch).c_str());
    }

    // The impostor pairs that came closest to passing for one finger, highest first.
    const size_t listed = std::min(impostorPairs.size(), static_cast<size_t>(*impostorOption));
    // Sorts only the first listed entries, highest score first, with the lower pair index winning
    // ties. With --impostors 0 nothing is listed.
    std::partial_sort(impostorPairs.begin(), impostorPairs.begin() + static_cast<std::ptrdiff_t>(listed),
                      impostorPairs.end(),
                      [&](size_t x, size_t y) { return scores[x] != scores[y] ? scores[x] > scores[y] : x < y; });
    // With each, how far its matched pairs lie from their partners once aligned: a true
    // placement of one finger lies within a few pixels.
    MatchScratch& listingScratch = ThreadMatchScratch();
    // The parallel pass kept only scores, and its per-thread scratches were overwritten. Each
    // listed pair is therefore compared again to fill listingScratch with its templates and
    // outcome.
    for (size_t k = 0; k < listed; ++k) {
        const auto& [a, b] = pairs[impostorPairs[k]];
        listingScratch.outcome = MatchOutcome{};  // an empty template is scored without the matcher
        Compare(kind, samples[a], samples[b], tables, listingScratch);
        const MatchOutcome& outcome = listingScratch.outcome;
        std::printf("impostor %s %s score %d, %d pairs lying %.1f pixels from their partners\n",
                    samples[a].label.c_str(), samples[b].label.c_str(), scores[impostorPairs[k]], outcome.matched,
                    outcome.matched > 0 ? OutcomeSpread(listingScratch.first, listingScratch.second, outcome) : 0.0);
    }

    std::string failedFolder;
    // The folder is created before any picture is drawn to a path in it. failedFolder names the
    // level that could not be created.
    if (const int error = kit::CreateFolders(outFolder, std::nullopt, &failedFolder); error != 0) {
        return line.Failure("cannot create the folder '" + failedFolder + "': " + std::strerror(error));
    }
    const std::string detPath = (fs::path(outFolder) / "det.png").string();
    const std::string histogramPath = (fs::path(outFolder) / "scores.png").string();
    char eerText[64];
    // The equal error rate shown is the false match rate at the point EqualErrorRate returned, the
    // same figure printed on the EER line.
    std::snprintf(eerText, sizeof eerText, "EER %.2f PER CENT", eer.rates.falseMatch * 100);
    const std::string kindTitle = kind == Kind::T9052  ? "9052 VS 9052"
                                  : kind == Kind::T404 ? "404 VS 404"
                                                       : "404 VS 9052";
    const std::pair<std::string, kit::RgbImage> pictures[] = {
        {detPath, tools::DrawDetCurve(sets, thresholds, "DET, " + kindTitle + ", " + eerText)},
        {histogramPath, tools::DrawScoreHistograms(sets, thresholds, "SCORES, " + kindTitle)},
    };
    // Stops at the first picture that cannot be saved. The gallery is then not written either.
    for (const auto& [path, picture] : pictures) {
        if (const int error = kit::SaveImage(path, picture); error != 0) {
            return line.Failure("cannot write '" + path + "': " + std::strerror(error));
        }
    }
    std::printf("pictures: %s, %s\n", detPath.c_str(), histogramPath.c_str());
    // The gallery comes last, so it is written only when the figures and pictures all succeeded.
    if (!galleryPath.empty()) {
        if (const int error = WriteGallery(galleryPath, samples); error != 0) {
            return line.Failure("cannot write '" + galleryPath + "': " + std::strerror(error));
        }
        std::printf("gallery of %zu records: %s\n", samples.size(), galleryPath.c_str());
    }
    return 0;
}
