#include "tools/image_input.h"

#include "base/bytes/byte_order.h"
#include "base/image/image_files.h"
#include "base/platform/files.h"
#include "core/image_geometry.h"
#include "tools/tiff_image.h"

namespace kestrix::tools {

std::vector<uint8_t> Centred(const kit::GreyImage& image)
{
    const int width = image.width;
    const int height = image.height;
    if (width == kImageWidth && height == kImageHeight) {
        return image.pixels;
    }
    long border = 0;
    long count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y == 0 || x == 0 || y == height - 1 || x == width - 1) {
                border += image.at(x, y);
                ++count;
            }
        }
    }
    std::vector<uint8_t> out(kImageSize, static_cast<uint8_t>(count > 0 ? border / count : 0));
    const int top = (kImageHeight - height) / 2;
    const int left = (kImageWidth - width) / 2;
    for (int y = 0; y < kImageHeight; ++y) {
        const int sy = y - top;
        if (sy < 0 || sy >= height) {
            continue;
        }
        for (int x = 0; x < kImageWidth; ++x) {
            const int sx = x - left;
            if (sx >= 0 && sx < width) {
                out[static_cast<size_t>(y) * kImageWidth + static_cast<size_t>(x)] = image.at(sx, sy);
            }
        }
    }
    return out;
}

std::optional<std::vector<uint8_t>> DecodeReaderImage(std::span<const uint8_t> bytes, const std::string& path,
                                                      std::string& error)
{
    const kit::ImageReading decoded = LooksLikeTiff(bytes) ? DecodeTiff(bytes) : kit::DecodeImage(bytes);
    if (!decoded.image) {
        error = path + ": not an 8-bit grey PGM, PNG or TIFF image: " + decoded.error;
        return std::nullopt;
    }
    return Centred(*decoded.image);
}

std::optional<std::vector<uint8_t>> ReadReaderImage(const std::string& path, std::string& error)
{
    const kit::FileRead read = kit::ReadWholeFile(path, kit::kMaxImageFileSize);
    if (read.status != kit::ReadStatus::Read) {
        error = path + ": cannot be read: " + kit::DescribeRead(read, kit::kMaxImageFileSize);
        return std::nullopt;
    }
    return DecodeReaderImage(kit::AsBytes(read.bytes), path, error);
}

}  // namespace kestrix::tools
