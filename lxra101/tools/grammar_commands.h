// The lxra commands over grammar files:
//
//   lxra compile [-o IMAGE.GMR] [--] GRAMMAR.lxg    notation to a grammar image
//   lxra decompile [-o GRAMMAR.lxg] [--] IMAGE.GMR  a grammar image back to notation
//
// Each runs on a line scanned with its entry of lxra's table and returns the program's
// exit code: 0 done, 1 a file could not be read or written or the grammar has errors,
// 2 a usage mistake.
#pragma once

#include "base/cli/command_line.h"

namespace lxra::tool {

kit::cli::Command CompileCommand();
kit::cli::Command DecompileCommand();

int RunCompileCommand(kit::cli::CommandLine& line);
int RunDecompileCommand(kit::cli::CommandLine& line);

}  // namespace lxra::tool
