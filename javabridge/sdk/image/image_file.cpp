#include "image/image_file.h"

#include <string_view>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/platform/files.h"
#include "dactis/dactis.h"
#include "image/bmp_file.h"

namespace dactis {
namespace {

// Far above any fingerprint image the SDK takes (4096 x 4096 x 3 plus headers), small
// enough that a wrong path to a huge file fails quickly.
constexpr size_t kMaxFileSize = 64 << 20;

}  // namespace

int SaveGreyImage(const fpsynth::GreyImage& image, const std::string& path, int format)
{
    std::vector<uint8_t> bytes;
    switch (format) {
        case DC_IMAGE_FORMAT_BMP:
            bytes = EncodeBmp(image);
            break;
        case DC_IMAGE_FORMAT_PNG:
            bytes = kit::EncodePng(image);
            break;
        case DC_IMAGE_FORMAT_PGM:
            bytes = kit::EncodePgm(image);
            break;
        default:
            return DC_ERROR_INVALID_FORMAT;
    }
    const int error =
        kit::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return error == 0 ? DC_OK : DC_ERROR_FILE;
}

kit::ImageReading DecodeImageFile(std::span<const uint8_t> bytes)
{
    kit::ImageReading decoded = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'
                                    ? DecodeBmp(bytes, DC_MAX_IMAGE_SIDE)
                                    : kit::DecodeImage(bytes);
    if (decoded.image && (decoded.image->width > DC_MAX_IMAGE_SIDE || decoded.image->height > DC_MAX_IMAGE_SIDE)) {
        decoded.image.reset();
        decoded.error = "image larger than the SDK takes";
    }
    return decoded;
}

LoadedImage LoadGreyImage(const std::string& path)
{
    LoadedImage loaded;
    const kit::FileRead read = kit::ReadWholeFile(path, kMaxFileSize);
    if (read.status != kit::ReadStatus::Read) {
        loaded.result = read.status == kit::ReadStatus::TooLarge ? DC_ERROR_FILE_FORMAT : DC_ERROR_FILE;
        return loaded;
    }
    kit::ImageReading decoded = DecodeImageFile(kit::AsBytes(read.bytes));
    if (!decoded.image) {
        loaded.result = DC_ERROR_FILE_FORMAT;
        return loaded;
    }
    loaded.result = DC_OK;
    loaded.image = std::move(*decoded.image);
    return loaded;
}

}  // namespace dactis
