// Conversions of extracted feature records through ISO records and back, per record on
// one core, beside the reader library's own template builder (what the conversion back
// must run anyway) measured in the same run.
//
//     kestrix_interchange_bench [--prints N] [--rounds R]

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "extract/extractor.h"
#include "extract/template_builder.h"
#include "fpsynth/dataset.h"
#include "fpsynth/impression.h"
#include "fpsynth/master.h"
#include "kestrix/interchange/kit_conversion.h"
#include "kestrix/interchange/record_reader.h"
#include "kestrix/interchange/record_writer.h"

namespace {

using namespace kestrix;
using namespace kestrix::interchange;

// Processor time of this thread in microseconds: what one core spends, whatever else the
// machine runs.
double Now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

int Option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return std::max(1, std::atoi(argv[i + 1]));
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    const int prints = Option(argc, argv, "--prints", 20);
    const int rounds = Option(argc, argv, "--rounds", 200);
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);

    std::vector<std::vector<uint8_t>> features;
    for (int finger = 0; finger < prints; ++finger) {
        fpsynth::MasterOptions m;
        m.seed = fpsynth::FingerSeed(17, finger);
        const auto master = fpsynth::MasterFingerprint::Generate(m);
        const fpsynth::Impression impression =
            fpsynth::RenderImpression(master, fpsynth::CleanImpressionOptions(kImageWidth, kImageHeight, finger));
        std::vector<uint8_t> record(kFeatureRecordSize);
        if (ExtractFeatures(std::span<const uint8_t, kImageSize>(impression.image.pixels.data(), kImageSize), tables,
                            std::span<uint8_t, kFeatureRecordSize>(record.data(), kFeatureRecordSize)) == 1) {
            features.push_back(std::move(record));
        }
    }
    std::vector<std::vector<uint8_t>> records;
    size_t minutiae = 0;
    for (const auto& feature : features) {
        const KitTemplateReading read = ReadKitTemplate(feature);
        minutiae += read.kitTemplate->minutiae.size();
        records.push_back(WriteMinutiaeRecord(RecordFromKitTemplate(*read.kitTemplate, RecordFormat::Iso)).bytes);
    }

    double toRecord = 0;
    double fromRecord = 0;
    double builderAlone = 0;
    size_t checksum = 0;
    std::array<uint8_t, kTemplate9052Size> block{};
    // Each kind of work in a pass of its own over all records, so each finds the caches
    // as it leaves them.
    for (int round = 0; round < rounds; ++round) {
        double start = Now();
        for (const auto& feature : features) {
            const KitTemplateReading read = ReadKitTemplate(feature);
            checksum += WriteMinutiaeRecord(RecordFromKitTemplate(*read.kitTemplate, RecordFormat::Iso)).bytes.size();
        }
        toRecord += Now() - start;

        start = Now();
        for (const auto& bytes : records) {
            const RecordReading record = ReadMinutiaeRecord(bytes, RecordFormat::Iso);
            const KitListConversion list = ListFromRecord(*record.record, 0);
            checksum += BuildKitTemplate(*list.list, KitTemplateKind::FeatureRecord).bytes[0];
        }
        fromRecord += Now() - start;

        start = Now();
        for (const auto& feature : features) {
            BuildTemplate9052(
                std::span<const uint8_t, kTemplate404Size>(feature.data() + kTemplate9052Size, kTemplate404Size),
                nullptr, tables.angles, block);
            checksum += block[0];
        }
        builderAlone += Now() - start;
    }
    const double count = static_cast<double>(rounds) * static_cast<double>(features.size());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("interchange: %zu extracted feature records (%.0f minutiae each on average), %d rounds, one core\n",
                features.size(), static_cast<double>(minutiae) / static_cast<double>(features.size()), rounds);
    std::printf("  feature record -> ISO record (read, convert, write)      %8.2f us per record\n", toRecord / count);
    std::printf("  ISO record -> feature record (read, place, build 9052)   %8.2f us per record\n", fromRecord / count);
    std::printf("  baseline: the template builder alone on the same lists  %8.2f us per record\n",
                builderAlone / count);
    std::printf("  peak memory %ld MB (checksum %zu)\n", usage.ru_maxrss / 1024, checksum);
    return 0;
}
