// Text in the files that Windows tools may have written (INI profile files, .reg files):
// UTF-16 with its byte order mark, UTF-8, or Windows-1252. Inside the kit text is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Windows-1252 bytes as UTF-8. Every byte maps to one character; the five bytes that
// code page leaves undefined map to the control characters of the same number.
std::string Utf8FromWindows1252(std::string_view bytes);

// UTF-8 text as Windows-1252; characters the code page lacks become '?'.
std::string Windows1252FromUtf8(std::string_view text);

// Whether every character of the UTF-8 text exists in Windows-1252.
bool FitsWindows1252(std::string_view text);

// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
std::string DecodeWindowsText(std::string_view bytes);

enum class TextEncoding { Utf8, Windows1252, Utf16LittleEndian, Utf16BigEndian };

struct WindowsFileText {
    std::string text;  // UTF-8, without the byte order mark
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;  // the bytes began with one (UTF-16 always does)
    // Encoding the text again gives back the bytes. False for UTF-16 with half a character
    // at the end or a lone surrogate, which read as U+FFFD.
    bool lossless = true;
};

// UTF-16 when the bytes start with its byte order mark (FF FE little-endian, FE FF
// big-endian); otherwise, after a UTF-8 byte order mark if there is one, UTF-8 when valid
// and Windows-1252 when not.
WindowsFileText DecodeWindowsFile(std::string_view bytes);

// The text in the encoding given, with a byte order mark when asked (always for UTF-16).
// Characters that Windows-1252 lacks become '?': check FitsWindows1252 first.
std::string EncodeWindowsFile(std::string_view text, TextEncoding encoding, bool byteOrderMark);

}  // namespace kit
