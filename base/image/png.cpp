// PNG of 8-bit grey and RGB images: chunks with their CRCs, one zlib stream of filtered
// rows. Writing picks for each row the filter whose output has the smallest sum of
// magnitudes; reading takes 8-bit grey only.
#include <zlib.h>

#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "base/bytes/byte_order.h"
#include "base/image/image_files.h"

namespace kit {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kGreyColourType = 0;
constexpr uint8_t kRgbColourType = 2;

void PutChunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data)
{
    AppendBe<uint32_t>(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    AppendBe<uint32_t>(out, static_cast<uint32_t>(crc));
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

// The value a row filter predicts a byte from: the byte one pixel to the left, the byte
// above and the byte above that left one.
int Predictor(int type, int left, int up, int upLeft)
{
    switch (type) {
        case 1:
            return left;
        case 2:
            return up;
        case 3:
            return (left + up) / 2;
        case 4:
            return Paeth(left, up, upLeft);
        default:
            return 0;
    }
}

// Filters one row of rowBytes bytes (pixel bytes bpp apart) against the row above.
void FilterRow(int type, const uint8_t* row, const uint8_t* above, size_t rowBytes, size_t bpp, uint8_t* out)
{
    for (size_t x = 0; x < rowBytes; ++x) {
        const int left = x >= bpp ? row[x - bpp] : 0;
        const int upLeft = x >= bpp ? above[x - bpp] : 0;
        out[x] = static_cast<uint8_t>(row[x] - Predictor(type, left, above[x], upLeft));
    }
}

std::vector<uint8_t> Encode(int width, int height, const uint8_t* pixels, size_t bpp, uint8_t colourType)
{
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    const size_t rows = static_cast<size_t>(height);
    std::vector<uint8_t> filtered((rowBytes + 1) * rows);
    const std::vector<uint8_t> zeros(rowBytes, 0);
    std::vector<uint8_t> trial(rowBytes);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = pixels + y * rowBytes;
        const uint8_t* above = y > 0 ? row - rowBytes : zeros.data();
        uint8_t* out = filtered.data() + y * (rowBytes + 1);
        uint64_t bestCost = std::numeric_limits<uint64_t>::max();
        for (int type = 0; type <= 4; ++type) {
            FilterRow(type, row, above, rowBytes, bpp, trial.data());
            uint64_t cost = 0;
            for (const uint8_t v : trial) {
                cost += v < 128 ? v : 256u - v;
            }
            if (cost < bestCost) {
                bestCost = cost;
                out[0] = static_cast<uint8_t>(type);
                if (rowBytes > 0) {
                    std::memcpy(out + 1, trial.data(), rowBytes);
                }
            }
        }
    }
    uLongf compressedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, filtered.data(), static_cast<uLong>(filtered.size()), 6) !=
        Z_OK) {
        return {};
    }
    compressed.resize(compressedSize);

    std::vector<uint8_t> out(std::begin(kPngSignature), std::end(kPngSignature));
    std::vector<uint8_t> header;
    AppendBe<uint32_t>(header, static_cast<uint32_t>(width));
    AppendBe<uint32_t>(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8 bits, deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", compressed);
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace

std::vector<uint8_t> EncodePng(const GreyImage& image)
{
    return Encode(image.width, image.height, image.pixels.data(), 1, kGreyColourType);
}

std::vector<uint8_t> EncodePng(const RgbImage& image)
{
    return Encode(image.width, image.height, image.rgb.data(), 3, kRgbColourType);
}

namespace {

struct Raster {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;  // rows of width * bpp bytes, unfiltered
    std::string error;
};

Raster Refused(std::string why)
{
    Raster raster;
    raster.error = "PNG: " + std::move(why);
    return raster;
}

// The pixels of an 8-bit PNG of the colour type asked for (bpp bytes a pixel).
Raster DecodeRaster(std::span<const uint8_t> bytes, uint8_t colourType, size_t bpp, const char* kind)
{
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 8) != 0) {
        return Refused("no PNG signature");
    }
    size_t pos = 8;
    bool haveHeader = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> compressed;
    for (bool ended = false; !ended;) {
        if (!Holds(bytes.size(), pos, 12)) {
            return Refused("truncated chunk");
        }
        const uint32_t length = LoadBe<uint32_t>(bytes, pos);
        if (length > 0x7FFFFFFFu || !Holds(bytes.size(), pos + 12, length)) {
            return Refused("chunk longer than the file");
        }
        const std::span<const uint8_t> typeAndData = bytes.subspan(pos + 4, 4 + static_cast<size_t>(length));
        const std::span<const uint8_t> data = typeAndData.subspan(4);
        const uint32_t storedCrc = LoadBe<uint32_t>(bytes, pos + 8 + length);
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), typeAndData.data(), static_cast<uInt>(typeAndData.size()));
        if (static_cast<uint32_t>(crc) != storedCrc) {
            return Refused("chunk CRC mismatch");
        }
        pos += 12 + static_cast<size_t>(length);
        const std::string name(reinterpret_cast<const char*>(typeAndData.data()), 4);
        if (!haveHeader && name != "IHDR") {
            return Refused("IHDR is not the first chunk");
        }
        if (name == "IHDR") {
            if (haveHeader || length != 13) {
                return Refused("bad IHDR");
            }
            width = LoadBe<uint32_t>(data, 0);
            height = LoadBe<uint32_t>(data, 4);
            if (data[8] != 8 || data[9] != colourType) {
                return Refused(std::string("only ") + kind + " images are read");
            }
            if (data[10] != 0 || data[11] != 0 || data[12] != 0) {
                return Refused("unknown compression or filter method, or interlaced");
            }
            if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
                static_cast<int64_t>(width) * height > kMaxImagePixels) {
                return Refused("image size out of range");
            }
            haveHeader = true;
        } else if (name == "IDAT") {
            compressed.insert(compressed.end(), data.begin(), data.end());
        } else if (name == "IEND") {
            ended = true;
        } else if ((typeAndData[0] & 0x20) == 0) {
            return Refused("unknown critical chunk " + name);
        }
    }
    if (compressed.size() > std::numeric_limits<uInt>::max()) {
        return Refused("image data too large");
    }
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    std::vector<uint8_t> filtered((rowBytes + 1) * height);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return Refused("cannot start inflating");
    }
    stream.next_in = compressed.data();
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = filtered.data();
    stream.avail_out = static_cast<uInt>(filtered.size());
    const int status = inflate(&stream, Z_FINISH);
    const bool complete = status == Z_STREAM_END && stream.avail_out == 0 && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!complete) {
        return Refused("image data does not inflate to exactly the image size");
    }
    Raster raster;
    raster.width = width;
    raster.height = height;
    raster.bytes.resize(rowBytes * height);
    const std::vector<uint8_t> zeros(rowBytes, 0);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t type = filtered[y * (rowBytes + 1)];
        if (type > 4) {
            return Refused("unknown row filter");
        }
        const uint8_t* in = filtered.data() + y * (rowBytes + 1) + 1;
        uint8_t* row = raster.bytes.data() + y * rowBytes;
        const uint8_t* above = y > 0 ? row - rowBytes : zeros.data();
        for (size_t x = 0; x < rowBytes; ++x) {
            const int left = x >= bpp ? row[x - bpp] : 0;
            const int upLeft = x >= bpp ? above[x - bpp] : 0;
            row[x] = static_cast<uint8_t>(in[x] + Predictor(type, left, above[x], upLeft));
        }
    }
    return raster;
}

}  // namespace

ImageReading DecodePng(std::span<const uint8_t> bytes)
{
    Raster raster = DecodeRaster(bytes, kGreyColourType, 1, "8-bit grey");
    if (!raster.error.empty()) {
        return ImageReading{std::nullopt, std::move(raster.error)};
    }
    GreyImage image;
    image.width = static_cast<int>(raster.width);
    image.height = static_cast<int>(raster.height);
    image.pixels = std::move(raster.bytes);
    return ImageReading{std::move(image), {}};
}

RgbImageReading DecodeRgbPng(std::span<const uint8_t> bytes)
{
    Raster raster = DecodeRaster(bytes, kRgbColourType, 3, "8-bit RGB");
    if (!raster.error.empty()) {
        return RgbImageReading{std::nullopt, std::move(raster.error)};
    }
    RgbImage image;
    image.width = static_cast<int>(raster.width);
    image.height = static_cast<int>(raster.height);
    image.rgb = std::move(raster.bytes);
    return RgbImageReading{std::move(image), {}};
}

}  // namespace kit
