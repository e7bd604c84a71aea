// Arbitrary bytes as a TIFF file: an image whose pixels fill width x height exactly, or a
// reason, never a read outside the bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "tools/tiff_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kestrix::tools::TiffImage image = kestrix::tools::DecodeTiff(std::span<const uint8_t>(data, size));
    const bool read = image.error.empty();
    if (read && (image.width <= 0 || image.height <= 0 ||
                 image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))) {
        std::fprintf(stderr, "%d x %d with %zu pixels\n", image.width, image.height, image.pixels.size());
        std::abort();
    }
    if (!read && !image.pixels.empty()) {
        std::fprintf(stderr, "refused (%s) with pixels\n", image.error.c_str());
        std::abort();
    }
    return 0;
}
