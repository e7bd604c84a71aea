// UTF-8 and UTF-16, the encodings text has inside the kit and in the files and calls it
// shares with Windows tools and drivers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// The code point at text[at], moving `at` past it. A malformed sequence, an overlong form
// or a surrogate gives one U+FFFD for its first byte.
char32_t NextCodePoint(std::string_view text, size_t& at);

void AppendUtf8(std::string& out, char32_t point);

// Bytes that are not UTF-8 become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// A lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view units);

}  // namespace kit
