// The command-line convention of the reader library's programs, in one place until the
// kit's base library carries a shared helper: usage mistakes name the argument and point
// to --help (exit 2), failures name the file (exit 1), --version prints the library's
// version line, and counts are whole numbers within a range.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kestrix/kestrix.h"

namespace kestrix::tools {

inline int UsageError(const char* program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, message.c_str(), program);
    return 2;
}

inline int Failure(const char* program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 1;
}

inline int PrintVersion(const char* program)
{
    const std::string version = GetSDKVersion();
    std::printf("%s (%s)\n", program, version.substr(0, version.find('\n')).c_str());
    return 0;
}

// False unless the whole text is a number from low to high.
inline bool ParseCount(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace kestrix::tools
