// Arbitrary bytes as a TIFF file: an image whose pixels fill width x height exactly, or a
// reason, never a read outside the bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "tools/tiff_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kit::ImageReading reading = kestrix::tools::DecodeTiff(std::span<const uint8_t>(data, size));
    if (reading.image) {
        const kit::GreyImage& image = *reading.image;
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) ||
            !reading.error.empty()) {
            std::fprintf(stderr, "%d x %d with %zu pixels (%s)\n", image.width, image.height, image.pixels.size(),
                         reading.error.c_str());
            std::abort();
        }
    } else if (reading.error.rfind("TIFF: ", 0) != 0) {
        std::fprintf(stderr, "refused without a reason of its own: '%s'\n", reading.error.c_str());
        std::abort();
    }
    return 0;
}
