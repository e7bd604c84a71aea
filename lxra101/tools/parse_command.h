// `lxra parse`: parses a file or standard input with a grammar (an image, or a source in
// the notation compiled in memory) and prints the tree (tools/tree_printer.h) and the
// errors and warnings of the parse.
#pragma once

#include "base/cli/command_line.h"

namespace lxra::tool {

// The command's entry in lxra's table: its arguments, options and help.
kit::cli::Command ParseCommand();

// Runs the command on a line scanned with ParseCommand(). Returns the program's exit code:
// 0 parsed without errors, 1 the parse reported errors or a file could not be read, 2 a
// usage mistake.
int RunParseCommand(kit::cli::CommandLine& line);

}  // namespace lxra::tool
