// Names as the system compares them (switches, INI sections and keys, registry keys and
// values), and the small text helpers that reading such files needs.
#pragma once

#include <string_view>

namespace kit {

// Letter case is ignored for every letter, accented ones included, by simple Unicode case
// folding (the Kelvin sign matches "k", a final sigma matches sigma). The Turkish dotted
// and dotless i stay apart from "i". Bytes that are not UTF-8 compare as they are.
bool SameText(std::string_view a, std::string_view b);

// Whether every byte is ASCII (names that are take a fast path everywhere).
bool IsAscii(std::string_view text);

// The text without the blanks and control characters (bytes up to the space) at either end.
std::string_view Trim(std::string_view text);

// The text without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

// The text without any of these characters at either end.
std::string_view TrimCharacters(std::string_view text, std::string_view characters);

// The value of a hexadecimal digit, or -1.
int HexDigit(char c);

}  // namespace kit
