// Text helpers of the updater. Inside the program text is UTF-8; files that Windows
// tools may have written (INI, .reg) can hold Windows-1252 instead. The helpers the kit
// shares (names, UTF-8, Windows-1252) come from its base.
#pragma once

#include <string_view>

#include "base/text/names.h"
#include "base/text/unicode.h"
#include "base/text/windows_text.h"

namespace torvik {

using kit::DecodeWindowsText;
using kit::HexDigit;
using kit::IsValidUtf8;
using kit::SameText;
using kit::Trim;
using kit::TrimBlanks;
using kit::TrimCharacters;
using kit::Utf8FromWindows1252;
using kit::Windows1252FromUtf8;

// The text as a decimal integer, blanks around it allowed; throws UpdaterError
// "'<text>' is not a valid integer value" for anything else.
long StrToInt(std::string_view text);

}  // namespace torvik
