/*
 * Converts between UTF-8 and the SQLWCHAR units that ODBC wide calls take, via the kit's char16_t
 * conversions; UTF-16 output gains a terminating zero.
 */
#include "platform/database/utf16.h"

#include "base/text/unicode.h"

namespace torvik::db {

std::vector<SQLWCHAR> Utf16FromUtf8(std::string_view text)
{
    const std::u16string converted = kit::Utf16FromUtf8(text);
    std::vector<SQLWCHAR> units(converted.begin(), converted.end());
    units.push_back(0);
    return units;
}

std::string Utf8FromUtf16(const SQLWCHAR* units, size_t count)
{
    return kit::Utf8FromUtf16(std::u16string(units, units + count));
}

}  // namespace torvik::db
