// Arbitrary images through the whole extraction: it must never read or write outside its
// buffers, and the record it writes is either all zero (result 0) or a well-formed feature
// record (result 1).
//
// Bytes: the first chooses how the rest becomes a 352 x 288 image. Even: the rest is
// repeated over the image. Odd: stripes of the period (4..19 pixels), direction and
// contrast given by the next three bytes, with the rest repeated over them as noise, so
// that the later stages (thinning, spurs, joins) get ridges to work on.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/algorithm_tables.h"
#include "extract/extractor.h"
#include "testing/record_check.h"

namespace {

std::vector<uint8_t> ImageOf(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(kestrix::kImageSize, 0);
    if (size == 0) {
        return image;
    }
    const uint8_t mode = data[0];
    const uint8_t* rest = data + 1;
    size_t restSize = size - 1;
    if (mode % 2 == 0 || restSize < 3) {
        for (size_t i = 0; i < image.size() && restSize > 0; ++i) {
            image[i] = rest[i % restSize];
        }
        return image;
    }
    const double period = 4 + rest[0] % 16;
    const double angle = rest[1] * 3.14159265358979 / 256.0;
    const double contrast = rest[2] / 2.0;
    rest += 3;
    restSize -= 3;
    for (int y = 0; y < kestrix::kImageHeight; ++y) {
        for (int x = 0; x < kestrix::kImageWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kestrix::kImageWidth + static_cast<size_t>(x);
            const double across = x * std::cos(angle) + y * std::sin(angle);
            const double noise = restSize > 0 ? rest[i % restSize] - 128.0 : 0.0;
            const double level = 128.0 + contrast * std::cos(2 * 3.14159265358979 * across / period) + noise / 4;
            image[i] = static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, level))));
        }
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kestrix::AlgorithmTables tables = [] {
        kestrix::AlgorithmTables built;
        kestrix::BuildAlgorithmTables(built);
        return built;
    }();
    const std::vector<uint8_t> image = ImageOf(data, size);
    std::vector<uint8_t> record(kestrix::kFeatureRecordSize, 0xEE);
    const int result =
        kestrix::ExtractFeatures(std::span<const uint8_t, kestrix::kImageSize>(image.data(), image.size()), tables,
                                 std::span<uint8_t, kestrix::kFeatureRecordSize>(record.data(), record.size()));
    const std::string problem = kestrix::testing::CheckFeatureRecord(
        std::span<const uint8_t, kestrix::kFeatureRecordSize>(record.data(), record.size()));
    const bool zero = std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0; });
    if (!problem.empty() || (result == 0) != zero || (result != 0 && result != 1)) {
        std::fprintf(stderr, "result %d, record: %s\n", result, problem.empty() ? "zero mismatch" : problem.c_str());
        std::abort();
    }
    return 0;
}
