// What lxra prints for an input stream: the number of lines, then every line with its
// number, without its line feed and carriage returns.
#pragma once

#include <cstdio>

#include "lxra101/lx_input_stream.h"

namespace lxra::tool {

void PrintNumberedLines(LXInputStream& stream, std::FILE* out);

}  // namespace lxra::tool
