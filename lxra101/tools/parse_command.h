// `lxra parse`: parses a file or standard input with a compiled grammar and prints the
// tree (tools/tree_printer.h) and the errors and warnings of the parse.
#pragma once

namespace lxra::tool {

// argv[0] is "parse". Returns the program's exit code: 0 parsed without errors, 1 the
// parse reported errors or a file could not be read, 2 a usage mistake.
int RunParseCommand(int argc, char** argv);

// The help of the command, for `lxra parse --help` and `lxra --help`.
const char* ParseCommandHelp();

}  // namespace lxra::tool
