#include "base/text/windows_text.h"

#include <array>
#include <cstdint>

#include "base/text/unicode.h"

namespace kit {
namespace {

// Unicode characters of the bytes 0x80 to 0x9F in Windows-1252; the other bytes are
// their own code points.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int Windows1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    for (size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == c) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

WindowsFileText DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<uint8_t>(bytes[i]);
        const auto second = static_cast<uint8_t>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    WindowsFileText decoded;
    decoded.encoding = bigEndian ? TextEncoding::Utf16BigEndian : TextEncoding::Utf16LittleEndian;
    decoded.byteOrderMark = true;
    decoded.text = Utf8FromUtf16(units);
    if (bytes.size() % 2 != 0) {
        AppendUtf8(decoded.text, kReplacementCharacter);  // half a character at the end
        decoded.lossless = false;
    } else {
        decoded.lossless = Utf16FromUtf8(decoded.text) == units;
    }
    return decoded;
}

}  // namespace

std::string Utf8FromWindows1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<uint8_t>(byte);
        AppendUtf8(out, b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : b);
    }
    return out;
}

std::string Windows1252FromUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const int byte = Windows1252Byte(NextCodePoint(text, at));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

bool FitsWindows1252(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const char32_t c = NextCodePoint(text, at);
        if (Windows1252Byte(c) < 0 || (c == kReplacementCharacter && at - start != 3)) {
            return false;
        }
    }
    return true;
}

std::string DecodeWindowsText(std::string_view bytes)
{
    return IsValidUtf8(bytes) ? std::string(bytes) : Utf8FromWindows1252(bytes);
}

WindowsFileText DecodeWindowsFile(std::string_view bytes)
{
    if (bytes.starts_with(kUtf16LittleEndianMark)) {
        return DecodeUtf16(bytes.substr(kUtf16LittleEndianMark.size()), false);
    }
    if (bytes.starts_with(kUtf16BigEndianMark)) {
        return DecodeUtf16(bytes.substr(kUtf16BigEndianMark.size()), true);
    }
    WindowsFileText decoded;
    if (bytes.starts_with(kUtf8Mark)) {
        decoded.byteOrderMark = true;
        bytes.remove_prefix(kUtf8Mark.size());
    }
    if (IsValidUtf8(bytes)) {
        decoded.text = bytes;
    } else {
        decoded.encoding = TextEncoding::Windows1252;
        decoded.text = Utf8FromWindows1252(bytes);
    }
    return decoded;
}

std::string EncodeWindowsFile(std::string_view text, TextEncoding encoding, bool byteOrderMark)
{
    switch (encoding) {
        case TextEncoding::Utf8:
            return (byteOrderMark ? std::string(kUtf8Mark) : std::string()) + std::string(text);
        case TextEncoding::Windows1252:
            return (byteOrderMark ? std::string(kUtf8Mark) : std::string()) + Windows1252FromUtf8(text);
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian:
            break;
    }
    const bool bigEndian = encoding == TextEncoding::Utf16BigEndian;
    std::string out(bigEndian ? kUtf16BigEndianMark : kUtf16LittleEndianMark);
    for (const char16_t unit : Utf16FromUtf8(text)) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

}  // namespace kit
