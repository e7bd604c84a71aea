#include "base/image/image_files.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "base/bytes/byte_order.h"
#include "base/platform/files.h"

namespace kit {

std::vector<uint8_t> EncodeImage(const GreyImage& image, ImageFormat format)
{
    return format == ImageFormat::Png ? EncodePng(image) : EncodePgm(image);
}

ImageReading DecodeImage(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '2')) {
        return DecodePgm(bytes);
    }
    return DecodePng(bytes);
}

ImageFormat FormatOfFileName(const std::string& path)
{
    std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".pgm" ? ImageFormat::Pgm : ImageFormat::Png;
}

namespace {

int Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

int SaveImage(const std::string& path, const GreyImage& image)
{
    return Save(path, EncodeImage(image, FormatOfFileName(path)));
}

int SaveImage(const std::string& path, const RgbImage& image)
{
    return Save(path, EncodePng(image));
}

ImageReading LoadImage(const std::string& path)
{
    const FileRead read = ReadWholeFile(path, kMaxImageFileSize);
    if (read.status != ReadStatus::Read) {
        return ImageReading{std::nullopt, path + ": cannot read: " + DescribeRead(read, kMaxImageFileSize)};
    }
    ImageReading reading = DecodeImage(AsBytes(read.bytes));
    if (!reading.image) {
        reading.error = path + ": " + reading.error;
    }
    return reading;
}

}  // namespace kit
