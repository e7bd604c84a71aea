// Any bytes given to the image readers are read or refused with a reason; what is read has
// the size its header announced, within the limits, and encodes and reads back to the
// same pixels in both formats.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "base/image/image_files.h"

namespace {

void Check(bool ok, const char* rule)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const kit::RgbImageReading colour = kit::DecodeRgbPng(bytes);
    Check(colour.image.has_value() != !colour.error.empty(), "a colour reading is a picture or a reason");
    if (colour.image) {
        Check(colour.image->rgb.size() == static_cast<size_t>(colour.image->width) * colour.image->height * 3,
              "three bytes a colour pixel");
    }
    const kit::ImageReading reading = kit::DecodeImage(bytes);
    if (!reading.image) {
        Check(!reading.error.empty(), "a refusal says why");
        return 0;
    }
    const kit::GreyImage& image = *reading.image;
    Check(image.width >= 1 && image.width <= kit::kMaxImageSide, "width within the limits");
    Check(image.height >= 1 && image.height <= kit::kMaxImageSide, "height within the limits");
    Check(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height),
          "one byte a pixel");
    for (const kit::ImageFormat format : {kit::ImageFormat::Png, kit::ImageFormat::Pgm}) {
        const kit::ImageReading again = kit::DecodeImage(kit::EncodeImage(image, format));
        Check(again.image && again.image->pixels == image.pixels, "an image reads back from its own file");
    }
    return 0;
}
