// PGM images: binary (P5) and plain (P2) grey of at most 8 bits.
#include <string>

#include "base/image/image_files.h"

namespace kit {
namespace {

bool IsBlank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

class HeaderReader {
public:
    explicit HeaderReader(std::span<const uint8_t> bytes, size_t pos) : bytes_(bytes), pos_(pos) {}

    // The next decimal number after blanks and comments; -1 when there is none, -2 when it
    // has more digits than any field may.
    int64_t Number()
    {
        SkipBlanksAndComments();
        int64_t value = -1;
        int digits = 0;
        while (pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9') {
            if (++digits > 9) {
                return -2;
            }
            value = (value < 0 ? 0 : value * 10) + (bytes_[pos_] - '0');
            ++pos_;
        }
        return value;
    }

    // The single blank that ends a header.
    bool HeaderEnd()
    {
        if (pos_ >= bytes_.size() || !IsBlank(bytes_[pos_])) {
            return false;
        }
        ++pos_;
        return true;
    }

    size_t Position() const { return pos_; }
    size_t Remaining() const { return bytes_.size() - pos_; }

private:
    void SkipBlanksAndComments()
    {
        while (pos_ < bytes_.size()) {
            if (IsBlank(bytes_[pos_])) {
                ++pos_;
            } else if (bytes_[pos_] == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r') {
                    ++pos_;
                }
            } else {
                break;
            }
        }
    }

    std::span<const uint8_t> bytes_;
    size_t pos_;
};

ImageReading Refuse(std::string why)
{
    return ImageReading{std::nullopt, "PGM: " + std::move(why)};
}

uint8_t Scale(int64_t level, int64_t maximum)
{
    return static_cast<uint8_t>((level * 255 + maximum / 2) / maximum);
}

// What may follow the pixels: nothing, blanks, or the next image of a multi-image file.
bool EndsWell(std::span<const uint8_t> rest)
{
    size_t at = 0;
    while (at < rest.size() && IsBlank(rest[at])) {
        ++at;
    }
    return at == rest.size() ||
           (rest.size() - at >= 2 && rest[at] == 'P' && rest[at + 1] >= '1' && rest[at + 1] <= '7');
}

}  // namespace

std::vector<uint8_t> EncodePgm(const GreyImage& image)
{
    const std::string header = "P5\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    return out;
}

ImageReading DecodePgm(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '2')) {
        return Refuse("no P5 or P2 signature");
    }
    const bool plain = bytes[1] == '2';
    HeaderReader reader(bytes, 2);
    const int64_t width = reader.Number();
    const int64_t height = reader.Number();
    if (width < 0 || height < 0) {
        return Refuse("header incomplete or malformed: no image size");
    }
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels) {
        return Refuse("image size " + std::to_string(width) + " x " + std::to_string(height) + " outside 1 to " +
                      std::to_string(kMaxImageSide) + " pixels a side");
    }
    const int64_t maximum = reader.Number();
    if (maximum < 0) {
        return Refuse("header incomplete or malformed: no maximum grey value");
    }
    if (maximum < 1 || maximum > 255) {
        return Refuse(maximum > 255 ? "16-bit grey levels (maximum " + std::to_string(maximum) +
                                          ") are not supported; the maximum grey value must be 1 to 255"
                                    : "maximum grey value 0");
    }
    if (!reader.HeaderEnd()) {
        return Refuse("no blank after the header");
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The pixels' memory is taken only once the file has bytes enough for them.
    if (!plain) {
        if (reader.Remaining() < count || !EndsWell(bytes.subspan(reader.Position() + count))) {
            return Refuse("pixel data is " + std::to_string(reader.Remaining()) + " bytes, expected " +
                          std::to_string(count));
        }
        GreyImage image(static_cast<int>(width), static_cast<int>(height));
        const auto raster = bytes.subspan(reader.Position(), count);
        for (size_t i = 0; i < count; ++i) {
            if (raster[i] > maximum) {
                return Refuse("grey level above the maximum " + std::to_string(maximum));
            }
            image.pixels[i] = maximum == 255 ? raster[i] : Scale(raster[i], maximum);
        }
        return ImageReading{std::move(image), {}};
    }
    // A plain image needs at least two bytes a pixel.
    if (reader.Remaining() < 2 * count - 1) {
        return Refuse("fewer grey levels than pixels");
    }
    GreyImage image(static_cast<int>(width), static_cast<int>(height));
    for (size_t i = 0; i < count; ++i) {
        const int64_t level = reader.Number();
        if (level < 0) {
            return Refuse("grey level " + std::to_string(i + 1) + " of " + std::to_string(count) +
                          " missing or malformed");
        }
        if (level > maximum) {
            return Refuse("grey level above the maximum " + std::to_string(maximum));
        }
        image.pixels[i] = Scale(level, maximum);
    }
    return ImageReading{std::move(image), {}};
}

}  // namespace kit
