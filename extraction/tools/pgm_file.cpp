/*
 * Parses binary (P5) and plain (P2) PGM bytes into an 8-bit image, rescaling levels from the
 * file's maximum to the range 0 to 255. A Reader walks the bytes after the two-character
 * signature. It reads width, height and maximum as decimal numbers separated by blanks and #
 * comments, then the single blank that ends the header. Every refusal returns no image and a
 * reason prefixed by Refuse; a successful reading has an empty reason.
 */
#include "tools/pgm_file.h"

#include "core/geometry.h"

namespace fenrax::tools {
namespace {

bool IsBlank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // The next decimal number after blanks and comments; -1 when there is none, -2 when it
    // has more digits than any field may.
    int64_t Number()
    {
        SkipBlanksAndComments();
        int64_t value = -1;
        int digits = 0;
        // For example, blanks followed by "640" give 640, while a letter in that position gives
        // -1. The nine-digit cap keeps the value below 10^9, so it cannot overflow.
        while (pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9') {
            if (++digits > 9) {
                return -2;
            }
            // value starts at -1 to mean "no digit yet", so the first digit replaces it rather
            // than being added to it.
            value = (value < 0 ? 0 : value * 10) + (bytes_[pos_] - '0');
            ++pos_;
        }
        return value;
    }

    // The single blank that ends a header.
    bool HeaderEnd()
    {
        // Only one blank is consumed, because the binary raster may begin with a byte that equals
        // a blank character.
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
                // The comment runs to the end of its line; the line break itself is then skipped
                // as a blank on the next pass.
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r') {
                    ++pos_;
                }
            } else {
                break;
            }
        }
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

PgmReading Refuse(std::string why)
{
    return PgmReading{std::nullopt, "not a usable PGM image: " + std::move(why)};
}

uint8_t Scale(int64_t level, int64_t maximum)
{
    // This rounds to the nearest level; for example level 7 of maximum 15 gives (1785 + 7) / 15 =
    // 119. ReadPgm checks that maximum is at least 1 before calling this.
    return static_cast<uint8_t>((level * 255 + maximum / 2) / maximum);
}

}  // namespace

PgmReading ReadPgm(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '2')) {
        return Refuse("no P5 or P2 signature");
    }
    const bool plain = bytes[1] == '2';
    Reader reader(bytes.subspan(2));
    const int64_t width = reader.Number();
    const int64_t height = reader.Number();
    const int64_t maximum = reader.Number();
    // A negative value also catches -2, a number with too many digits.
    if (width < 0 || height < 0 || maximum < 0) {
        return Refuse("header incomplete or malformed");
    }
    if (width < 1 || height < 1 || width > kMaximumRawSide || height > kMaximumRawSide) {
        return Refuse("size " + std::to_string(width) + " x " + std::to_string(height) + " outside 1 to " +
                      std::to_string(kMaximumRawSide) + " pixels a side");
    }
    if (maximum < 1 || maximum > 255) {
        return Refuse(maximum > 255 ? "16-bit grey levels (maximum " + std::to_string(maximum) + ") are not supported"
                                    : "maximum grey value 0");
    }
    if (!reader.HeaderEnd()) {
        return Refuse("no blank after the header");
    }
    PgmImage image;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!plain) {
        // Bytes beyond the raster are ignored, because only count bytes are taken.
        if (reader.Remaining() < count) {
            return Refuse("pixel data is " + std::to_string(reader.Remaining()) + " bytes, expected " +
                          std::to_string(count));
        }
        // Adding 2 is needed because the Reader's span starts after the signature.
        const auto raster = bytes.subspan(2 + reader.Position(), count);
        image.pixels.reserve(count);
        for (const uint8_t level : raster) {
            if (level > maximum) {
                return Refuse("grey level above the maximum " + std::to_string(maximum));
            }
            image.pixels.push_back(Scale(level, maximum));
        }
        return PgmReading{std::move(image), {}};
    }
    // A plain image needs at least two bytes a pixel; checking first bounds the memory.
    if (reader.Remaining() < 2 * count - 1) {
        return Refuse("fewer grey levels than pixels");
    }
    image.pixels.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const int64_t level = reader.Number();
        if (level < 0) {
            return Refuse("grey level " + std::to_string(i + 1) + " of " + std::to_string(count) +
                          " missing or malformed");
        }
        if (level > maximum) {
            return Refuse("grey level above the maximum " + std::to_string(maximum));
        }
        image.pixels.push_back(Scale(level, maximum));
    }
    return PgmReading{std::move(image), {}};
}

}  // namespace fenrax::tools
