#include "tools/tiff_image.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes/byte_order.h"

namespace kestrix::tools {
namespace {

// PackBits gives at most 128 bytes for every 2 it reads.
constexpr uint64_t kMostPackBitsExpansion = 64;

enum Tag : uint16_t {
    kWidth = 256,
    kHeight = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfiguration = 284,
};

enum Type : uint16_t { kByte = 1, kShort = 3, kLong = 4 };

class Reader {
public:
    Reader(std::span<const uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool Has(uint64_t offset, uint64_t length) const { return kit::Holds(bytes_.size(), offset, length); }

    // Fields whose place was checked with Has (a field outside the file would throw).
    uint32_t U16(uint64_t offset) const
    {
        return bigEndian_ ? kit::LoadBe<uint16_t>(bytes_, offset) : kit::LoadLe<uint16_t>(bytes_, offset);
    }

    uint32_t U32(uint64_t offset) const
    {
        return bigEndian_ ? kit::LoadBe<uint32_t>(bytes_, offset) : kit::LoadLe<uint32_t>(bytes_, offset);
    }

    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    std::span<const uint8_t> bytes_;
    bool bigEndian_;
};

struct Field {
    uint16_t type = 0;
    uint32_t count = 0;
    uint64_t valueOffset = 0;  // where the values are: in the entry or elsewhere
    bool present = false;
};

// Value k of a field of bytes, shorts or longs; false when it does not fit the file.
bool ValueOf(const Reader& reader, const Field& field, uint32_t k, uint32_t& value)
{
    const uint64_t size = field.type == kShort ? 2 : field.type == kLong ? 4 : field.type == kByte ? 1 : 0;
    if (size == 0 || k >= field.count || !reader.Has(field.valueOffset + size * k, size)) {
        return false;
    }
    const uint64_t at = field.valueOffset + size * k;
    value = size == 1 ? reader.Bytes()[at] : size == 2 ? reader.U16(at) : reader.U32(at);
    return true;
}

// PackBits into exactly `out.size()` bytes; false when the data runs short or over.
bool UnpackBits(std::span<const uint8_t> in, std::span<uint8_t> out)
{
    size_t i = 0;
    size_t o = 0;
    while (o < out.size()) {
        if (i >= in.size()) {
            return false;
        }
        const auto header = static_cast<int8_t>(in[i++]);
        if (header >= 0) {
            const size_t literal = static_cast<size_t>(header) + 1;
            if (i + literal > in.size() || o + literal > out.size()) {
                return false;
            }
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(i), literal,
                        out.begin() + static_cast<std::ptrdiff_t>(o));
            i += literal;
            o += literal;
        } else if (header != -128) {
            const size_t repeat = static_cast<size_t>(1 - header);
            if (i >= in.size() || o + repeat > out.size()) {
                return false;
            }
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(o), repeat, in[i++]);
            o += repeat;
        }
    }
    return true;
}

kit::ImageReading Refuse(const std::string& reason)
{
    return kit::ImageReading{std::nullopt, "TIFF: " + reason};
}

}  // namespace

bool LooksLikeTiff(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                                 (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

kit::ImageReading DecodeTiff(std::span<const uint8_t> bytes)
{
    if (!LooksLikeTiff(bytes) || bytes.size() < 8) {
        return Refuse("not a TIFF file");
    }
    const Reader reader(bytes, bytes[0] == 'M');
    const uint64_t directory = reader.U32(4);
    if (!reader.Has(directory, 2)) {
        return Refuse("the image directory lies outside the file");
    }
    const uint32_t entries = reader.U16(directory);
    if (!reader.Has(directory + 2, 12ull * entries)) {
        return Refuse("the image directory runs past the end of the file");
    }
    Field fields[kPlanarConfiguration + 1];
    for (uint32_t e = 0; e < entries; ++e) {
        const uint64_t entry = directory + 2 + 12ull * e;
        const uint32_t tag = reader.U16(entry);
        if (tag > kPlanarConfiguration) {
            continue;
        }
        Field& field = fields[tag];
        field.type = static_cast<uint16_t>(reader.U16(entry + 2));
        field.count = reader.U32(entry + 4);
        const uint64_t size = field.type == kShort ? 2 : field.type == kLong ? 4 : 1;
        field.valueOffset = size * field.count <= 4 ? entry + 8 : reader.U32(entry + 8);
        field.present = true;
    }
    const auto single = [&](Tag tag, uint32_t fallback, uint32_t& value) {
        if (!fields[tag].present) {
            value = fallback;
            return true;
        }
        return ValueOf(reader, fields[tag], 0, value);
    };
    uint32_t width = 0, height = 0, bits = 0, compression = 0, photometric = 0, samples = 0, rowsPerStrip = 0,
             planar = 0;
    if (!fields[kWidth].present || !fields[kHeight].present || !fields[kStripOffsets].present ||
        !fields[kStripByteCounts].present) {
        return Refuse("width, height or strips are missing");
    }
    if (!single(kWidth, 0, width) || !single(kHeight, 0, height) || !single(kBitsPerSample, 1, bits) ||
        !single(kCompression, 1, compression) || !single(kPhotometric, 1, photometric) ||
        !single(kSamplesPerPixel, 1, samples) ||
        !single(kRowsPerStrip, std::numeric_limits<uint32_t>::max(), rowsPerStrip) ||
        !single(kPlanarConfiguration, 1, planar)) {
        return Refuse("a field of the image directory lies outside the file");
    }
    if (width == 0 || height == 0 || width > kit::kMaxImageSide || height > kit::kMaxImageSide ||
        static_cast<int64_t>(width) * height > kit::kMaxImagePixels) {
        return Refuse(std::to_string(width) + " x " + std::to_string(height) +
                      " pixels is not an image size read here");
    }
    if (bits != 8 || samples != 1 || planar != 1) {
        return Refuse("not 8-bit grey (" + std::to_string(samples) + " samples of " + std::to_string(bits) + " bits)");
    }
    if (photometric > 1) {
        return Refuse("not a grey image (photometric interpretation " + std::to_string(photometric) + ")");
    }
    if (compression != 1 && compression != 32773) {
        return Refuse("compression " + std::to_string(compression) + " is not read here (only none and PackBits)");
    }
    if (rowsPerStrip == 0) {
        return Refuse("strips of no rows");
    }
    const uint64_t stripRows = std::min<uint64_t>(rowsPerStrip, height);
    const uint64_t strips = (height + stripRows - 1) / stripRows;
    if (fields[kStripOffsets].count != strips || fields[kStripByteCounts].count != strips) {
        return Refuse("the strip tables do not fit the image's rows");
    }

    // Every strip lies inside the file and holds enough bytes for its rows before the
    // pixels' memory is taken: a few bytes of directory cannot ask for 64 MiB.
    struct Strip {
        std::span<const uint8_t> in;
        uint64_t firstRow;
        uint64_t rows;
    };
    std::vector<Strip> stripList;
    stripList.reserve(strips);
    for (uint32_t s = 0; s < strips; ++s) {
        uint32_t offset = 0;
        uint32_t length = 0;
        if (!ValueOf(reader, fields[kStripOffsets], s, offset) ||
            !ValueOf(reader, fields[kStripByteCounts], s, length) || !reader.Has(offset, length)) {
            return Refuse("strip " + std::to_string(s) + " lies outside the file");
        }
        const uint64_t firstRow = s * stripRows;
        const uint64_t rows = std::min<uint64_t>(stripRows, height - firstRow);
        const uint64_t least =
            compression == 1 ? rows * width : (rows * width + kMostPackBitsExpansion - 1) / kMostPackBitsExpansion;
        if (length < least) {
            return Refuse("strip " + std::to_string(s) + " is shorter than its rows");
        }
        stripList.push_back(Strip{bytes.subspan(offset, length), firstRow, rows});
    }

    kit::GreyImage image(static_cast<int>(width), static_cast<int>(height));
    for (size_t s = 0; s < stripList.size(); ++s) {
        const Strip& strip = stripList[s];
        const std::span<uint8_t> out(image.pixels.data() + strip.firstRow * width, strip.rows * width);
        if (compression == 1) {
            std::copy_n(strip.in.begin(), out.size(), out.begin());
        } else if (!UnpackBits(strip.in, out)) {
            return Refuse("strip " + std::to_string(s) + " does not unpack to its rows");
        }
    }
    if (photometric == 0) {  // white is zero
        for (uint8_t& p : image.pixels) {
            p = static_cast<uint8_t>(255 - p);
        }
    }
    return kit::ImageReading{std::move(image), ""};
}

}  // namespace kestrix::tools
