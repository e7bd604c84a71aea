#include "tools/image_input.h"

#include <fstream>
#include <iterator>

#include "core/image_geometry.h"
#include "fpsynth/image_files.h"
#include "tools/tiff_image.h"

namespace kestrix::tools {
namespace {

namespace fs = std::filesystem;

// Larger files are refused before they are read.
constexpr std::uintmax_t kLargestImageFile = 64u << 20;

}  // namespace

// The image centred on the reader's 352 x 288, cut where larger and filled with the mean
// grey of its border where smaller.
std::vector<uint8_t> Centred(const std::vector<uint8_t>& pixels, int width, int height)
{
    if (width == kImageWidth && height == kImageHeight) {
        return pixels;
    }
    long border = 0;
    long count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y == 0 || x == 0 || y == height - 1 || x == width - 1) {
                border += pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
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
                out[static_cast<size_t>(y) * kImageWidth + static_cast<size_t>(x)] =
                    pixels[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)];
            }
        }
    }
    return out;
}

// Reads one image file; an error text names the file and what is wrong.
std::optional<std::vector<uint8_t>> ReadReaderImage(const fs::path& path, std::string& error)
{
    std::error_code code;
    const std::uintmax_t size = fs::file_size(path, code);
    if (code || size > kLargestImageFile) {
        error = path.string() + (code ? ": cannot be read: " + code.message() : ": too large for an image read here");
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    if (LooksLikeTiff(bytes)) {
        const TiffImage tiff = DecodeTiff(bytes);
        if (!tiff.error.empty()) {
            error = path.string() + ": " + tiff.error;
            return std::nullopt;
        }
        return Centred(tiff.pixels, tiff.width, tiff.height);
    }
    const fpsynth::DecodedImage decoded = fpsynth::DecodeImage(bytes);
    if (!decoded.image) {
        error = path.string() + ": not an 8-bit grey PGM, PNG or TIFF image: " + decoded.error;
        return std::nullopt;
    }
    return Centred(decoded.image->pixels, decoded.image->width, decoded.image->height);
}

}  // namespace kestrix::tools
