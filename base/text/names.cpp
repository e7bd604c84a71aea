#include "base/text/names.h"

#include <algorithm>

#include "base/platform/case_folding.h"
#include "base/text/unicode.h"

namespace kit {
namespace {

char32_t Fold(char32_t c)
{
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    }
    if (c == 0x130 || c == 0x131) {
        return c;  // dotted capital I and dotless i fold to "i" only in Turkic languages
    }
    return FoldCaseWithSystemTables(c);
}

}  // namespace

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool SameText(std::string_view a, std::string_view b)
{
    if (IsAscii(a) && IsAscii(b)) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
    }
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const size_t startA = i;
        const size_t startB = j;
        const char32_t x = NextCodePoint(a, i);
        const char32_t y = NextCodePoint(b, j);
        // A byte that is not UTF-8 only equals the same byte.
        const bool badX = x == kReplacementCharacter && i - startA != 3;
        const bool badY = y == kReplacementCharacter && j - startB != 3;
        if (badX || badY) {
            if (!(badX && badY && a[startA] == b[startB])) {
                return false;
            }
        } else if (Fold(x) != Fold(y)) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

namespace {

template <typename IsTrimmed>
std::string_view TrimWhere(std::string_view text, IsTrimmed isTrimmed)
{
    while (!text.empty() && isTrimmed(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isTrimmed(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string_view Trim(std::string_view text)
{
    return TrimWhere(text, [](unsigned char c) { return c <= ' '; });
}

std::string_view TrimBlanks(std::string_view text)
{
    return TrimCharacters(text, " \t");
}

std::string_view TrimCharacters(std::string_view text, std::string_view characters)
{
    return TrimWhere(
        text, [characters](unsigned char c) { return characters.find(static_cast<char>(c)) != characters.npos; });
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace kit
