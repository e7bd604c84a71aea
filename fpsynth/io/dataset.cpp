/*
 * Writes a data set. For each finger number it generates the master from a derived seed, renders
 * every impression with its own derived seed, and writes the image and its ground-truth text side
 * by side. Worker threads share the fingers through an atomic counter, and the calling thread
 * works as well. Every seed depends only on the data set seed and the finger and impression
 * numbers, so no file depends on which thread produced it. The first error stops further fingers
 * and is the one reported.
 */
#include "fpsynth/dataset.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/platform/files.h"
#include "core/random.h"
#include "fpsynth/ground_truth.h"

namespace fpsynth {
namespace {

bool WriteBytes(const std::filesystem::path& path, const void* data, size_t size)
{
    // WriteWholeFile returns 0 on success, so any errno becomes false.
    return kit::WriteWholeFile(path.string(), std::string_view(static_cast<const char*>(data), size)) == 0;
}

}  // namespace

uint64_t FingerSeed(uint64_t datasetSeed, int finger)
{
    return DeriveSeed(datasetSeed, static_cast<uint64_t>(finger));
}

uint64_t ImpressionSeed(uint64_t masterSeed, int impression)
{
    return DeriveSeed(masterSeed, 0x10000ull + static_cast<uint64_t>(impression));
}

std::string ImpressionName(int finger, int impression)
{
    char name[32];
    // For example, finger 12, impression 3 gives "f0012_3". Finger numbers above 9999 take five
    // digits, and 32 bytes hold any pair of ints.
    std::snprintf(name, sizeof name, "f%04d_%d", finger, impression);
    return name;
}

MasterFingerprint DatasetMaster(const DatasetOptions& options, int finger)
{
    MasterOptions master;
    master.seed = FingerSeed(options.seed, finger);
    if (options.classes == ClassMix::Balanced) {
        // Classes cycle by finger number: finger 1 is an arch, finger 4 a right loop and finger 6
        // an arch again. Under Natural the class is left to Generate.
        master.patternClass = kPatternClasses[static_cast<size_t>(finger - 1) % kPatternClasses.size()];
    }
    return MasterFingerprint::Generate(master);
}

DatasetResult WriteDataset(const DatasetOptions& options)
{
    DatasetResult result;
    if (options.fingers < 1 || options.fingers > 100000 || options.impressions < 1 || options.impressions > 1000) {
        result.error = "fingers must be 1 to 100000 and impressions 1 to 1000";
        return result;
    }
    const std::filesystem::path folder(options.folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // This fails both when creation reports an error and when the path exists but is not a folder.
    if (error || !std::filesystem::is_directory(folder)) {
        result.error = "cannot create the folder " + options.folder;
        return result;
    }
    const char* extension = options.format == kit::ImageFormat::Png ? ".png" : ".pgm";

    // Fingers are independent; workers take the next one until none is left.
    std::atomic<int> nextFinger{1};
    std::atomic<int> images{0};
    std::atomic<long long> minutiae{0};
    std::mutex errorLock;
    const auto work = [&] {
        for (;;) {
            // fetch_add hands each finger number to exactly one worker.
            const int finger = nextFinger.fetch_add(1);
            if (finger > options.fingers) {
                return;
            }
            try {
                const MasterFingerprint master = DatasetMaster(options, finger);
                for (int i = 1; i <= options.impressions; ++i) {
                    // Each impression copies the shared options and replaces only the seed.
                    ImpressionOptions impressionOptions = options.impression;
                    impressionOptions.seed = ImpressionSeed(master.Seed(), i);
                    const Impression impression = RenderImpression(master, impressionOptions);
                    const std::string name = ImpressionName(finger, i);
                    GroundTruth truth;
                    truth.image = name + extension;
                    truth.width = impression.image.width;
                    truth.height = impression.image.height;
                    truth.patternClass = master.Class();
                    truth.masterSeed = master.Seed();
                    truth.impressionSeed = impressionOptions.seed;
                    truth.singularPoints = impression.singularPoints;
                    truth.minutiae = impression.minutiae;
                    const std::vector<uint8_t> bytes = kit::EncodeImage(impression.image, options.format);
                    const std::string text = FormatGroundTruth(truth);
                    // Both files must be written; a failure throws, and the error is handled in
                    // the catch below together with exceptions from generation, rendering and
                    // encoding.
                    if (!WriteBytes(folder / truth.image, bytes.data(), bytes.size()) ||
                        !WriteBytes(folder / (name + ".txt"), text.data(), text.size())) {
                        throw std::runtime_error("cannot write " + (folder / truth.image).string());
                    }
                    ++images;
                    minutiae += static_cast<long long>(truth.minutiae.size());
                }
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> lock(errorLock);
                // The lock is needed because several workers can fail at once, and only the first
                // message is kept.
                if (result.error.empty()) {
                    result.error = e.what();
                }
                // Moving the counter past the last finger makes every other worker stop at its
                // next fetch; fingers already in progress still finish.
                nextFinger = options.fingers + 1;
                return;
            }
        }
    };
    unsigned threads =
        options.threads > 0 ? static_cast<unsigned>(options.threads) : std::thread::hardware_concurrency();
    threads = threads == 0 ? 1 : threads;
    // There are never more threads than fingers; for example 3 fingers on 8 processors use 3
    // threads.
    threads = threads > static_cast<unsigned>(options.fingers) ? static_cast<unsigned>(options.fingers) : threads;
    std::vector<std::thread> workers;
    // Counting starts at 1 because the calling thread runs work itself as the last worker.
    for (unsigned t = 1; t < threads; ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    // After an error these counts still include every image written before the workers stopped.
    result.images = images;
    result.minutiae = minutiae;
    return result;
}

}  // namespace fpsynth
