#include "common/text.h"

#include <charconv>
#include <string>

#include "common/updater_error.h"

namespace torvik {

long StrToInt(std::string_view text)
{
    const std::string digits(Trim(text));
    const char* begin = digits.data();
    const char* end = begin + digits.size();
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-') {
        ++begin;  // from_chars takes a minus sign only
    }
    long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || stop != end) {
        throw UpdaterError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

}  // namespace torvik
