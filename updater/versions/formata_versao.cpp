#include "versions/formata_versao.h"

#include <charconv>

namespace torvik {
namespace {

// Characters [first, first + count) of the text, 0-based, as a number; 0 when they are
// not one.
long long Group(std::string_view text, size_t first, size_t count)
{
    if (first >= text.size()) {
        return 0;
    }
    const std::string_view digits = text.substr(first, count);
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

}  // namespace

std::string Formata_Versao(std::string_view version)
{
    return std::to_string(Group(version, 0, 2)) + "." + std::to_string(Group(version, 3, 3)) + "." +
           std::to_string(Group(version, 7, 5));
}

}  // namespace torvik
